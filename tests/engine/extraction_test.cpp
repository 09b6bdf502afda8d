// The fixture table: each archive extracted through the engine library as
// the archive component loads it, with the files expected on disk and the
// events expected through the callback (progress left out; it has its own
// test).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/engine_library.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace fs = std::filesystem;

namespace {

// One archive, how it is requested, and everything that must come of it. The members are filled by
// position in kRows, so a new one belongs at the end, or every row has to change.
struct Row {
  // Serves as the test's name and as its scratch folder, so it must be unique and made of
  // characters googletest accepts in a test name, such as letters and digits.
  const char* name;
  Request request;
  // What exec returns: the files extracted, not the folders made and not the files left on disk.
  // NestedWithDirNames makes two folders and three files and expects 3. SameBareNameReplaced
  // expects 2 though the second texture.bmp replaces the first, and TestWritesNothing expects 2
  // with no file at all.
  int32_t count;
  // The whole content of the base folder afterwards, so one file too many fails a row just as a
  // missing one does. Files put there beforehand must be listed again if they are to survive. A
  // folder is a key ending in "/" with empty content.
  Files files;
  // Compared as a whole, so order and repeats count. In EncryptedWrongPasswordsBounded four wrong
  // passwords are typed: secret-stored.txt uses up three, the most asked for one entry, and is
  // skipped. secret.txt gets the fourth at attempt 1, finds none left at attempt 2 and is skipped
  // too.
  std::vector<std::string> events;
};

// Corruptions of deflated.zip, whose first entry is deflated.txt.
void FlipCentralCrc(Bytes& z) { z[CentralHeader(z, 0) + 16] ^= 0x01; }        // CRC-32, lowest byte
// Changes the central directory only and leaves the data in place, so the deflate stream is cut
// off after 20 bytes while the next entry stays readable.
void ShortenCompressed(Bytes& z) { Put32(z, CentralHeader(z, 0) + 20, 20); }  // compressed size
// Both headers get the same 1000, so they still agree with each other and the fault shows only
// when the data inflate to more than that.
void ShrinkDeclaredSize(Bytes& z) {                                           // uncompressed size, in both headers
  Put32(z, CentralHeader(z, 0) + 24, 1000);
  Put32(z, LocalHeader(z, 0) + 22, 1000);
}
// The lowest bit of a deflate block's first byte marks the last block and the next two hold its
// type. 0x06 sets just those two, which makes the type 3 whatever it was before.
void BreakDeflateBlock(Bytes& z) { z[EntryData(z, 0)] |= 0x06; }  // block type 3 is invalid (RFC 1951 3.2.3)
// "Deflated.txt" against "deflated.txt" differs only in case, so the row also fails if the two
// names are ever compared without regard to case.
void RenameLocal(Bytes& z) { z[LocalHeader(z, 0) + 30] = 'D'; }   // first byte of the local name
// The end record lies at the end of a ZIP archive, so the first half has none. No directory can be
// found, and the whole request fails with one message instead of an entry being skipped.
void CutInHalf(Bytes& z) { z.resize(z.size() / 2); }
// The end record still declares the full length, two bytes more than are there. The row expects
// the rest of the comment to be reported and the file to be extracted all the same.
void CutLastTwoBytes(Bytes& z) { z.resize(z.size() - 2); }  // comment.zip: the last "\xc3\xa9" of its comment
// The size grows by 10 in the central directory only, so the first entry's data claim bytes that
// belong to the second. The row expects the first to be refused and the second to come out whole.
void RunIntoNextEntry(Bytes& z) {  // compressed size of the first entry, 10 bytes into the second's header
  Put32(z, CentralHeader(z, 0) + 20, Get32(z, CentralHeader(z, 0) + 20) + 10);
}
// The copy goes in right behind the first record, so the directory's start stays where the end
// record says, and only the counts and the size need a change. The row expects one of the two
// records to give the file and the other to be refused as damaged.
void DuplicateDirectoryRecord(Bytes& z) {  // stored.zip: one local header, two records naming it
  // stored.zip has one entry, so everything from the first central header to the end record is
  // exactly one directory record.
  size_t start = CentralHeader(z, 0), end = z.rfind("PK\x05\x06", Bytes::npos, 4);
  Bytes record = z.substr(start, end - start);
  z.insert(end, record);
  // The insertion moved the end record back by one record; without this step the writes below
  // would hit the copy instead.
  end += record.size();
  // Both counts are 16-bit little-endian fields. Writing the low byte is enough, since the high
  // byte is already 0 for a single entry.
  z[end + 8] = z[end + 10] = 2;                                  // entries on this disk, in total
  Put32(z, end + 12, static_cast<uint32_t>(2 * record.size()));  // directory size
}

// Names refused with and without folder names: dot names, a colon, Windows device names in either
// case and with an extension, a trailing dot or space, and characters Windows does not allow in
// names. They stand in the order the events arrive. Defined above kRows because objects in one
// file are initialized in order of definition, and kRows copies this list.
const std::vector<std::string> kUnsafeSkips = {
    "skipped unsafe .",        "skipped unsafe ..",        "skipped unsafe dir/..",    "skipped unsafe a:b.txt",
    "skipped unsafe con",      "skipped unsafe CON.txt",   "skipped unsafe nul .txt",  "skipped unsafe lpt9",
    "skipped unsafe COM1.dat", "skipped unsafe conin$",    "skipped unsafe CONOUT$.x", "skipped unsafe trail.",
    "skipped unsafe trail ",   "skipped unsafe what?.txt", "skipped unsafe pipe|x",    "skipped unsafe tab\tx"};

// The first list is taken by value and extended as a copy, so kUnsafeSkips stays as it is for the
// row that uses it alone.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The request's members are given by position: fixture, options, fspecs, password, typed,
// overwrite_yes, before, corrupt, aged. What a row leaves out keeps its default, so {"stored.zip"}
// alone overwrites without asking. A row that is to see the overwrite question has to give 0 as
// its options, and one that needs only a late member, such as corrupt, must spell out all those
// before it. Folder names are dropped unless UNZ_OPT_DIR_NAMES is given, which is why two folders'
// texture.bmp meet in the same-name.zip rows.
const Row kRows[] = {
    {"Stored", {"stored.zip"}, 1, {{"stored.txt", kStored}}, {}},
    {"Deflated", {"deflated.zip"}, 2, {{"deflated.txt", kDeflated}, {"small.txt", kSmall}}, {}},
    {"EmptyArchive", {"empty.zip"}, 0, {}, {}},
    {"FoldersOnly", {"folders.zip"}, 0, {}, {}},
    {"FoldersOnlyWithDirNames",
     {"folders.zip", UNZ_OPT_DIR_NAMES},
     0,
     {{"textures/", ""}, {"textures/night/", ""}},
     {}},
    {"Comment", {"comment.zip"}, 1, {{"stored.txt", kStored}}, {"comment livery archive \xc3\xa9t\xc3\xa9"}},
    {"CommentCutShort",
     {"comment.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, CutLastTwoBytes},
     1,
     {{"stored.txt", kStored}},
     {"comment livery archive \xc3\xa9t"}},
    {"PrefixData", {"prefix.zip"}, 1, {{"stored.txt", kStored}}, {"message extra-data"}},
    {"TrailingData", {"trailing.zip"}, 1, {{"stored.txt", kStored}}, {"message extra-data"}},
    {"DataDescriptor", {"descriptor.zip"}, 1, {{"descriptor.txt", kDeflated}}, {}},
    {"DataDescriptorWithoutSignature", {"descriptor-nosig.zip"}, 1, {{"descriptor.txt", kDeflated}}, {}},
    {"Zip64", {"zip64.zip"}, 2, {{"zip64-a.txt", kDeflated}, {"zip64-b.txt", kStored}}, {}},
    {"Utf8Name",
     {"utf8.zip"},
     1,
     {{"Gr\xc3\xb6\xc3\x9f"
       "e \xe6\x97\xa5\xe6\x9c\xac.txt",
       kSmall}},
     {}},
    {"Cp437Name",
     {"cp437.zip"},
     1,
     {{"Gr\xc3\xb6\xc3\x9f"
       "e.txt",
       kSmall}},
     {}},
    {"EncryptedPasswordAskedOnce",
     {"encrypted.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {"swordfish"}},
     2,
     {{"secret.txt", kDeflated}, {"secret-stored.txt", kStored}},
     {"password 1 secret-stored.txt"}},
    {"EncryptedPasswordGivenInAdvance",
     {"encrypted.zip", UNZ_OPT_OVERWRITE, {}, "swordfish"},
     2,
     {{"secret.txt", kDeflated}, {"secret-stored.txt", kStored}},
     {}},
    {"EncryptedWithDataDescriptor",
     {"encrypted-descriptor.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {"swordfish"}},
     1,
     {{"encrypted-descriptor.txt", kStored}},
     {"password 1 encrypted-descriptor.txt"}},
    {"EncryptedWrongThenRight",
     {"encrypted.zip", UNZ_OPT_OVERWRITE, {}, "wrong", {"nope", "swordfish"}},
     2,
     {{"secret.txt", kDeflated}, {"secret-stored.txt", kStored}},
     {"password 1 secret-stored.txt", "password 2 secret-stored.txt"}},
    {"EncryptedWrongPasswordsBounded",
     {"encrypted.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {"wrong1", "wrong2", "wrong3", "wrong4"}},
     0,
     {},
     {"password 1 secret-stored.txt", "password 2 secret-stored.txt", "password 3 secret-stored.txt",
      "skipped password secret-stored.txt", "password 1 secret.txt", "password 2 secret.txt",
      "skipped password secret.txt"}},
    {"EncryptedNoPassword",
     {"encrypted.zip"},
     0,
     {},
     {"password 1 secret-stored.txt", "skipped password secret-stored.txt", "password 1 secret.txt",
      "skipped password secret.txt"}},
    {"EncryptedNoToAll",
     {"encrypted.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {kNoToAll}},
     0,
     {},
     {"password 1 secret-stored.txt", "skipped password secret-stored.txt", "skipped password secret.txt"}},
    {"UnsupportedMethods",
     {"methods.zip"},
     1,
     {{"stored.txt", kStored}},
     {"skipped method bzip2.txt", "skipped method lzma.txt"}},
    {"UnsafeNamesBare",
     {"unsafe.zip"},
     4,
     {{"escape.txt", kSmall}, {"rooted.txt", kSmall}, {"drive.txt", kSmall}, {"ok.txt", kSmall}},
     kUnsafeSkips},
    {"UnsafeNamesWithDirNames",
     {"unsafe.zip", UNZ_OPT_DIR_NAMES | UNZ_OPT_OVERWRITE},
     1,
     {{"ok.txt", kSmall}},
     Plus(kUnsafeSkips,
          {"skipped unsafe ../escape.txt", "skipped unsafe /abs/rooted.txt", "skipped unsafe C:/drive.txt"})},
    {"SameBareNameReplaced", {"same-name.zip"}, 2, {{"texture.bmp", "night\n"}}, {}},
    {"SameBareNameKeptByDefault",
     {"same-name.zip", 0},
     1,
     {{"texture.bmp", "day\n"}},
     {"overwrite night/texture.bmp", "skipped exists night/texture.bmp"}},
    {"SameBareNameOverwriteAnsweredYes",
     {"same-name.zip", 0, {}, nullptr, {}, true},
     2,
     {{"texture.bmp", "night\n"}},
     {"overwrite night/texture.bmp"}},
    {"ExistingFileKept",
     {"stored.zip", 0, {}, nullptr, {}, false, {{"stored.txt", "old"}}},
     0,
     {{"stored.txt", "old"}},
     {"overwrite stored.txt", "skipped exists stored.txt"}},
    {"ExistingFileReplaced",
     {"stored.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {{"stored.txt", "old"}, {"other.txt", "stays"}}},
     1,
     {{"stored.txt", kStored}, {"other.txt", "stays"}},
     {}},
    {"FreshenKeepsNewerFileAndAddsNone",
     {"nested.zip", UNZ_OPT_FRESHEN, {}, nullptr, {}, false, {{"texture.cfg", "newer"}}},
     0,
     {{"texture.cfg", "newer"}},
     {"skipped exists texture.cfg"}},
    {"UpdateAddsMissingFiles",
     {"nested.zip", UNZ_OPT_UPDATE, {}, nullptr, {}, false, {{"texture.cfg", "newer"}}},
     2,
     {{"a.bmp", "a\n"}, {"b.bmp", "b\n"}, {"texture.cfg", "newer"}},
     {"skipped exists texture.cfg"}},
    {"KilledRunsTemporaryFilesRemoved",  // young or old: what no request holds open is a leftover
     {"stored.zip",
      UNZ_OPT_OVERWRITE,
      {},
      nullptr,
      {},
      false,
      {{"~unz0123abcd.tmp", "leftover"},
       {"~unz0123abce.tmp", "young leftover"},
       {"~unz-not-ours.tmp", "kept"},
       {"~unz0123ABCD.tmp.bak", "kept"}},
      nullptr,
      {"~unz0123abcd.tmp", "~unz-not-ours.tmp"}},
     1,
     {{"stored.txt", kStored}, {"~unz-not-ours.tmp", "kept"}, {"~unz0123ABCD.tmp.bak", "kept"}},
     {}},
    {"NestedBare", {"nested.zip"}, 3, {{"a.bmp", "a\n"}, {"b.bmp", "b\n"}, {"texture.cfg", "cfg\n"}}, {}},
    {"NestedWithDirNames",
     {"nested.zip", UNZ_OPT_DIR_NAMES},
     3,
     {{"textures/", ""},
      {"textures/a.bmp", "a\n"},
      {"textures/sub/", ""},
      {"textures/sub/b.bmp", "b\n"},
      {"texture.cfg", "cfg\n"}},
     {}},
    {"DotSlashNamesWithDirNames",
     {"dot-slash.zip", UNZ_OPT_DIR_NAMES | UNZ_OPT_OVERWRITE},
     2,
     {{"textures/", ""}, {"textures/a.bmp", "a\n"}, {"texture.cfg", "cfg\n"}},
     {}},
    {"DotSlashNamesBare", {"dot-slash.zip"}, 2, {{"a.bmp", "a\n"}, {"texture.cfg", "cfg\n"}}, {}},
    {"SpecMatchesWithoutCase",
     {"nested.zip", UNZ_OPT_OVERWRITE, {"*.BMP"}},
     2,
     {{"a.bmp", "a\n"}, {"b.bmp", "b\n"}},
     {}},
    {"SpecWithFolder", {"nested.zip", UNZ_OPT_OVERWRITE, {"textures/s?b/*"}}, 1, {{"b.bmp", "b\n"}}, {}},
    {"StarDotStarSelectsEveryFile",
     {"nested.zip", UNZ_OPT_OVERWRITE, {"*.*"}},
     3,
     {{"a.bmp", "a\n"}, {"b.bmp", "b\n"}, {"texture.cfg", "cfg\n"}},
     {}},
    {"TestWritesNothing", {"deflated.zip", UNZ_OPT_TEST}, 2, {}, {}},
    {"CorruptedCrcKeepsGoodFile",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {{"deflated.txt", "good"}}, FlipCentralCrc},
     1,
     {{"deflated.txt", "good"}, {"small.txt", kSmall}},
     {"crc deflated.txt", "message damaged", "skipped damaged deflated.txt"}},
    {"TruncatedData",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, ShortenCompressed},
     1,
     {{"small.txt", kSmall}},
     {"message damaged", "skipped damaged deflated.txt"}},
    {"InflatesBeyondDeclaredSize",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, ShrinkDeclaredSize},
     1,
     {{"small.txt", kSmall}},
     {"message damaged", "skipped damaged deflated.txt"}},
    {"DamagedDeflateStream",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, BreakDeflateBlock},
     1,
     {{"small.txt", kSmall}},
     {"message damaged", "skipped damaged deflated.txt"}},
    {"LocalHeaderDisagrees",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, RenameLocal},
     1,
     {{"small.txt", kSmall}},
     {"message damaged", "skipped damaged deflated.txt"}},
    {"DataRunsIntoNextEntry",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, RunIntoNextEntry},
     1,
     {{"small.txt", kSmall}},
     {"message damaged", "skipped damaged deflated.txt"}},
    {"OneLocalHeaderTwoRecords",
     {"stored.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, DuplicateDirectoryRecord},
     1,
     {{"stored.txt", kStored}},
     {"message damaged", "skipped damaged stored.txt"}},
    {"TruncatedArchive",
     {"deflated.zip", UNZ_OPT_OVERWRITE, {}, nullptr, {}, false, {}, CutInHalf},
     0,
     {},
     {"message format"}},
};

// googletest finds this overload through Row's namespace and prints the name for a failing row,
// where it would otherwise dump the object's raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class FixtureTable : public testing::TestWithParam<Row> {};

TEST_P(FixtureTable, ExtractsAsExpected) {
  const Row& row = GetParam();
  // An assertion, not an expectation: the run below calls exec through this pointer, and a library
  // that did not load has to end the test with its own error text.
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  // The request is passed without a recorder, so progress is answered with UNZ_CONTINUE throughout
  // and the other answers come from the row's typed and overwrite_yes.
  Outcome run = ExtractFixture(row.name, row.request);
  EXPECT_EQ(run.count, row.count);
  EXPECT_EQ(run.files, row.files);
  EXPECT_EQ(run.recorder.events, row.events);
  EXPECT_TRUE(run.recorder.texts_present) << "a message or skip without its text";
}

// The generator turns each row's name into the last part of the test's name, so a single row can
// be picked with a filter instead of by its index.
INSTANTIATE_TEST_SUITE_P(Engine, FixtureTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(EngineLibrary, ExportsBothEntryPointsByPlainName) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  ASSERT_NE(Engine().version, nullptr);
  EXPECT_EQ(Engine().version(), UNZ_ENGINE_VERSION);
}

TEST(EngineLibrary, AnswersTheHandshakeWithItsLayouts) {
  ASSERT_NE(Engine().library, nullptr) << Engine().error;
  // The layouts' sizes as the two ABIs lay them out: i686 Windows aligns
  // the 64-bit counters to 8 as x86-64 does, with 4-byte pointers.
  const bool ptr32 = sizeof(void*) == 4;
  // Left unset here: Describe has to fill it, and the assertion keeps the checks below from
  // reading it when Describe fails.
  UnzInterface answer;
  ASSERT_TRUE(Engine().library->Describe(answer));
  EXPECT_EQ(answer.magic, 0x5A58524Fu);
  // The sizes are written out as numbers, not as sizeof, so a member added to or removed from the
  // structs makes this fail instead of passing unnoticed on both sides.
  EXPECT_EQ(answer.request_size, ptr32 ? 44u : 72u);
  EXPECT_EQ(answer.request_version, 1u);
  EXPECT_EQ(answer.callback_info_size, ptr32 ? 72u : 96u);
  EXPECT_TRUE(Engine().library->SpeaksOurInterface());
}

// A request that is itself malformed gives -1. A well-formed one that fails, for instance on a
// missing archive, gives 0 and a message through the callback.
TEST(EngineLibrary, RefusesMalformedRequests) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  std::string path = Utf8(fs::path(ORX_ENGINE_FIXTURES) / "stored.zip");
  UnzRequest good = {};
  good.size = sizeof good;
  good.version = UNZ_REQUEST_VERSION;
  good.archive_path = path.c_str();
  // Testing writes nothing, so the request is complete without a base folder, and base_dir can
  // stay null.
  good.options = UNZ_OPT_TEST;

  EXPECT_EQ(Engine().exec(nullptr), -1);
  // Every case starts from a new copy of good and spoils one field, so the -1 can come only from
  // that field.
  UnzRequest r = good;
  r.size = sizeof r - 4;
  EXPECT_EQ(Engine().exec(&r), -1) << "short size";
  r = good;
  r.version = UNZ_REQUEST_VERSION + 1;
  EXPECT_EQ(Engine().exec(&r), -1) << "unknown version";
  r = good;
  r.archive_path = nullptr;
  EXPECT_EQ(Engine().exec(&r), -1) << "no archive";
  // Run last, unspoiled: the 1 is the single entry of stored.zip and shows that the refusals above
  // are not due to something the requests have in common.
  EXPECT_EQ(Engine().exec(&good), 1) << "without a callback every question has its default";
}

TEST(EngineLibrary, ReportsMissingArchiveAndBaseFolder) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  fs::path scratch = Scratch("MissingArchiveAndBase");
  std::string missing = Utf8(scratch / "missing.zip"), base = Utf8(scratch);
  std::string archive = Utf8(fs::path(ORX_ENGINE_FIXTURES) / "stored.zip"), no_base = Utf8(scratch / "nowhere");
  // The file exists and can be opened but holds no archive, which separates the "format" message
  // from the "open" message of the missing file.
  WriteAll(scratch / "not-a-zip.zip", "This is plain text, not an archive.\n");
  std::string not_zip = Utf8(scratch / "not-a-zip.zip");
  // The members are references to the strings above, which therefore must outlive the cases; the
  // request in turn points into the same strings. In each case one thing is wrong and the other
  // path is usable.
  struct Case {
    const std::string& archive;
    const std::string& base;
    const char* event;
  } cases[] = {
      {missing, base, "message open"}, {archive, no_base, "message base-dir"}, {not_zip, base, "message format"}};
  for (const Case& c : cases) {
    // A new recorder for each case, so that the comparison with exactly one event is not upset by
    // events of the case before.
    Recorder recorder;
    UnzRequest r = {};
    r.size = sizeof r;
    r.version = UNZ_REQUEST_VERSION;
    r.archive_path = c.archive.c_str();
    r.base_dir = c.base.c_str();
    r.callback = &Recorder::Callback;
    r.context = &recorder;
    EXPECT_EQ(Engine().exec(&r), 0) << c.event;
    EXPECT_EQ(recorder.events, std::vector<std::string>{c.event});
  }
}

