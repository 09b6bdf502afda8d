// Entries that compress to almost nothing, on both sides of the engine's
// 64 KiB output chunk: zlib then still holds decoded output when the last
// compressed byte has gone in, and hands it over only on the next call.
#include <gtest/gtest.h>

#include "engine/entry_reader.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"
#include "zip/byte_source.h"

namespace {

// Around one and two chunks, and past the 1 MiB progress step.
std::vector<size_t> Sizes() {
  std::vector<size_t> sizes;
  for (size_t n = 65530; n <= 66050; ++n) sizes.push_back(n);
  for (size_t n : {131071u, 131072u, 131073u, 196609u, 1048576u, 1048577u}) sizes.push_back(n);
  return sizes;
}

std::string NameFor(size_t size) { return "zeros-" + std::to_string(size) + ".bin"; }

class Collect final : public zipfmt::EntrySink {
 public:
  bool Write(const uint8_t* data, size_t n) override {
    taken.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  Bytes taken;
};

TEST(OutputSizes, EveryZeroFilledSizeDecodesWhole) {
  for (size_t size : Sizes()) {
    Bytes zeros(size, '\0');
    Bytes zip = reference::WriteZip({Entry(NameFor(size), zeros)});
    zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
    zipfmt::Directory dir = zipfmt::ReadDirectory(source);
    ASSERT_EQ(dir.entries.size(), 1u) << size;
    zipfmt::EntryData data;
    ASSERT_EQ(zipfmt::LocateEntryData(source, dir, dir.entries[0], data), "") << size;
    Collect sink;
    zipfmt::EntryResult result = zipfmt::DecodeEntry(source, dir.entries[0], data, nullptr, sink, nullptr);
    EXPECT_EQ(result.fault, zipfmt::EntryFault::None) << size << ": " << result.detail;
    EXPECT_TRUE(sink.taken == zeros) << size << ": " << sink.taken.size() << " bytes";
  }
}

// Through the library: many entries go to the worker threads, a single one
// and encrypted ones are decoded on the calling thread.
TEST(OutputSizes, EveryPathExtractsEverySize) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  struct Case {
    const char* name;
    bool deflate;
    const char* password;
  } cases[] = {
      {"DeflatedOnWorkers", true, ""},
      {"StoredOnWorkers", false, ""},
      {"DeflatedEncrypted", true, "swordfish"},
      {"StoredEncrypted", false, "swordfish"},
  };
  for (const Case& c : cases) {
    std::vector<reference::EntrySpec> entries;
    Files expected;
    for (size_t size : Sizes()) {
      entries.push_back(Entry(NameFor(size), Bytes(size, '\0'), c.deflate, c.password));
      expected[NameFor(size)] = Bytes(size, '\0');
    }
    Request request;
    request.password = *c.password ? c.password : nullptr;
    Outcome run = ExtractArchive(c.name, reference::WriteZip(entries), request);
    EXPECT_EQ(run.count, static_cast<int32_t>(expected.size())) << c.name;
    EXPECT_TRUE(run.files == expected) << c.name << ": " << run.files.size() << " files";
    EXPECT_EQ(run.recorder.events, std::vector<std::string>{}) << c.name;
  }
  for (size_t size : {65537u, 65539u, 65540u, 65600u, 131073u}) {
    Outcome run = ExtractArchive("SingleEntry", reference::WriteZip({Entry(NameFor(size), Bytes(size, '\0'))}), {});
    EXPECT_EQ(run.count, 1) << size;
    EXPECT_TRUE(run.files == (Files{{NameFor(size), Bytes(size, '\0')}})) << size;
    EXPECT_EQ(run.recorder.events, std::vector<std::string>{}) << size;
  }
}

}  // namespace
