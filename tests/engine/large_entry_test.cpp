// A large entry is inflated on the calling thread while its CRC and write
// run on another when a second core is there. Both ways must give the bytes
// zlib's own deflate was given, find the same faults, and report progress
// on the calling thread only, in order.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/entry_reader.h"
#include "tests/engine/affinity.h"
#include "tests/engine/limited_sink.h"
#include "testkit/zip_writer.h"
#include "zip/byte_source.h"
#include "zip/zip_format.h"

namespace {

constexpr size_t kMiB = 1024 * 1024;

// Runs of repeated bytes between stretches of noise: inflate then writes
// both long matches and literals, across every block end.
std::string Content(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(size);
  while (s.size() < size) {
    size_t run = 1 + rng() % 70000;
    if (rng() % 2) {
      s.append(run, static_cast<char>(rng()));
    } else {
      for (size_t i = 0; i < run; ++i) s.push_back(static_cast<char>(rng()));
    }
  }
  s.resize(size);
  return s;
}

struct Outcome {
  zipfmt::EntryResult result;
  std::string written;
  bool progress_in_order = true;
  bool progress_on_caller = true;
  size_t progress_calls = 0;
};

// The stream stands alone at offset 0, as if behind its local header.
Outcome Decode(const std::string& stream, uint64_t declared_size, uint32_t crc, size_t sink_limit) {
  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  zipfmt::DirectoryEntry entry;
  entry.method = zipfmt::kMethodDeflated;
  entry.uncompressed_size = declared_size;
  entry.compressed_size = stream.size();
  entry.crc32 = crc;
  zipfmt::EntryData data;
  data.offset = 0;
  data.length = stream.size();
  data.limit = stream.size();
  LimitedSink sink(sink_limit);
  Outcome o;
  const std::thread::id caller = std::this_thread::get_id();
  uint64_t last = 0;
  o.result = zipfmt::DecodeEntry(source, entry, data, nullptr, sink, [&](uint64_t done) {
    ++o.progress_calls;
    if (std::this_thread::get_id() != caller) o.progress_on_caller = false;
    if (done <= last || done >= declared_size) o.progress_in_order = false;  // the sink is the writer's: not read here
    last = done;
  });
  o.written = std::move(sink.taken);
  return o;
}

TEST(LargeEntry, EveryWayGivesZlibsBytesAndFindsTheSameFaults) {
  using zipfmt::EntryFault;
  struct Case {
    const char* name;
    size_t size;
    int64_t declared_delta;  // declared size minus the real one
    bool wrong_crc;
    size_t cut;         // bytes taken off the stream's end
    size_t sink_limit;  // the sink refuses beyond this
    EntryFault fault;
  };
  const size_t big = 9 * kMiB + 12345;
  const Case cases[] = {
      {"below the overlap", 8 * kMiB - 1, 0, false, 0, SIZE_MAX, EntryFault::None},
      {"exactly at it", 8 * kMiB, 0, false, 0, SIZE_MAX, EntryFault::None},
      {"one block more and a bit", big, 0, false, 0, SIZE_MAX, EntryFault::None},
      {"ends on a block end", 10 * kMiB, 0, false, 0, SIZE_MAX, EntryFault::None},
      {"wrong CRC", big, 0, true, 0, SIZE_MAX, EntryFault::Checksum},
      {"declared one byte short", big, -1, false, 0, SIZE_MAX, EntryFault::Damaged},
      {"declared one byte long", big, 1, false, 0, SIZE_MAX, EntryFault::Damaged},
      {"stream cut short", big, 0, false, 1000, SIZE_MAX, EntryFault::Damaged},
      {"disk full halfway", big, 0, false, 0, 5 * kMiB, EntryFault::Write},
  };
  std::map<size_t, std::pair<std::string, std::string>> made;  // size: content, its stream
  for (const Case& c : cases)
    if (!made.count(c.size)) {
      std::string content = Content(c.size, static_cast<uint32_t>(c.size));
      std::string stream = reference::Deflate(content, {});
      made[c.size] = {std::move(content), std::move(stream)};
    }
  OnEachCoreCount({1u, 2u}, [&](unsigned cores) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(cores) + " cores");
      const std::string& content = made[c.size].first;
      std::string stream = made[c.size].second;
      stream.resize(stream.size() - c.cut);
      uint32_t crc = static_cast<uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
      Outcome o = Decode(stream, c.size + c.declared_delta, c.wrong_crc ? crc ^ 1 : crc, c.sink_limit);
      EXPECT_EQ(o.result.fault, c.fault) << o.result.detail;
      EXPECT_TRUE(o.progress_on_caller);
      EXPECT_TRUE(o.progress_in_order);
      if (c.fault == EntryFault::None) {
        EXPECT_TRUE(o.written == content) << "the bytes differ from those deflated";
        EXPECT_GE(o.progress_calls, 2u);  // now and then during the entry, not only at its end
      }
      if (c.declared_delta < 0) {
        EXPECT_LE(o.written.size(), c.size + c.declared_delta);  // never past the declared size
      }
    }
  });
}

}  // namespace