TEST(EngineProgress, ReportsEachEntryFromZeroToItsSize) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  Outcome run = ExtractFixture("Progress", {"deflated.zip"});
  // Two entries with at least a report at 0 and one at the full size each make four. What comes
  // between depends on the engine's step, so only the first and the last report are looked at.
  ASSERT_GE(run.recorder.progress.size(), 4u);
  const UnzCallbackInfo& first = run.recorder.progress.front();
  const UnzCallbackInfo& last = run.recorder.progress.back();
  EXPECT_EQ(first.entry_index, 0u);
  EXPECT_EQ(first.entry_count, 2u);
  EXPECT_EQ(first.bytes_done, 0u);
  EXPECT_EQ(first.bytes_total, kDeflated.size());
  EXPECT_EQ(last.entry_index, 1u);
  EXPECT_EQ(last.bytes_done, kSmall.size());
  EXPECT_EQ(last.bytes_total, kSmall.size());
}

TEST(EngineProgress, StopEndsTheRequestAfterTheCurrentEntry) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  Recorder recorder;
  // Lets the report at 0 bytes pass and asks to stop at the first one after it. The entry under
  // way is still completed, so deflated.txt is whole and counted, and small.txt is never written.
  recorder.on_progress = [](const UnzCallbackInfo& info) { return info.bytes_done > 0 ? UNZ_STOP : UNZ_CONTINUE; };
  Outcome run = ExtractFixture("Stop", {"deflated.zip"}, std::move(recorder));
  EXPECT_EQ(run.count, 1);
  EXPECT_EQ(run.files, (Files{{"deflated.txt", kDeflated}}));
}

