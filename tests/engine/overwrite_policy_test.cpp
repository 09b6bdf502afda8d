// What a file at the target means under each option: the table below is
// the request's contract for files already there, written out by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "engine/overwrite_policy.h"
#include "engine/unzdll.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace {

using zipfmt::Existing;
using zipfmt::PathKind;

constexpr int64_t kEntry = 1000000;  // the entry's time

struct Row {
  uint32_t options;
  PathKind kind;
  int64_t target_time;
  Existing expected;
};

TEST(OverwritePolicy, EachOptionOnEachKindOfTarget) {
  const Row rows[] = {
      {0, PathKind::Missing, 0, Existing::WriteNew},
      {0, PathKind::File, kEntry - 1, Existing::Ask},
      {0, PathKind::Directory, 0, Existing::NotAFile},
      {0, PathKind::Other, 0, Existing::NotAFile},  // a link is never followed
      {UNZ_OPT_OVERWRITE, PathKind::Missing, 0, Existing::WriteNew},
      {UNZ_OPT_OVERWRITE, PathKind::File, kEntry + 1, Existing::Replace},
      {UNZ_OPT_OVERWRITE, PathKind::Directory, 0, Existing::NotAFile},
      {UNZ_OPT_FRESHEN, PathKind::Missing, 0, Existing::NothingToFreshen},
      {UNZ_OPT_FRESHEN, PathKind::File, kEntry - 1, Existing::Replace},
      {UNZ_OPT_FRESHEN, PathKind::File, kEntry, Existing::KeepNewer},  // as old as the entry: kept
      {UNZ_OPT_FRESHEN | UNZ_OPT_OVERWRITE, PathKind::File, kEntry + 1, Existing::KeepNewer},
      {UNZ_OPT_UPDATE, PathKind::Missing, 0, Existing::WriteNew},
      {UNZ_OPT_UPDATE, PathKind::File, kEntry - 1, Existing::Replace},
      {UNZ_OPT_UPDATE, PathKind::File, kEntry + 1, Existing::KeepNewer},
      {UNZ_OPT_UPDATE, PathKind::Other, 0, Existing::NotAFile},
  };
  for (const Row& r : rows)
    EXPECT_EQ(zipfmt::JudgeExisting(r.options, r.kind, kEntry, r.target_time), r.expected)
        << "options " << r.options << ", kind " << static_cast<int>(r.kind) << ", time " << r.target_time;
}

TEST(OverwritePolicy, LooksAtTheTargetOnTheDisk) {
  const auto dir = Scratch("OverwritePolicy");
  WriteAll(dir / "old.bmp", "old");
  std::filesystem::last_write_time(dir / "old.bmp",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  std::filesystem::create_directory(dir / "folder.bmp");
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  EXPECT_EQ(zipfmt::JudgeTarget(UNZ_OPT_UPDATE, Utf8(dir / "old.bmp"), now), Existing::Replace);
  EXPECT_EQ(zipfmt::JudgeTarget(UNZ_OPT_UPDATE, Utf8(dir / "old.bmp"), now - 96 * 3600), Existing::KeepNewer);
  EXPECT_EQ(zipfmt::JudgeTarget(UNZ_OPT_FRESHEN, Utf8(dir / "none.bmp"), now), Existing::NothingToFreshen);
  EXPECT_EQ(zipfmt::JudgeTarget(0, Utf8(dir / "folder.bmp"), now), Existing::NotAFile);
}

}  // namespace

namespace {

// What stands in the folder is found also where the engine spares the look
// at each name (the folder is listed once): a file of another case is the
// same file on Windows and asked about; a folder of the name is no file.
TEST(OverwritePolicy, TheListedFolderStillFindsWhatIsThere) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  Request request;
  request.options = 0;  // ask; the recorder answers no
  request.before = {{"TEXTURE.BMP", "old\n"}, {"panel.bmp/", ""}};
  Outcome outcome = ExtractArchive(
      "OverwriteListed",
      reference::WriteZip({Entry("texture.bmp", "new\n"), Entry("panel.bmp", "new\n"), Entry("new.bmp", "new\n")}),
      request);
#ifdef _WIN32
  EXPECT_EQ(outcome.recorder.events, (std::vector<std::string>{"overwrite texture.bmp", "skipped exists texture.bmp",
                                                               "skipped write panel.bmp"}));
  EXPECT_TRUE(outcome.files == (Files{{"TEXTURE.BMP", "old\n"}, {"panel.bmp/", ""}, {"new.bmp", "new\n"}}));
#else
  EXPECT_EQ(outcome.recorder.events, (std::vector<std::string>{"skipped write panel.bmp"}));
  EXPECT_TRUE(outcome.files ==
              (Files{{"TEXTURE.BMP", "old\n"}, {"texture.bmp", "new\n"}, {"panel.bmp/", ""}, {"new.bmp", "new\n"}}));
#endif
}

}  // namespace
