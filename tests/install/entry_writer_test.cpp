#include "install/entry_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/profile.h"
#include "tests/support/recording_window_side.h"

namespace {

struct Write {
  std::string section, key, value;
  bool operator==(const Write&) const = default;
};

// Records every write in order; refuses the write numbered refuse_at (from 1).
class RecordingIni : public TIniFile {
 public:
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
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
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
};

struct WriterRun {
  RecordingWindowSide ui;
  InstallState state;
  std::vector<Write> writes;
  std::vector<std::string> opened;
  int releases = 0;

  explicit WriterRun(int index) {
    state.VariationIndex = index;
    ui.description = std::string(InstallerProfile::DescriptionText) + "\r\n";
  }
  IniFileFactory Factory(int refuse_at) {
    return [this, refuse_at](const std::string& name) {
      opened.push_back(name);
      return std::make_unique<RecordingIni>(name, writes, releases, refuse_at);
    };
  }
};

const std::string kDescription = std::string(InstallerProfile::DescriptionText) + "\r\n";

TEST(EntryWriter, NewInstallWritesTheSixteenKeysInOrder) {
  WriterRun run(5);
  WriteVariationEntry(run.ui, run.Factory(0), run.state);

  const std::string s = "fltsim.5";
  const std::vector<Write> expected = {
      {s, "title", "Keswin Orvex Quell Air Lines"}, {s, "sim", "Orvex"},
      {s, "model", ""},                             {s, "panel", ""},
      {s, "sound", ""},                             {s, "texture", "5"},
      {s, "kb_checklists", ""},                     {s, "kb_reference", ""},
      {s, "ui_manufacturer", "Keswin"},             {s, "ui_type", "Orvex"},
      {s, "ui_variation", "Quell Air Lines"},       {s, "description", kDescription},
      {s, "atc_heavy", "0"},                        {s, "atc_id", "KR58106"},
      {s, "atc_airline", "QUELL"},                  {s, "atc_flight_number", "106"},
  };
  EXPECT_EQ(run.writes, expected);
  EXPECT_EQ(kDescription.size(), 236u);
  EXPECT_EQ(run.opened, std::vector<std::string>{".\\Aircraft.cfg"});
  EXPECT_EQ(run.releases, 1);
  EXPECT_EQ(run.state.TextureDir, ".\\texture.5");
  EXPECT_EQ(run.ui.gauge_values,
            (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}));
  EXPECT_EQ(run.ui.events,
            (std::vector<std::string>{"status: Installing components...", "disable install"}));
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
    EXPECT_EQ(run.writes[5].value, std::to_string(c.index));
  }
}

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
    EXPECT_EQ(run.releases, 1);
    EXPECT_EQ(run.ui.status, "Installing components...");
    EXPECT_FALSE(run.ui.install_enabled);
    EXPECT_EQ(run.state.TextureDir, ".\\texture.3");
  }
}

}  // namespace
