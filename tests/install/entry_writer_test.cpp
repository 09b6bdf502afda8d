#include "install/entry_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/profile.h"
#include "tests/install/config_test_support.h"
#include "tests/support/recording_window_side.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// Compared member by member, so a vector of these checks the order of the writes as well as their
// content.
struct Write {
  std::string section, key, value;
  bool operator==(const Write&) const = default;
};

// Records every write in order; refuses the write numbered refuse_at (from 1).
class RecordingIni : public TIniFile {
 public:
  // The writes and the release count are references into the WriterRun: the writer owns this
  // object and destroys it, and the tests look at the records afterwards.
  RecordingIni(std::string name, std::vector<Write>& writes, int& releases, int refuse_at)
      : name_(std::move(name)), writes_(writes), releases_(releases), refuse_at_(refuse_at) {}
  std::string ReadString(const std::string&, const std::string&, const std::string& def) override {
    ADD_FAILURE() << "the entry writer reads nothing";
    return def;
  }
  bool SectionExists(const std::string&) override {
    ADD_FAILURE() << "the entry writer reads nothing";
    return false;
  }
  const ini::Document& ReadWholeFile() override {
    ADD_FAILURE() << "the entry writer reads nothing";
    return nothing_;
  }
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    // Counted before the comparison, so a refuse_at of 0 refuses nothing. The refused write is
    // never recorded, and only that one attempt throws: a writer that carried on after it would
    // show up as extra records.
    if (++attempts_ == refuse_at_) throw EIniFileException("Unable to write to " + name_);
    writes_.push_back({section, key, value});
  }
  void UpdateFile() override { ++releases_; }
  const std::string& FileName() const override { return name_; }

 private:
  std::string name_;
  std::vector<Write>& writes_;
  int& releases_;
  int refuse_at_;
  int attempts_ = 0;
  // ReadWholeFile returns a reference, so even the failing path needs a document that lives as
  // long as the object.
  const ini::Document nothing_{""};
};

struct WriterRun {
  RecordingWindowSide ui;
  InstallState state;
  std::vector<Write> writes;
  std::vector<std::string> opened;
  int releases = 0;

  explicit WriterRun(int index) {
    state.VariationIndex = index;
    ui.description = std::string(installer_profile::DescriptionText) + "\r\n";
  }
  // The lambda keeps a pointer to this run, so the run must stay in place and alive while the
  // factory is in use. Each opening starts a new count of attempts but adds to the same writes and
  // releases.
  IniFileFactory Factory(int refuse_at) {
    return [this, refuse_at](const std::string& name) {
      opened.push_back(name);
      return std::make_unique<RecordingIni>(name, writes, releases, refuse_at);
    };
  }
};

const std::string kDescription = std::string(installer_profile::DescriptionText) + "\r\n";

TEST(EntryWriter, NewInstallWritesTheSixteenKeysInOrder) {
  WriterRun run(5);
  WriteVariationEntry(run.ui, run.Factory(0), run.state);

  const std::string s = "fltsim.5";
  const std::vector<Write> expected = {
      {s, "title", "Keswin Orvex Quell Air Lines"},
      {s, "sim", "Orvex"},
      {s, "model", ""},
      {s, "panel", ""},
      {s, "sound", ""},
      {s, "texture", "5"},
      {s, "kb_checklists", ""},
      {s, "kb_reference", ""},
      {s, "ui_manufacturer", "Keswin"},
      {s, "ui_type", "Orvex"},
      {s, "ui_variation", "Quell Air Lines"},
      {s, "description", kDescription},
      {s, "atc_heavy", "0"},
      {s, "atc_id", "KR58106"},
      {s, "atc_airline", "QUELL"},
      {s, "atc_flight_number", "106"},
  };
  EXPECT_EQ(run.writes, expected);
  // 234 characters of text and the two of the line end.
  EXPECT_EQ(kDescription.size(), 236u);
  // One access serves all sixteen keys, and the release below is its only one.
  EXPECT_EQ(run.opened, std::vector<std::string>{".\\Aircraft.cfg"});
  EXPECT_EQ(run.releases, 1);
  EXPECT_EQ(run.state.TextureDir, ".\\texture.5");
  // The first six keys move the gauge by 1 and the other ten by 3: 6 + 10 * 3 = 36.
  EXPECT_EQ(run.ui.gauge_values, (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}));
  EXPECT_EQ(run.ui.events, (std::vector<std::string>{"status: Installing components...", "disable install"}));
}

