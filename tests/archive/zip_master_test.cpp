/*
 * Runs TZipMaster on ZIP fixtures with the real engine and with small fake ones, and compares what
 * it tells the window side word for word. A test that needs files first lays out an
 * AircraftFolder, then makes a Host, which records messages and password prompts, and then the
 * component on it; names such as ".\\orx-qal-data" are relative to that folder. The scripted
 * engine writes its request and the answers it got to fake-engine.txt, which EngineNotes reads
 * back.
 */
#include "archive/zip_master.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/aircraft_folder.h"
#include "tests/support/recording_window_side.h"

namespace {

using Strings = std::vector<std::string>;

// The fixtures' folder is a path set by the build in POSIX form, so it goes through BuildPath to
// be found under Wine as well.
fs::path Fixture(const std::string& name) { return BuildPath(ORX_ARCHIVE_FIXTURES) / name; }

// The window side, with a hook into the message processing that the
// component runs after each callback.
class Host : public RecordingWindowSide {
 public:
  // Gets the number of this call, counted from 1, so a test can act at a chosen callback. It may
  // also throw, to play a window side that fails.
  std::function<void(int)> on_process_messages;
  void ProcessMessages() override {
    // The base class goes first so that the count handed to the hook includes this call.
    RecordingWindowSide::ProcessMessages();
    if (on_process_messages) on_process_messages(process_messages_calls);
  }
};

// Written as the program writes them, with backslashes, because the messages expected below quote
// these names unchanged.
const std::string kArchive = ".\\orx-qal-data\\orx-qal_files.zip";
const std::string kEngine = ".\\orx-qal-data\\UNZDLL.DLL";

const char* const kRealEngine = ORX_REAL_ENGINE;

// Needs no folder: constructing the component must neither look for files nor send anything to the
// window side.
TEST(ZipMaster, StartsWithTheMainWindowsSettings) {
  Host host;
  TZipMaster zip(host);
  EXPECT_EQ(zip.ZipFileName(), "");
  EXPECT_EQ(zip.DLLDirectory(), "");
  EXPECT_EQ(zip.ExtrBaseDir(), "");
  for (auto o : {ExtrOption::ExtrDirNames, ExtrOption::ExtrOverWrite, ExtrOption::ExtrFreshen, ExtrOption::ExtrUpdate,
                 ExtrOption::ExtrTest})
    EXPECT_FALSE(zip.HasExtrOption(o));
  EXPECT_EQ(zip.EntryCount(), 0);
  EXPECT_EQ(zip.ExtractedCount(), 0);
  EXPECT_TRUE(zip.FSpecArgs().empty());
  EXPECT_TRUE(host.events.empty());
}

// One backslash goes and no more: of two at the end, one stays. The empty name has no last
// character to look at and must stay empty.
TEST(ZipMaster, DLLDirectoryLosesOneTrailingBackslash) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {".\\orx-qal-data\\", ".\\orx-qal-data"},
      {".\\orx-qal-data", ".\\orx-qal-data"},
      {"C:\\engines\\\\", "C:\\engines\\"},
      {"", ""},
  };
  for (const auto& c : cases) {
    Host host;
    TZipMaster zip(host);
    zip.SetDLLDirectory(c.given);
    EXPECT_EQ(zip.DLLDirectory(), c.stored) << c.given;
  }
}