// Works on its own copy of the entry and returns it, so it can wrap an Entry(...) call right in
// the list of cases.
reference::EntrySpec WithWrongCrc(reference::EntrySpec entry) {
  entry.wrong_crc = true;
  return entry;
}

// 2 MiB, a whole number of the engine's progress steps: the last step falls
// on the entry's end, before its CRC is checked.
TEST(EngineProgress, AnEntryRefusedByItsCrcNeverReachesItsSize) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  const Bytes data(2 * 1024 * 1024, 'x');
  // The rule must hold for an archive with one entry and for one with two, which the case names
  // tie to the thread that does the work. All entries carry a wrong CRC, so none may be counted.
  struct Case {
    const char* name;
    std::vector<reference::EntrySpec> entries;
  } cases[] = {
      {"CallingThread", {WithWrongCrc(Entry("a.bmp", data))}},
      {"Workers", {WithWrongCrc(Entry("a.bmp", data)), WithWrongCrc(Entry("b.bmp", data, false))}},
  };
  for (const Case& c : cases) {
    Outcome run = ExtractArchive(std::string("CrcProgress") + c.name, reference::WriteZip(c.entries), {});
    EXPECT_EQ(run.count, 0) << c.name;
    // At least one report for each entry; with none, the loop below would have nothing to check
    // and the test would pass for no reason.
    EXPECT_GE(run.recorder.progress.size(), c.entries.size()) << c.name;
    // The last step of 2 MiB would by itself report 2097152 of 2097152. bytes_done must stay below
    // bytes_total in all reports, so that a full bar is not shown for a file that is then refused.
    for (const UnzCallbackInfo& p : run.recorder.progress)
      EXPECT_LT(p.bytes_done, p.bytes_total) << c.name << ": entry " << p.entry_index;
  }
}