TEST(EntryWriter, TextureDirAndSectionFollowTheIndex) {
  struct Case {
    int index;
    const char* texture_dir;
    const char* section;
  } cases[] = {{1, ".\\texture.1", "fltsim.1"}, {12, ".\\texture.12", "fltsim.12"}};
  for (const auto& c : cases) {
    WriterRun run(c.index);
    WriteVariationEntry(run.ui, run.Factory(0), run.state);
    EXPECT_EQ(run.state.TextureDir, c.texture_dir);
    for (const auto& w : run.writes) EXPECT_EQ(w.section, c.section);
    // The sixth write is the texture key, whose value must match the number in the folder's name.
    EXPECT_EQ(run.writes[5].value, std::to_string(c.index));
  }
}

// Install pressed after a check that never finished (it failed with an
// error box, say): the aircraft's own fltsim.0 must stay untouched.
TEST(EntryWriter, WithoutAChosenSectionNothingIsWritten) {
  WriterRun run(0);
  // Index 0 is refused before the factory is called, so not even an access to the file is opened.
  EXPECT_THROW(WriteVariationEntry(run.ui, run.Factory(0), run.state), std::logic_error);
  EXPECT_TRUE(run.writes.empty());
  EXPECT_TRUE(run.opened.empty());
  EXPECT_FALSE(run.ui.install_enabled);
}