TEST(ZipMaster, ZipFileNameListsTheFileEntriesAndReportsWhatItFinds) {
  struct Case {
    const char* fixture;  // copied in as ".\<fixture>"; null: no such file
    const char* name;
    // Entries for files only, with their folder in the name; an archive of nothing but folders
    // gives an empty list.
    Strings entries;
    // Extra data in front or behind is reported but does not keep the entries from being listed. A
    // missing archive is no message at this point; ExtractFiles reports it.
    Strings messages;
  } cases[] = {
      {"listing.zip", "listing.zip", {"a.bmp", "sub/b.txt"}, {}},
      {"folders_only.zip", "folders_only.zip", {}, {}},
      {nullptr, "missing.zip", {}, {}},
      {"prefixed.zip",
       "prefixed.zip",
       {"a.bmp", "c.cfg"},
       {"message: The archive .\\prefixed.zip has 64 bytes of extra data in front of it."}},
      {"trailing.zip",
       "trailing.zip",
       {"a.bmp", "sub/b.txt"},
       {"message: The archive .\\trailing.zip has 14 bytes of extra data behind it."}},
      {"not_zip.zip",
       "not_zip.zip",
       {},
       {"message: .\\not_zip.zip is not a ZIP archive: it has no end of central directory record."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AircraftFolder folder;
    if (c.fixture) fs::copy_file(Fixture(c.fixture), folder / c.name);
    Host host;
    TZipMaster zip(host);
    // Setting the name is what reads the archive's directory; no other call is needed before
    // EntryNames.
    zip.SetZipFileName(std::string(".\\") + c.name);
    EXPECT_EQ(zip.EntryNames(), c.entries);
    EXPECT_EQ(zip.EntryCount(), static_cast<int>(c.entries.size()));
    EXPECT_EQ(host.events, c.messages);
    EXPECT_EQ(host.busy_depth, 0);  // the hourglass is off again
  }
}

TEST(ZipMaster, ADamagedDirectoryKeepsTheEntriesReadBeforeTheFault) {
  AircraftFolder folder;
  fs::copy_file(Fixture("damaged_directory.zip"), folder / "damaged.zip");
  Host host;
  TZipMaster zip(host);
  zip.SetZipFileName(".\\damaged.zip");
  EXPECT_EQ(zip.EntryNames(), Strings{"a.bmp"});
  ASSERT_EQ(host.events.size(), 1u);
  // Only the start is compared: rfind with position 0 finds the text there or not at all. The
  // cause in the brackets is left open.
  EXPECT_EQ(host.events[0].rfind("message: The archive .\\damaged.zip is damaged (", 0), 0u) << host.events[0];

  // A new name replaces the list, also with nothing.
  zip.SetZipFileName(".\\gone.zip");
  // The missing archive empties the list, and the event count stays at 1, since its absence is not
  // reported here.
  EXPECT_EQ(zip.EntryCount(), 0);
  EXPECT_EQ(host.events.size(), 1u);
}

// Takes each engine through both steps, loading and extracting, because faults show at different
// ones. A file that is no library or lacks an entry point is reported at loading; an unknown
// version or a wrong handshake only when files are to be extracted.
TEST(ZipMaster, LoadsTheEngineAndRefusesOneItCannotUse) {
  const std::string kForeign = kEngine +
                               " is not this program's extraction engine: it does not answer as the engine does. "
                               "Nothing was extracted.";
  struct Case {
    const char* name;
    std::string engine;  // file copied in as UNZDLL.DLL; "" none; "text" a text file
    Strings at_load;
    Strings at_extract;
    // Both the count the component gives and the number of files found in "out".
    int count;
  } cases[] = {
      {"not a library",
       "text",
       {"Unable to load the extraction engine " + kEngine + "."},
       {"Unable to load the extraction engine " + kEngine + "."},
       0},
      {"lacks UnzDllExec",
       ORX_FAKE_ENGINE_NO_EXEC,
       {"The extraction engine " + kEngine + " has no entry point UnzDllExec."},
       {"The extraction from the archive " + kArchive + " failed."},
       0},
      {"lacks GetUnzDllVersion",
       ORX_FAKE_ENGINE_NO_VERSION,
       {"The extraction engine " + kEngine + " has no entry point GetUnzDllVersion."},
       {"The extraction engine " + kEngine + " cannot tell its version. Nothing was extracted."},
       0},
      {"unknown version",
       ORX_FAKE_ENGINE_UNKNOWN_VERSION,
       {},
       {"The extraction engine " + kEngine +
        " has version 250, which this program does not know. Nothing was extracted."},
       0},
      // Libraries of another program under the engine's name, each answering
      // both entry points; a request handed to them would crash.
      {"another program's library, answering 160", ORX_FAKE_ENGINE_FOREIGN, {}, {kForeign}, 0},
      {"a handshake with another magic value", ORX_FAKE_ENGINE_WRONG_MAGIC, {}, {kForeign}, 0},
      {"a handshake with another request layout", ORX_FAKE_ENGINE_OTHER_LAYOUT, {}, {kForeign}, 0},
      {"the real engine", kRealEngine, {}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AircraftFolder folder;
    // For "text" the engine is left out here, so that the next line can put a text file in its
    // place.
    folder.DataFolder(Fixture("listing.zip"), c.engine == "text" ? fs::path() : BuildPath(c.engine));
    if (c.engine == "text") WriteBytes(folder / "orx-qal-data/UNZDLL.DLL", "not a library\r\n");
    // The base folder has to exist: otherwise the files would land in the current directory and
    // "out" would stay empty.
    fs::create_directory(folder / "out");
    Host host;
    TZipMaster zip(host);
    zip.SetZipFileName(kArchive);
    zip.SetDLLDirectory(".\\orx-qal-data\\");
    zip.LoadExtractEngine();
    // Only the messages are compared, each with the prefix that the recording puts before it.
    EXPECT_EQ(host.Only("message: "), [&] {
      Strings m;
      for (const auto& t : c.at_load) m.push_back("message: " + t);
      return m;
    }());
    // Forgets the messages of loading, so that the comparison below sees those of the extraction
    // alone; a file that is no library gives the same text at both steps.
    host.events.clear();
    zip.SetExtrBaseDir(".\\out");
    zip.ExtractFiles();
    Strings expected;
    for (const auto& t : c.at_extract) expected.push_back("message: " + t);
    EXPECT_EQ(host.Only("message: "), expected);
    // For a refused engine 0 also shows that it was not run: the fakes' UnzDllExec returns 1 or
    // crashes.
    EXPECT_EQ(zip.ExtractedCount(), c.count);
    EXPECT_EQ(folder.Files("out").size(), static_cast<size_t>(c.count));
  }
}

TEST(ZipMaster, NoEngineAnywhereIsReportedWithTheFoldersSearched) {
  AircraftFolder folder;
  // The empty second path leaves the engine out, so the data folder holds just the archive.
  folder.DataFolder(Fixture("listing.zip"), {});
  // One in the current directory is never taken: anyone may have put it there.
  fs::copy_file(BuildPath(kRealEngine), folder / "UNZDLL.DLL");
  Host host;
  TZipMaster zip(host);
  zip.SetZipFileName(kArchive);
  zip.SetDLLDirectory(".\\orx-qal-data\\");
  zip.LoadExtractEngine();
  zip.ExtractFiles();  // tries once more, itself
  // One message from loading and an equal one from the extraction's own attempt.
  const Strings messages = host.Only("message: ");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], messages[1]);
  // The data folder comes first, without its trailing backslash. The folders named after it are
  // not compared.
  EXPECT_EQ(messages[0].rfind("message: Unable to find the extraction engine UNZDLL.DLL in .\\orx-qal-data, ", 0), 0u)
      << messages[0];
  EXPECT_EQ(zip.ExtractedCount(), 0);
}

// There is no data folder at all, so the engine is missing too. The list of events is compared
// whole: a word about the engine, before or after, would fail the test.
TEST(ZipMaster, AMissingArchiveIsReportedBeforeAnyEngineIsLoaded) {
  AircraftFolder folder;
  Host host;
  TZipMaster zip(host);
  zip.SetZipFileName(kArchive);
  zip.SetDLLDirectory(".\\orx-qal-data\\");
  zip.ExtractFiles();
  EXPECT_EQ(host.events, Strings{"message: The archive " + kArchive + " does not exist."});
  EXPECT_EQ(zip.ExtractedCount(), 0);
}

// What the scripted engine wrote down: its request and the answers it got.
std::map<std::string, std::string> EngineNotes(const fs::path& file) {
  // Repeated keys are joined, not replaced: two file specs would read "*.**.*", so a plain "*.*"
  // also shows that the engine got exactly one.
  std::map<std::string, std::string> notes;
  std::string text = ReadBytes(file);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // Takes in a last line that has no line break; lines without '=' are passed over.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) notes[line.substr(0, eq)] += line.substr(eq + 1);
    at = end + 1;
  }
  return notes;
}