// Inputs that once made the fuzzer fail, each with what it must give.
// entry-named-like-a-temporary-file.zip: its directory starts one byte
// after the offset its end record gives, so every local header is missed
// by one; each entry is refused with a report (Info-ZIP unzip guesses the
// offset back, 7zz refuses the archive).
TEST(EngineFindings, FuzzFindingsExtractAsExpected) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  // One message about the archive as a whole, then a message and a skip for each of the three
  // files. Both option sets share the list, as the names in the events keep their folders even
  // when the files are written without them.
  const std::vector<std::string> refused = {"message extra-data",
                                            "message damaged",
                                            "skipped damaged textures/a.bmp",
                                            "message damaged",
                                            "skipped damaged textures/sub/b.bmp",
                                            "message damaged",
                                            "skipped damaged texture.cfg"};
  struct Case {
    const char* fixture;
    uint32_t options;
    int32_t count;
    // With folder names the folders are still expected although all files are refused, among them
    // "~unzures/", which resembles a temporary file's name but must not be removed as a leftover.
    Files files;
    std::vector<std::string> events;
  } cases[] = {
      {"entry-named-like-a-temporary-file.zip", UNZ_OPT_OVERWRITE, 0, {}, refused},
      {"entry-named-like-a-temporary-file.zip",
       UNZ_OPT_DIR_NAMES | UNZ_OPT_OVERWRITE,
       0,
       {{"~unzures/", ""}, {"textures/", ""}, {"textures/sub/", ""}},
       refused},
  };
  // Collects the fixtures the table has used; a set, because the same fixture appears once for
  // each set of options.
  std::set<std::string> covered;
  for (const Case& c : cases) {
    Outcome run = ExtractFixture("Finding", {std::string("fuzz/") + c.fixture, c.options});
    EXPECT_EQ(run.count, c.count) << c.fixture << " " << c.options;
    EXPECT_EQ(run.files, c.files) << c.fixture << " " << c.options;
    EXPECT_EQ(run.recorder.events, c.events) << c.fixture << " " << c.options;
    EXPECT_TRUE(run.recorder.texts_present) << c.fixture;
    covered.insert(c.fixture);
  }
  // Goes the other way, from the folder to the table: a finding added to the fuzz folder without a
  // case here fails the test instead of lying there unused.
  for (const auto& item : fs::directory_iterator(fs::path(ORX_ENGINE_FIXTURES) / "fuzz")) {
    std::string name = Utf8(item.path().filename());
    // Files whose name starts with a dot are not taken for fixtures.
    if (name[0] != '.') {
      EXPECT_EQ(covered.count(name), 1u) << name << " has no row in this table";
    }
  }
}

