/*
 * Writes a package into a staging folder beside the output folder and moves it into place by
 * renames, so the slow writing is over before the output folder changes. PlacePackage settles the
 * path, notes which parents are missing, writes every file, then either renames the staging folder
 * as a whole or swaps one top entry after another. Entries it displaces wait in "~earlier" inside
 * the staging folder. The lists `aside`, `placed` and `made_above` record each step, and `undo`
 * walks them back when something throws.
 */
#include "packer/package_folder.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path Normal(const fs::path& out) {
  fs::path p = fs::absolute(out).lexically_normal();
  // "C:\out\pack\" ends in an empty file name; dropping it makes parent_path() give "C:\out" and
  // not the folder itself. A bare root stays as it is.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  // symlink_status looks at a link itself, so a link whose target is gone still counts as there.
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// A folder name of our own beside the output folder; one left by a pack
// that was cut off is not taken over, since it may hold a user's files.
fs::path NewFolderBeside(const fs::path& out) {
  const fs::path parent = out.has_relative_path() ? out.parent_path() : out;
  std::string base = "~";
  base += out.has_relative_path() ? out.filename().string() : std::string("package");
  for (int n = 1;; ++n) {
    std::string name = base;
    if (n > 1) name.append("-").append(std::to_string(n));
    const fs::path candidate = parent / name.append(".packing");
    // create_directory gives false for a folder already there, so "~pack.packing" is followed by
    // "~pack-2.packing", up to 1000.
    if (fs::create_directory(candidate)) return candidate;
    if (n == 1000) throw std::runtime_error(candidate.string() + ": this name and those before it are taken");
  }
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only now; the check has to come after it.
  out.close();
  if (!out) throw std::runtime_error(path.filename().string() + " could not be written");
}

// The folders above `folder` that are missing, nearest to the root first.
std::vector<fs::path> MissingAbove(const fs::path& folder) {
  std::vector<fs::path> missing;
  // With only /a there, /a/b/c gives /a/b, then /a/b/c. The walk ends at the root, which has no
  // relative path.
  for (fs::path p = folder; p.has_relative_path() && !Exists(p); p = p.parent_path())
    missing.insert(missing.begin(), p);
  return missing;
}

}  // namespace

Placed PlacePackage(const fs::path& given, const std::vector<PackageFile>& files) {
  const fs::path out = Normal(given);
  std::error_code ec;
  if (Exists(out) && !fs::is_directory(out, ec)) throw std::runtime_error("it is a file, not a folder");
  // Taken before anything is created, since undo may remove only folders this call made.
  const std::vector<fs::path> made_above = MissingAbove(out.has_relative_path() ? out.parent_path() : out);
  std::set<std::string> tops;
  // "texture/a.bmp" gives "texture"; a path without '/' is kept whole, as npos takes the rest.
  for (const PackageFile& f : files) tops.insert(f.path.substr(0, f.path.find('/')));

  fs::path staging;
  std::vector<std::string> aside, placed;
  const auto undo = [&] {
    std::error_code ignored;
    // New entries go back first, which frees their names for the earlier ones.
    for (const std::string& t : placed) fs::rename(out / t, staging / t, ignored);
    for (const std::string& t : aside) fs::rename(staging / "~earlier" / t, out / t, ignored);
    if (!staging.empty()) fs::remove_all(staging, ignored);
    // Deepest folder first, as remove takes only an empty folder; one that has gained other
    // content stays.
    for (auto p = made_above.rbegin(); p != made_above.rend(); ++p) fs::remove(*p, ignored);
  };
  try {
    if (!made_above.empty()) fs::create_directories(made_above.back());
    staging = NewFolderBeside(out);
    for (const PackageFile& f : files) Write(staging / fs::path(f.path), f.bytes);
    Placed result;
    if (!Exists(out)) {
      // The whole package in one step.
      fs::rename(staging, out);
      return result;
    }
    fs::create_directory(staging / "~earlier");
    for (const std::string& t : tops) {
      if (Exists(out / t)) {
        fs::rename(out / t, staging / "~earlier" / t);
        // Listed only after the rename has succeeded, so undo moves back just what was moved.
        aside.push_back(t);
      }
      fs::rename(staging / t, out / t);
      placed.push_back(t);
    }
    result.replaced = aside;
    // Takes an error code because a throw here would start undo with the new pack already in
    // place.
    fs::remove_all(staging, ec);  // the earlier pack; what cannot go now stays beside
    for (const fs::directory_entry& e : fs::directory_iterator(out, ec)) {
      const std::string name = e.path().filename().string();
      if (!tops.count(name)) result.others.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the message the same from run to run.
    std::sort(result.others.begin(), result.others.end());
    return result;
  } catch (...) {
    undo();
    throw;
  }
}

fs::path DefaultOutFolder(const fs::path& livery, const std::string& name) {
  // For the livery C:\l\qal and the name orx-qal this leads to C:\l\orx-qal-package.
  const fs::path folder = Normal(livery);
  return (folder.has_relative_path() ? folder.parent_path() : folder) / (name + "-package");
}

std::string TryAircraftConfig(const LiveryValues& v) {
  return "; A made-up aircraft folder for a try of " + v.name +
         "-Install.exe: start it here.\r\n"
         "; Packing again replaces this folder.\r\n"
         "[fltsim.0]\r\n"
         "title=" +
         v.aircraft +
         " (try folder)\r\n"
         "sim=" +
         v.sim +
         "\r\n"
         "model=\r\n"
         "panel=\r\n"
         "sound=\r\n"
         "texture=\r\n"
         "ui_manufacturer=" +
         v.manufacturer +
         "\r\n"
         "ui_type=" +
         v.sim +
         "\r\n"
         "ui_variation=Try folder\r\n"
         "\r\n"
         "[General]\r\n"
         "performance=\r\n";
}