// The order of the members matters. The component refers to the host, so the host is made before
// it; at the end the component goes first and the folder last, so the files outlive the component
// that used them.
struct Scripted {
  AircraftFolder folder;
  Host host;
  TZipMaster zip{host};
  Scripted() {
    folder.DataFolder(Fixture("listing.zip"), BuildPath(ORX_FAKE_ENGINE_SCRIPTED));
    zip.SetZipFileName(kArchive);
    zip.SetDLLDirectory(".\\orx-qal-data\\");
    // An extraction empties this list, so a test that extracts a second time has to add the spec
    // again.
    zip.FSpecArgs().push_back("*.*");
  }
};

TEST(ZipMaster, AnswersTheEngineAsAComponentWithoutEvents) {
  // What the engine is told when it asks. Without the overwrite option the answer is 2 in place of
  // 1; without a password it is 2 and the buffer stays empty; a CRC error is answered with 0 in
  // both cases.
  struct Case {
    const char* name;
    bool overwrite;
    // What the user types; nullopt stands for a prompt closed without a password.
    std::optional<std::string> typed;
    std::map<std::string, std::string> notes;
  } cases[] = {
      {"overwrite, password typed",
       true,
       "opensesame",
       {{"options", "2"},
        {"fspec", "*.*"},
        {"password_given", "(none)"},
        {"password", "1:opensesame"},
        {"overwrite", "1"},
        {"crc", "0"},
        {"stopped_at", "0"}}},
      {"no options, no password",
       false,
       std::nullopt,
       {{"options", "0"},
        {"fspec", "*.*"},
        {"password_given", "(none)"},
        {"password", "2:"},
        {"overwrite", "2"},
        {"crc", "0"},
        {"stopped_at", "0"}}},
  };
  // Not const, because a typed password's expected note is replaced below by what fits the buffer:
  // "opensesame" becomes "1:openses".
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted s;
    if (c.overwrite) s.zip.AddExtrOption(ExtrOption::ExtrOverWrite);
    s.host.password_answers.push_back(c.typed);
    s.zip.ExtractFiles();
    // The engine's buffer holds 7 bytes and the zero: a longer password is cut.
    if (c.typed) c.notes["password"] = "1:" + c.typed->substr(0, 7);
    EXPECT_EQ(EngineNotes(s.folder / "fake-engine.txt"), c.notes);
    // The prompt names the entry that the engine asked about. The skip's reason comes without the
    // prefix "Skipped" and the name, and the engine's message is not shown on its own.
    EXPECT_EQ(s.host.events,
              (Strings{"password: Enter the password for dir/secret.bmp",
                       "message: The file dir/secret.bmp of the archive " + kArchive +
                           " could not be extracted: damaged data. Copy the archive's folder from the package "
                           "again, then start the installer again."}));
    // The code that came with the engine's last message, UNZ_ERR_DAMAGED; it can still be read
    // after the extraction.
    EXPECT_EQ(s.zip.ErrCode(), 8);
    EXPECT_EQ(s.zip.Message(), "orvex_t.bmp: damaged data");
    EXPECT_EQ(s.host.process_messages_calls, 7);  // after every callback
    // The scripted engine's return value, passed on as it is. That it equals the number of
    // callbacks is chance.
    EXPECT_EQ(s.zip.ExtractedCount(), 7);
    EXPECT_TRUE(s.zip.FSpecArgs().empty());
  }
}