TEST(EngineTimes, FileGetsTheEntrysModificationTime) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  Outcome run = ExtractFixture("Times", {"stored.zip"});
  ASSERT_EQ(run.count, 1);
  // make_fixtures.py stores 2024-05-17 10:30:44, a local time (MS-DOS format).
  std::tm local = {};
  // tm counts years from 1900 and months from 0, so month 4 is May.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 4;
  local.tm_mday = 17;
  local.tm_hour = 10;
  local.tm_min = 30;
  local.tm_sec = 44;
  // A negative value lets mktime work out from the local time zone whether daylight saving applied
  // on that day; a fixed 0 or 1 could put the result an hour off.
  local.tm_isdst = -1;
  auto expected = std::chrono::system_clock::from_time_t(std::mktime(&local));
  fs::file_time_type written = fs::last_write_time(fs::path("engine-scratch") / "Times" / "out" / "stored.txt");
  // The file clock may count from another epoch than the system clock, so the file's distance from
  // the file clock's now is added to the system clock's now. A file dated an hour back gives minus
  // one hour, and so the system time an hour ago.
  auto actual = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                       written - fs::file_time_type::clock::now());
  // MS-DOS times have a step of 2 seconds. The even 44 is stored exactly, but the two now() calls
  // above are not made at the same instant, so equality cannot be asked for.
  EXPECT_LE(std::chrono::abs(actual - expected), std::chrono::seconds(2));
}

}  // namespace
