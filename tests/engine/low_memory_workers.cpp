// A worker thread that finds no memory fails its entry; it must not end the
// program. Nor must the calling thread, which may run a job itself while it
// waits. Every allocation made on any thread but the test's fails while the
// test says so, and on the test's too while it waits for the job; this
// program has its own global operator new for that, and so a binary of its
// own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/decode_workers.h"
#include "zip/byte_source.h"

namespace {

std::atomic<bool> workers_starve{false};
thread_local bool spared = false;  // the test's own thread allocates as ever

}  // namespace

void* operator new(std::size_t n) {
  if (workers_starve.load() && !spared) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Each form of its own: under AddressSanitizer the array form does not go
// through the one above.
void* operator new[](std::size_t n) { return ::operator new(n); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // GCC 12 takes the replacement's free for a mismatch
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Starved {
 public:
  Starved() { workers_starve = true; }
  ~Starved() { workers_starve = false; }
};

TEST(LowMemoryWorkers, AWorkerWithoutMemoryFailsItsEntry) {
  spared = true;
  const uint8_t bytes[] = {'h', 'e', 'l', 'l', 'o'};
  const zipfmt::MemorySource archive(bytes, sizeof bytes);
  zipfmt::DirectoryEntry entry;
  entry.method = 0;  // stored
  entry.compressed_size = entry.uncompressed_size = sizeof bytes;
  entry.crc32 = 0x3610A686;  // of "hello"
  zipfmt::EntryData data;
  data.length = sizeof bytes;
  data.limit = sizeof bytes;

  struct Case {
    const char* name;
    bool starved;
    zipfmt::EntryFault fault;
    const char* detail;
  } cases[] = {
      {"memory to be had", false, zipfmt::EntryFault::None, ""},
      {"none on any thread", true, zipfmt::EntryFault::Memory, "out of memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A pool of its own: a worker that decoded before keeps its buffers.
    zipfmt::DecodeWorkers workers(archive, 1);
    zipfmt::DecodeJob job;
    job.entry = &entry;
    job.data = data;
    {
      std::unique_ptr<Starved> starved(c.starved ? new Starved : nullptr);
      ASSERT_TRUE(workers.Submit(job));
      spared = !c.starved;  // the job runs on a worker, or here when none has taken it yet
      workers.Wait(job, nullptr);
      spared = true;
    }
    EXPECT_EQ(job.result.fault, c.fault);
    EXPECT_EQ(job.result.detail, c.detail);
    EXPECT_EQ(job.finished, !c.starved);
  }
}

}  // namespace