TEST(ZipMaster, ACancelRequestStopsTheEngineAtItsNextCallback) {
  Scripted s;
  // Runs inside a callback, while the outer ExtractFiles is still at work. If the inner call were
  // not turned away, it would start the engine again and come back here without end.
  s.host.on_process_messages = [&](int call) {
    if (call == 3) s.zip.RequestCancel();
    s.zip.ExtractFiles();  // a second extraction while busy returns at once
  };
  s.zip.ExtractFiles();
  // The cancel comes while the third callback processes messages, and that same callback already
  // returns the stop, so events 4 to 7 are never sent.
  EXPECT_EQ(EngineNotes(s.folder / "fake-engine.txt")["stopped_at"], "3");
  // Still what the engine returned, as it returns 7 after a stop too.
  EXPECT_EQ(s.zip.ExtractedCount(), 7);
  // A cancelled extraction is the user's wish, so it is not reported as a failure.
  EXPECT_EQ(s.host.Only("message: "), Strings{});

  // The request is cleared with the extraction.
  s.host.on_process_messages = nullptr;
  s.zip.FSpecArgs().push_back("*.*");
  s.zip.ExtractFiles();
  // The engine writes its file anew on each run, so this is the second run's note: it went through
  // all seven events.
  EXPECT_EQ(EngineNotes(s.folder / "fake-engine.txt")["stopped_at"], "0");
}

