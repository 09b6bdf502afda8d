// The temporary files of a request at work belong to it for as long as it
// works, however long it waits on a question: a second request into the same
// folder sweeps only what no request holds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "tests/engine/affinity.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace fs = std::filesystem;

namespace {

bool IsEngineTemp(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.size() == 16 && name.rfind("~unz", 0) == 0 && name.substr(12) == ".tmp";
}

// At the first question: every temporary file of the folder made two hours
// old where the system allows (as a wait of two hours would), then a second
// request into the folder.
struct SlowAnswer {
  std::string other_archive, base;
  size_t held = 0;  // temporary files there at the question
  int32_t other_count = -1;
  std::vector<std::string> messages;

  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    auto* self = static_cast<SlowAnswer*>(context);
    if (info->event == UNZ_EV_MESSAGE || info->event == UNZ_EV_SKIPPED || info->event == UNZ_EV_CRC_ERROR)
      self->messages.push_back(std::string(info->entry_name ? info->entry_name : "") + ": " + info->text);
    if (info->event != UNZ_EV_OVERWRITE) return UNZ_CONTINUE;
    if (self->other_count < 0) {
      for (const auto& file : fs::directory_iterator(FromUtf8(self->base))) {
        if (!IsEngineTemp(file.path())) continue;
        ++self->held;
        // Windows refuses while the file is open for writing, as it must be.
        std::error_code refused;
        fs::last_write_time(file.path(), fs::file_time_type::clock::now() - std::chrono::hours(2), refused);
      }
      UnzRequest other = RequestInto(self->other_archive, self->base, UNZ_OPT_OVERWRITE);
      self->other_count = Engine().exec(&other);
    }
    info->answer = UNZ_ANSWER_YES;
    return UNZ_CONTINUE;
  }
};

TEST(TemporaryFiles, ARequestWaitingOnAQuestionKeepsThemFromASecondRequest) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  // Two cores are the fewest with workers: the calling thread then makes the
  // temporary files of the entries ahead before it asks about the first.
  CoreLimit cores(2);
  if (!cores.ok()) GTEST_SKIP() << "needs 2 cores for the workers";
  const fs::path scratch = Scratch("HeldTemporaryFiles");
  const fs::path out = scratch / "out";
  fs::create_directories(out);
  std::vector<reference::EntrySpec> entries;
  Files expected;
  for (int i = 0; i < 30; ++i) {
    std::string name = "texture" + std::to_string(i) + ".bmp";
    Bytes data(5000 + 311 * i, static_cast<char>('a' + i % 26));
    entries.push_back(Entry(name, data, i % 2 == 0));
    expected[name] = data;
    WriteAll(out / name, "old\n");  // each one asked about
  }
  WriteAll(scratch / "archive.zip", reference::WriteZip(entries));
  WriteAll(scratch / "other.zip", reference::WriteZip({Entry("other.bmp", "other\n")}));
  expected["other.bmp"] = "other\n";

  SlowAnswer answer{Utf8(scratch / "other.zip"), Utf8(out)};
  const std::string archive = Utf8(scratch / "archive.zip");
  UnzRequest request = RequestInto(archive, answer.base, 0);
  request.callback = &SlowAnswer::Callback;
  request.context = &answer;
  EXPECT_EQ(Engine().exec(&request), 30);

  EXPECT_GT(answer.held, 0u) << "no entry was decoded ahead while the question waited";
  EXPECT_EQ(answer.other_count, 1);
  EXPECT_EQ(answer.messages, std::vector<std::string>{});
  EXPECT_TRUE(Tree(out) == expected);
}

}  // namespace
