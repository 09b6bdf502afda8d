// What the engine reads of an archive: many directory records naming one
// local header (how a small archive unpacks to gigabytes) are refused
// before anything is decoded, and so are entries whose files a freshen or
// an update keeps.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/extraction.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace {

// Counts the archive bytes the engine reads, from whichever thread.
class CountingSource final : public zipfmt::ByteSource {
 public:
  explicit CountingSource(const Bytes& bytes) : inner_(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}
  uint64_t Size() const override { return inner_.Size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    read += n;
    return inner_.ReadAt(offset, buffer, n);
  }
  mutable std::atomic<uint64_t> read{0};

 private:
  zipfmt::MemorySource inner_;
};

// The engine's own way in for bytes at hand, past the library's entry point.
int32_t ExtractFrom(const CountingSource& source, uint32_t options, const std::filesystem::path& out,
                    Recorder& recorder) {
  std::string base = Utf8(out);
  UnzRequest request = {};
  request.size = sizeof request;
  request.version = UNZ_REQUEST_VERSION;
  request.archive_path = "in memory";
  request.options = options;
  request.callback = &Recorder::Callback;
  request.context = &recorder;
  request.base_dir = base.c_str();
  return zipfmt::Extract(request, source);
}

TEST(Overlap, RecordsSharingOneEntryAreRefusedUndecoded) {
  // Stored, so that every decoding reads the whole megabyte again.
  Bytes texture;
  for (uint32_t i = 0; texture.size() < 1024 * 1024; ++i) texture += std::to_string(i * 2654435761u);
  constexpr size_t kCopies = 300;
  Bytes zip = reference::WriteZip({Entry("texture.bmp", texture, false), Entry("last.cfg", "cfg\n", false)}, kCopies);

  for (uint32_t options : {UNZ_OPT_OVERWRITE, UNZ_OPT_TEST}) {
    std::filesystem::path out = Scratch("Overlap");
    Recorder recorder;
    CountingSource source(zip);
    EXPECT_EQ(ExtractFrom(source, options, out, recorder), 2) << options;

    std::vector<std::string> expected;
    for (size_t i = 0; i < kCopies; ++i) {
      expected.push_back("message damaged");
      expected.push_back("skipped damaged texture.bmp");
    }
    EXPECT_EQ(recorder.events, expected) << options;
    // The entry once, the directory, the headers: well under twice the archive.
    EXPECT_LT(source.read.load(), 2 * zip.size()) << options;
    Files files;
    if (options != UNZ_OPT_TEST) files = {{"texture.bmp", texture}, {"last.cfg", "cfg\n"}};
    EXPECT_TRUE(Tree(out) == files) << options;
  }
}

// Every file there already and newer than the archive's: nothing to decode.
TEST(Overlap, FilesKeptByFreshenOrUpdateAreNotDecoded) {
  std::vector<reference::EntrySpec> entries;
  Files before;
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    Bytes texture;
    for (uint32_t n = i; texture.size() < 256 * 1024; n += 8) texture += std::to_string(n * 2654435761u);
    std::string name = "texture" + std::to_string(i) + ".bmp";
    entries.push_back(Entry(name, texture, false));
    before[name] = "newer\n";
  }
  Bytes zip = reference::WriteZip(entries);
  for (uint32_t options : {UNZ_OPT_FRESHEN, UNZ_OPT_UPDATE}) {
    std::filesystem::path out = Scratch("KeptNotDecoded");
    for (const auto& [name, content] : before) WriteAll(out / name, content);
    Recorder recorder;
    CountingSource source(zip);
    EXPECT_EQ(ExtractFrom(source, options, out, recorder), 0) << options;
    EXPECT_EQ(recorder.events.size(), entries.size()) << options;
    for (const std::string& event : recorder.events) EXPECT_EQ(event.rfind("skipped exists ", 0), 0u) << event;
    // The directory and the end record; not one entry's data.
    EXPECT_LT(source.read.load(), zip.size() / 8) << options;
    EXPECT_TRUE(Tree(out) == before) << options;
  }
}

}  // namespace