// With the seventh write refused, six keys are recorded and the gauge stands at 6; with the
// sixteenth, fifteen keys and 6 + 9 * 3 = 33.
TEST(EntryWriter, ARefusedWriteStopsThereReleasesAndTravelsOn) {
  struct Case {
    const char* name;
    int refuse_at;
    size_t keys_written;
    int gauge;
  } cases[] = {
      {"first write", 1, 0, 0},
      {"seventh write", 7, 6, 6},
      {"last write", 16, 15, 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterRun run(3);
    try {
      WriteVariationEntry(run.ui, run.Factory(c.refuse_at), run.state);
      ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_STREQ(e.what(), "Unable to write to .\\Aircraft.cfg");
    }
    EXPECT_EQ(run.writes.size(), c.keys_written);
    EXPECT_EQ(run.ui.progress, c.gauge);
    EXPECT_EQ(run.ui.gauge_values.size(), c.keys_written);
    // The access is released although a write failed, and the exception still reaches the caller.
    EXPECT_EQ(run.releases, 1);
    EXPECT_EQ(run.ui.status, "Installing components...");
    EXPECT_FALSE(run.ui.install_enabled);
    // Set even when the very first write is refused, so it does not tell that any key was written.
    EXPECT_EQ(run.state.TextureDir, ".\\texture.3");
  }
}

// Over the real configuration file, through every backend of the build.

using config_test::ReadBytes;
using config_test::ScratchFolder;
using config_test::WriteBytes;

// Sections 0 to 2 are taken, so 3 is a new install. Section 2 has a texture value to be replaced
// and a visual_damage key that the entry does not contain and that must survive.
const std::string kAircraftCfg =
    "[fltsim.0]\r\ntitle=Keswin Orvex\r\nsim=Orvex\r\ntexture=\r\n\r\n"
    "[fltsim.1]\r\ntitle=Other livery\r\ntexture=1\r\n\r\n"
    "[fltsim.2]\r\ntitle=Old Quell\r\ntexture=7\r\nvisual_damage=1\r\nui_variation=Quell Air Lines\r\n\r\n"
    "[General]\r\nperformance=fast\r\n";

// The file refuses every write while this lives: no write bits (which our
// backend heeds) and, on Windows, a handle that shares no writing (which the
// profile functions meet even where the system would let them write).
class ReadOnly {
 public:
  // The name is relative, so the scratch folder must be made first and still be the current one
  // when the destructor runs.
  explicit ReadOnly(const std::string& name) : name_(name) {
#ifdef _WIN32
    SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_READONLY);
    handle_ = CreateFileA(name_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
#else
    chmod(name_.c_str(), 0444);
#endif
  }
  ~ReadOnly() {
#ifdef _WIN32
    // The handle goes before the attribute is reset, as it shares reading only.
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    chmod(name_.c_str(), 0644);
#endif
  }

 private:
  std::string name_;
#ifdef _WIN32
  HANDLE handle_;
#endif
};

// The values as the backend reads them back.
std::vector<std::string> ReadSection(TIniFile& ini, const std::string& section, const std::vector<std::string>& keys) {
  std::vector<std::string> values;
  // The default tells a missing key from one that is there with an empty value.
  for (const auto& k : keys) values.push_back(ini.ReadString(section, k, "(none)"));
  return values;
}

// Fifteen of the sixteen keys, in the order of Values below. The description is left out because
// it does not read back as it was written.
const std::vector<std::string> kKeys = {
    "title",        "sim",           "model",        "panel",           "sound",
    "texture",      "kb_checklists", "kb_reference", "ui_manufacturer", "ui_type",
    "ui_variation", "atc_heavy",     "atc_id",       "atc_airline",     "atc_flight_number"};
std::vector<std::string> Values(const std::string& n) {
  return {"Keswin Orvex Quell Air Lines",
          "Orvex",
          "",
          "",
          "",
          n,
          "",
          "",
          "Keswin",
          "Orvex",
          "Quell Air Lines",
          "0",
          "KR58106",
          "QUELL",
          "106"};
}

TEST(EntryWriter, WritesTheSectionIntoTheFile) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"new install", 3}, {"overwrite of section 2", 2}};
  for (const auto& backend : config_test::Backends()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
      // A fresh folder for each case, so the overwrite does not meet the section 3 of the case
      // before it.
      ScratchFolder folder;
      WriteBytes(folder.path() / "Aircraft.cfg", kAircraftCfg);
      WriterRun run(c.index);
      WriteVariationEntry(run.ui, backend.open, run.state);

      // A new access, so the values come from the file and not from writes still held by the
      // writer's own.
      auto ini = backend.open(".\\Aircraft.cfg");
      const std::string s = "fltsim." + std::to_string(c.index);
      EXPECT_EQ(ReadSection(*ini, s, kKeys), Values(std::to_string(c.index)));
      // Written with a line end after it, which closes the value in the file and is not part of
      // what is read back.
      EXPECT_EQ(ini->ReadString(s, "description", ""), installer_profile::DescriptionText);
      EXPECT_EQ(ini->ReadString("fltsim.2", "visual_damage", ""), "1");  // a key of its own stays
      EXPECT_EQ(ini->ReadString("fltsim.1", "title", ""), "Other livery");
      EXPECT_EQ(ini->ReadString("General", "performance", ""), "fast");
      // The empty values are there, with nothing after the equals sign.
      const std::string bytes = ReadBytes(folder.path() / "Aircraft.cfg");
      // The line break in front ties the match to a whole key name. None of these five keys is in
      // the starting file, so a match can only come from the new entry.
      for (const char* key : {"model", "panel", "sound", "kb_checklists", "kb_reference"})
        EXPECT_NE(bytes.find(std::string("\n") + key + "=\r\n"), std::string::npos) << key;
      EXPECT_EQ(run.ui.progress, 36);
    }
  }
}

TEST(EntryWriter, AReadOnlyFileIsLeftAsItWas) {
  for (const auto& backend : config_test::Backends()) {
    SCOPED_TRACE(backend.name);
    ScratchFolder folder;
    WriteBytes(folder.path() / "Aircraft.cfg", kAircraftCfg);
    WriterRun run(3);
    {
      // In a block of its own, so that the hold is lifted before the file is compared and the
      // folder removed.
      ReadOnly guard("Aircraft.cfg");
      try {
        WriteVariationEntry(run.ui, backend.open, run.state);
        ADD_FAILURE() << "no exception";
      } catch (const EIniFileException& e) {
        EXPECT_STREQ(e.what(), "Unable to write to .\\Aircraft.cfg");
      }
    }
    EXPECT_EQ(ReadBytes(folder.path() / "Aircraft.cfg"), kAircraftCfg);
    // Nothing beside it: no texture folder, no temporary file of a write begun.
    EXPECT_EQ(test_support::FolderNames(folder.path()), std::vector<std::string>{"Aircraft.cfg"});
    // The refusal comes before the first key counts, yet the status is already set and the button
    // disabled.
    EXPECT_EQ(run.ui.progress, 0);
    EXPECT_EQ(run.ui.status, "Installing components...");
    EXPECT_FALSE(run.ui.install_enabled);
  }
}

}  // namespace
