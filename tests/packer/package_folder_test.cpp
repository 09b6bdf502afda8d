/*
 * Tests how a finished package is put into its output folder, where that folder lies by default,
 * and what the made-up aircraft file for a try contains. Folder contents are held as a map from
 * name to bytes, so a case can state the scratch folder before and after as plain data: Lay writes
 * the one, PlacePackage runs, and Read gives what is compared with the other. Folders have entries
 * of their own, so a leftover empty one is noticed too.
 */
#include "packer/package_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;
using test_support::WriteBytes;

// Every file below `folder` with its bytes, and every folder as "name/".
using Tree = std::map<std::string, std::string>;

Tree Read(const fs::path& folder) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // Relative names with forward slashes, so the expected trees are the same on Windows.
    const std::string name = e.path().lexically_relative(folder).generic_string();
    tree[e.is_directory() ? name + "/" : name] = e.is_directory() ? "" : test_support::ReadBytes(e.path());
  }
  return tree;
}

void Lay(const Tree& tree) {
  for (const auto& [name, bytes] : tree) {
    if (name.back() == '/') {
      fs::create_directories(name);
    } else {
      // A name such as "out" has an empty parent path, which create_directories does not accept;
      // "." stands in for it.
      fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
      WriteBytes(name, bytes);
    }
  }
}

const std::vector<PackageFile> kPack = {
    {"p-Install.exe", "MZ new"}, {"p-data/p_files.zip", "PK new"}, {"p-data/UNZDLL.DLL", "MZ dll"}};

// kPack as it lands in "out".
const Tree kPlaced = {{"out/", ""},
                      {"out/p-Install.exe", "MZ new"},
                      {"out/p-data/", ""},
                      {"out/p-data/p_files.zip", "PK new"},
                      {"out/p-data/UNZDLL.DLL", "MZ dll"}};

// insert keeps an entry that exists already, so `more` can add names but cannot change the bytes
// of one in `tree`.
Tree With(Tree tree, const Tree& more) {
  tree.insert(more.begin(), more.end());
  return tree;
}

// `after` covers the whole scratch folder, not just `out`. `replaced` and `others` hold names
// directly inside `out`, and both must be empty when the call fails.
struct Case {
  const char* what;
  Tree before;  // in the scratch folder
  const char* out;
  std::vector<PackageFile> files;
  bool fails;
  Tree after;
  std::vector<std::string> replaced, others;
};

// Over an earlier pack, stray.bmp is gone afterwards: p-data is replaced as a whole, not merged,
// while the q package beside it is kept. After a failure the old bytes are back, and new parent
// folders such as a/b are removed again.
const Case kCases[] = {
    {"a new folder", {}, "out", kPack, false, kPlaced, {}, {}},
    {"a new folder in new folders",
     {},
     "a/b/out",
     {{"p-Install.exe", "MZ new"}},
     false,
     {{"a/", ""}, {"a/b/", ""}, {"a/b/out/", ""}, {"a/b/out/p-Install.exe", "MZ new"}},
     {},
     {}},
    {"over an earlier pack, beside another package",
     {{"out/p-Install.exe", "MZ old"},
      {"out/p-data/p_files.zip", "PK old"},
      {"out/p-data/stray.bmp", "BM"},
      {"out/q-Install.exe", "MZ q"},
      {"out/q-data/", ""}},
     "out",
     kPack,
     false,
     With(kPlaced, {{"out/q-Install.exe", "MZ q"}, {"out/q-data/", ""}}),
     {"p-Install.exe", "p-data"},
     {"q-Install.exe", "q-data"}},
    // A file where the pack needs a folder: the write fails half-way.
    {"a failed write, no folder before", {}, "out", {{"p-data/x", "1"}, {"p-data/x/y", "2"}}, true, {}, {}, {}},
    {"a failed write over an earlier pack",
     {{"out/p-Install.exe", "MZ old"}, {"out/p-data/x", "old"}},
     "out",
     {{"p-Install.exe", "MZ new"}, {"p-data/x", "1"}, {"p-data/x/y", "2"}},
     true,
     {{"out/", ""}, {"out/p-Install.exe", "MZ old"}, {"out/p-data/", ""}, {"out/p-data/x", "old"}},
     {},
     {}},
    {"a failed write in new folders", {}, "a/b/out", {{"x", "1"}, {"x/y", "2"}}, true, {}, {}, {}},
    {"a file in the place of the folder", {{"out", "mine"}}, "out", kPack, true, {{"out", "mine"}}, {}, {}},
};

TEST(PackageFolder, IsPutInPlaceWholeOrNotAtAll) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    Lay(c.before);
    // Declared outside the try, so that after an exception it is still empty and can be compared
    // below.
    Placed placed;
    bool failed = false;
    try {
      placed = PlacePackage(c.out, c.files);
    } catch (const std::exception&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    // Nothing is left beside it: no folder it was written in.
    EXPECT_EQ(Read("."), c.after);
    EXPECT_EQ(placed.replaced, c.replaced);
    EXPECT_EQ(placed.others, c.others);
  }
}

TEST(PackageFolder, DefaultIsBesideTheLiveryFolder) {
  // On Windows a path from the root is on the current drive.
  const fs::path beside = fs::absolute("/x/liveries/orx-abc-package");
  EXPECT_EQ(DefaultOutFolder("/x/liveries/my-livery", "orx-abc"), beside);
  // With the slash at the end, parent_path gives the livery folder itself; taken as it is, that
  // would put the package inside the livery.
  EXPECT_EQ(DefaultOutFolder("/x/liveries/my-livery/", "orx-abc"), beside);
}

TEST(PackageFolder, TryFolderIsAnAircraftOfTheLiverysKind) {
  // Just the four values the text is made from are set. The variation is left out, since the try
  // folder has a fixed one of its own.
  LiveryValues v;
  v.name = "orx-abc";
  v.sim = "Orvex";
  v.manufacturer = "Keswin";
  v.aircraft = "Keswin Orvex";
  EXPECT_EQ(TryAircraftConfig(v),
            "; A made-up aircraft folder for a try of orx-abc-Install.exe: start it here.\r\n"
            "; Packing again replaces this folder.\r\n"
            "[fltsim.0]\r\n"
            "title=Keswin Orvex (try folder)\r\n"
            "sim=Orvex\r\n"
            "model=\r\n"
            "panel=\r\n"
            "sound=\r\n"
            "texture=\r\n"
            "ui_manufacturer=Keswin\r\n"
            "ui_type=Orvex\r\n"
            "ui_variation=Try folder\r\n"
            "\r\n"
            "[General]\r\n"
            "performance=\r\n");
}

}  // namespace
