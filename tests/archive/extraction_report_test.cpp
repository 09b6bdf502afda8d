/*
 * Plays the engine's callbacks to an ExtractionReport by hand and compares the texts meant for the
 * user. Each case has a function that calls NoteMessage and NoteSkipped in a set order, after
 * which Reports is asked once. The order counts: the first write fault and the first skipped file
 * are the ones named.
 */
#include "archive/extraction_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/unzdll.h"

namespace {

using Strings = std::vector<std::string>;

// Pieces of the two kinds of report. A write fault is the disk's or the folder's, so the advice is
// to make room; any other skipped file points to the archive, so the advice is to copy it again.
const std::string kNotWritten = "Not every file of the archive a.zip could be written: ";
const std::string kMakeRoom = ". Make room on the disk or allow writing to the folder, then start the installer again.";
const std::string kCopyAgain = ". Copy the archive's folder from the package again, then start the installer again.";

// The callbacks in the order the engine sends them, and what the user reads
// once it has returned.
TEST(ExtractionReport, GathersTheEngineCallbacksIntoTheReportsShown) {
  struct Case {
    const char* name;
    // A function and not a list of values, since messages and skips have to be mixed in the order
    // under test.
    std::function<void(ExtractionReport&)> callbacks;
    // Empty when there is nothing to tell, as for a file that was kept because it exists already.
    Strings reports;
  } cases[] = {
      {"nothing went wrong",
       [](ExtractionReport& r) { r.NoteSkipped(UNZ_SKIP_EXISTS, "a.bmp", "Kept \"a.bmp\""); },
       {}},
      {"the first write fault's message, not a later one's",
       [](ExtractionReport& r) {
         // The skip that follows has a text of its own and the next message has the same code;
         // neither may replace this text.
         r.NoteMessage(UNZ_ERR_WRITE, "Cannot write \"a.bmp\" (disk full or access denied)");
         r.NoteSkipped(UNZ_SKIP_WRITE, "a.bmp", "Skipped \"a.bmp\": the file could not be written");
         r.NoteMessage(UNZ_ERR_WRITE, "Cannot write \"b.bmp\" (disk full or access denied)");
       },
       {kNotWritten + "Cannot write \"a.bmp\" (disk full or access denied)" + kMakeRoom}},
      {"a write fault without a message before it",
       [](ExtractionReport& r) {
         // With no message to quote, the skip's own text is the reason, here with its prefix left
         // on.
         r.NoteSkipped(UNZ_SKIP_WRITE, "a.bmp", "Skipped \"a.bmp\": something other than a file has its name");
       },
       {kNotWritten + "Skipped \"a.bmp\": something other than a file has its name" + kMakeRoom}},
      {"one entry skipped: its reason without the engine's prefix",
       [](ExtractionReport& r) {
         // The message and the skip tell of the same fault. The report is made from the skip, so
         // the fault shows up once.
         r.NoteMessage(UNZ_ERR_DAMAGED, "\"a.bmp\" is damaged: the CRC of the data does not match");
         r.NoteSkipped(UNZ_SKIP_DAMAGED, "a.bmp", "Skipped \"a.bmp\": the CRC of the data does not match");
       },
       {"The file a.bmp of the archive a.zip could not be extracted: the CRC of the data does not match" + kCopyAgain}},
      {"a reason that names another entry is kept whole",
       [](ExtractionReport& r) { r.NoteSkipped(UNZ_SKIP_METHOD, "a.bmp", "Skipped \"b.bmp\": no"); },
       {"The file a.bmp of the archive a.zip could not be extracted: Skipped \"b.bmp\": no" + kCopyAgain}},
      {"three skipped, a write fault among them: the write fault first",
       [](ExtractionReport& r) {
         // Four skips, one of them a write fault, so the second report counts 3 files. The write
         // fault arrives third but is reported first.
         r.NoteSkipped(UNZ_SKIP_PASSWORD, "a.bmp", "Skipped \"a.bmp\": no password or a wrong one");
         r.NoteSkipped(UNZ_SKIP_UNSAFE_NAME, "nul", "Skipped \"nul\": the name is a reserved device name");
         r.NoteSkipped(UNZ_SKIP_WRITE, "c.bmp", "Skipped \"c.bmp\": the file could not be written");
         r.NoteSkipped(UNZ_SKIP_METHOD, "d.bmp", "Skipped \"d.bmp\": its encryption is not supported");
       },
       {kNotWritten + "Skipped \"c.bmp\": the file could not be written" + kMakeRoom,
        "3 files of the archive a.zip could not be extracted, the first of them a.bmp: no password or a wrong one" +
            kCopyAgain}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh report for each case, as it gathers faults over its whole life.
    ExtractionReport report;
    c.callbacks(report);
    // The archive's name comes in only here; the callbacks do not carry it.
    EXPECT_EQ(report.Reports("a.zip"), c.reports);
  }
}

// ErrCode and Message hold the latest message, unlike the reports, which keep the first write
// fault.
TEST(ExtractionReport, KeepsTheEngineLastMessage) {
  ExtractionReport report;
  EXPECT_EQ(report.ErrCode(), 0);
  EXPECT_EQ(report.Message(), "");
  report.NoteMessage(UNZ_ERR_EXTRA_DATA, "12 bytes of other data in front of the archive");
  // A null text must empty the message: the text of the message before it would not belong to the
  // new code.
  report.NoteMessage(UNZ_ERR_DAMAGED, nullptr);
  EXPECT_EQ(report.ErrCode(), UNZ_ERR_DAMAGED);
  EXPECT_EQ(report.Message(), "");
}

}  // namespace