// An exception must not travel through the engine, which is C code. It has to be caught in the
// callback and turned into a stop, and the failure reported once the engine has returned.
TEST(ZipMaster, AFailingWindowSideStopsTheEngineAndIsReported) {
  Scripted s;
  s.host.on_process_messages = [](int) { throw std::runtime_error("window gone"); };
  s.zip.ExtractFiles();
  // The note is there at all because the engine ended in the normal way, after the first callback
  // told it to stop.
  EXPECT_EQ(EngineNotes(s.folder / "fake-engine.txt")["stopped_at"], "1");
  EXPECT_EQ(s.host.Only("message: "), Strings{"message: The extraction from the archive " + kArchive + " failed."});
  // 0 although the engine returned 7: after such a failure its result does not count.
  EXPECT_EQ(s.zip.ExtractedCount(), 0);
}

TEST(ZipMaster, TheBaseFolderIsExtrBaseDirWhenItExistsElseTheCurrentDirectory) {
  struct Case {
    const char* base_dir;
    // The second case names a folder that is not there: it is not created, and the files go to the
    // current directory.
    bool make_it;
    const char* lands_in;
  } cases[] = {
      {".\\texture.1", true, "texture.1"},
      {".\\texture.2", false, "."},
      {"", false, "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base_dir);
    Scripted s;
    if (c.make_it) fs::create_directory(s.folder / c.base_dir);
    s.zip.SetExtrBaseDir(c.base_dir);
    s.zip.ExtractFiles();
    // The scripted engine writes into the base folder of its request, so the place of this file
    // shows which folder was passed.
    EXPECT_TRUE(fs::is_regular_file(s.folder / c.lands_in / "fake-engine.txt"));
  }
}

TEST(ZipMaster, ReportsTheFilesTheEngineCouldNotExtract) {
  const std::string again = ". Copy the archive's folder from the package again, then start the installer again.";
  const std::string of = " of the archive " + kArchive + " could not be extracted";
  struct Case {
    const char* name;
    const char* fixture;
    // Picks one entry out of a fixture that several cases share, so that each fault can be seen
    // alone; "*.*" takes them all.
    const char* fspec;
    const char* folder_in_the_way;  // a folder of that name in the base folder
    Strings messages;
    // All files expected below "out", with their content. An entry that failed must leave nothing
    // there, not even a part.
    std::map<std::string, std::string> files;
  } cases[] = {
      {"a CRC mismatch",
       "not_extracted.zip",
       "crc.bmp",
       nullptr,
       {"message: The file crc.bmp" + of + ": the CRC of the data does not match" + again},
       {}},
      {"a damaged deflate stream",
       "not_extracted.zip",
       "stream.bmp",
       nullptr,
       {"message: The file stream.bmp" + of + ": the compressed data is damaged (a block of an invalid type)" + again},
       {}},
      {"a method the engine does not read",
       "not_extracted.zip",
       "method.bmp",
       nullptr,
       {"message: The file method.bmp" + of + ": the compression method 12 (bzip2) is not supported" + again},
       {}},
      {"a name refused as unsafe",
       "not_extracted.zip",
       "nul.bmp",
       nullptr,
       {"message: The file nul.bmp" + of + ": the name is a reserved device name" + again},
       {}},
      {"all four beside a good one",
       "not_extracted.zip",
       "*.*",
       nullptr,
       {"message: 4 files" + of + ", the first of them crc.bmp: the CRC of the data does not match" + again},
       {{"good.bmp", "BM good"}}},
      {"a good one alone", "not_extracted.zip", "good.bmp", nullptr, {}, {{"good.bmp", "BM good"}}},
      // Not the archive's fault: the write report, which has no message of
      // the engine before it here.
      {"a folder in a file's place",
       "listing.zip",
       "*.*",
       "a.bmp",
       {"message: Not every file of the archive " + kArchive +
        " could be written: Skipped \"a.bmp\": something other than a file has its name. Make room on the disk or "
        "allow writing to the folder, then start the installer again."},
       {{"b.txt", "bee\r\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AircraftFolder folder;
    folder.DataFolder(Fixture(c.fixture), BuildPath(kRealEngine));
    fs::create_directory(folder / "out");
    // Has to be there before the extraction, to take the name that the engine wants for a file.
    if (c.folder_in_the_way) fs::create_directory(folder / "out" / c.folder_in_the_way);
    Host host;
    TZipMaster zip(host);
    zip.SetZipFileName(kArchive);
    zip.SetDLLDirectory(".\\orx-qal-data\\");
    zip.FSpecArgs().push_back(c.fspec);
    zip.SetExtrBaseDir(".\\out");
    // The overwrite option does not make the engine replace a folder. ExtrDirNames stays off, so
    // "sub/b.txt" of listing.zip lands as "b.txt" directly in "out".
    zip.AddExtrOption(ExtrOption::ExtrOverWrite);
    zip.ExtractFiles();
    EXPECT_EQ(host.Only("message: "), c.messages);
    EXPECT_EQ(folder.Files("out"), c.files);
    // Counts the entries written and not those tried: with four faults beside one good file it is
    // 1.
    EXPECT_EQ(zip.ExtractedCount(), static_cast<int>(c.files.size()));
  }
}

TEST(ZipMaster, AsksThroughTheWindowSideForAPassword) {
  // One text for both failures: the report does not tell a missing password from a wrong one.
  const Strings not_extracted = {"message: The file secret.bmp of the archive " + kArchive +
                                 " could not be extracted: no password or a wrong one. Copy the archive's "
                                 "folder from the package again, then start the installer again."};
  struct Case {
    const char* name;
    // The answers to the prompts in their order. After a wrong one the engine asks again, so that
    // case needs a second answer to come to an end.
    std::vector<std::optional<std::string>> typed;
    int count;
    Strings messages;
  } cases[] = {
      {"the right one", {"secret"}, 1, {}},
      {"none given", {std::nullopt}, 0, not_extracted},
      {"a wrong one, then none", {"guess", std::nullopt}, 0, not_extracted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AircraftFolder folder;
    folder.DataFolder(Fixture("encrypted.zip"), BuildPath(kRealEngine));
    Host host;
    // Set before the extraction, as the prompts come up while ExtractFiles runs.
    host.password_answers.assign(c.typed.begin(), c.typed.end());
    TZipMaster zip(host);
    zip.SetZipFileName(kArchive);
    zip.SetDLLDirectory(".\\orx-qal-data\\");
    zip.FSpecArgs().push_back("*.*");
    zip.AddExtrOption(ExtrOption::ExtrOverWrite);
    zip.ExtractFiles();
    const Strings prompts = host.Only("password: ");
    // Checked with ASSERT because the next line reads the first prompt. How many there are is left
    // open, since a wrong password leads to more.
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0], "password: Enter the password for secret.bmp");
    EXPECT_EQ(host.Only("message: "), c.messages);
    EXPECT_EQ(zip.ExtractedCount(), c.count);
    // No base folder is set, so the file lands in the current directory, beside the data folder.
    EXPECT_EQ(folder.Files(".").count("secret.bmp"), static_cast<size_t>(c.count));
    if (c.count) {
      // The content shows that the password really decrypted the data; the count alone would not.
      EXPECT_EQ(ReadBytes(folder / "secret.bmp"), "BM the secret texture");
    }
  }
}

}  // namespace
