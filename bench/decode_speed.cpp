// The deflate decoders alone, on one thread, on the same streams: every
// deflated entry of an archive decoded from memory into memory, its size
// known in advance, no CRC. zlib's inflate (one z_stream, reset per entry,
// one call each), libdeflate's one-shot decompress (one decompressor for
// all entries) and the engine's decoder as the engine uses it (reset per
// entry, one call on the whole stream into a buffer sized to the entry plus
// its fast loop's room). Rounds alternate the decoders, shifting their
// order; each decoder's output is held against zlib's.
//
//   decode_speed ARCHIVE [ROUNDS] [DECODERS]    DECODERS: e.g. ours,libdeflate
//
// Prints one line of JSON: per decoder the best and the median seconds of a
// round, of the wall clock and of the thread's own CPU time (which a busy
// machine disturbs less; the wall clock again on Windows), and the entries,
// compressed and decoded bytes.
#include <time.h>
#include <zlib.h>
#ifdef ORX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "deflate/deflate_decoder.h"
#include "engine/entry_reader.h"
#include "zip/archive_file.h"
#include "zip/byte_source.h"
#include "zip/zip_directory.h"
#include "zip/zip_format.h"

namespace {

struct Stream {
  const uint8_t* data;
  size_t size;
  size_t expected;
  size_t out_at;  // this entry's place in the shared output buffer
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "decode_speed: %s\n", what.c_str());
  std::exit(1);
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double CpuNow() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec t;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
#endif
  return Now();
}

struct Figures {
  std::vector<double> rounds;
  void Sort() { std::sort(rounds.begin(), rounds.end()); }
  double best() const { return rounds.empty() ? 0 : rounds.front(); }
  double median() const { return rounds.empty() ? 0 : rounds[rounds.size() / 2]; }
};

struct Decoder {
  std::string name;
  std::function<void(const Stream&, uint8_t*)> decode;  // aborts on any failure
  Figures wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) Die("usage: decode_speed ARCHIVE [ROUNDS] [DECODERS]");
  const int rounds = argc >= 3 ? std::atoi(argv[2]) : 5;
  // Appended, not concatenated: GCC 12 warns of an overlapping copy in "," + string.
  const std::string only = argc == 4 ? std::string(",").append(argv[3]).append(",") : "";
  auto input = zipfmt::InputFile::Open(argv[1]);
  if (!input) Die(std::string("cannot open ") + argv[1]);
  std::vector<uint8_t> archive(static_cast<size_t>(input->Size()));
  if (!input->ReadAt(0, archive.data(), archive.size())) Die("cannot read the archive");
  zipfmt::MemorySource source(archive.data(), archive.size());
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  if (dir.error != zipfmt::DirectoryError::None) Die("cannot read the directory: " + dir.error_detail);

  // Every entry's output lies in one buffer, each with the engine's room
  // behind it, so that no decoder pays for allocations.
  const size_t room = 1 + flate::DeflateDecoder::kFastOutput;
  std::vector<Stream> streams;
  size_t compressed = 0, decoded = 0, total = 0;
  for (const zipfmt::DirectoryEntry& d : dir.entries) {
    if (d.is_directory || d.method != zipfmt::kMethodDeflated) continue;
    zipfmt::EntryData where;
    std::string problem = zipfmt::LocateEntryData(source, dir, d, where);
    if (!problem.empty()) Die(std::string(d.name) + ": " + problem);
    Stream s{archive.data() + where.offset, static_cast<size_t>(where.length), static_cast<size_t>(d.uncompressed_size),
             total};
    streams.push_back(s);
    compressed += s.size;
    decoded += s.expected;
    total += s.expected + room;
  }
  if (streams.empty()) Die("no deflated entry");
  std::unique_ptr<uint8_t[]> out(new uint8_t[total]);
  std::unique_ptr<uint8_t[]> reference(new uint8_t[total]);

  z_stream z = {};
  if (inflateInit2(&z, -15) != Z_OK) Die("inflateInit2");
  auto zlib = [&](const Stream& s, uint8_t* to) {
    if (inflateReset(&z) != Z_OK) Die("inflateReset");
    z.next_in = const_cast<Bytef*>(s.data);
    z.avail_in = static_cast<uInt>(s.size);
    z.next_out = to;
    z.avail_out = static_cast<uInt>(s.expected);
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_out != 0) Die("zlib failed");
  };
  for (const Stream& s : streams) zlib(s, reference.get() + s.out_at);

  std::vector<Decoder> decoders;
  decoders.push_back({"zlib", zlib, {}, {}});
#ifdef ORX_HAVE_LIBDEFLATE
  libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
  if (!ld) Die("libdeflate_alloc_decompressor");
  decoders.push_back({"libdeflate",
                      [&](const Stream& s, uint8_t* to) {
                        if (libdeflate_deflate_decompress(ld, s.data, s.size, to, s.expected, nullptr) !=
                            LIBDEFLATE_SUCCESS)
                          Die("libdeflate failed");
                      },
                      {},
                      {}});
#endif
  // As the engine keeps one for a thread's entries: reset for each.
  auto ours_decoder = std::make_unique<flate::DeflateDecoder>();
  decoders.push_back({"ours",
                      [&](const Stream& s, uint8_t* to) {
                        ours_decoder->Reset();
                        size_t used = 0, at = 0;
                        auto status = ours_decoder->Decode(s.data, s.size, used, to, s.expected + room, at);
                        if (status != flate::DeflateDecoder::Status::End || at != s.expected) Die("ours failed");
                      },
                      {},
                      {}});
  if (!only.empty())
    decoders.erase(std::remove_if(decoders.begin(), decoders.end(),
                                  [&](const Decoder& d) { return only.find("," + d.name + ",") == std::string::npos; }),
                   decoders.end());

  for (int round = 0; round <= rounds; ++round) {  // round 0 warms up and checks
    for (size_t k = 0; k < decoders.size(); ++k) {
      Decoder& d = decoders[(k + static_cast<size_t>(round)) % decoders.size()];
      if (round == 0) std::memset(out.get(), 0, total);
      double start = Now(), cpu_start = CpuNow();
      for (const Stream& s : streams) d.decode(s, out.get() + s.out_at);
      double took = Now() - start, cpu_took = CpuNow() - cpu_start;
      if (round == 0) {
        for (const Stream& s : streams)
          if (std::memcmp(out.get() + s.out_at, reference.get() + s.out_at, s.expected) != 0)
            Die(d.name + " decoded other bytes than zlib");
      } else {
        d.wall.rounds.push_back(took);
        d.cpu.rounds.push_back(cpu_took);
      }
    }
  }

  std::printf("{\"entries\": %zu, \"compressed\": %zu, \"bytes\": %zu, \"rounds\": %d", streams.size(), compressed,
              decoded, rounds);
  for (Decoder& d : decoders) {
    d.wall.Sort();
    d.cpu.Sort();
    std::printf(", \"%s\": {\"best_s\": %.6f, \"median_s\": %.6f, \"cpu_best_s\": %.6f, \"cpu_median_s\": %.6f}",
                d.name.c_str(), d.wall.best(), d.wall.median(), d.cpu.best(), d.cpu.median());
  }
  std::printf("}\n");
  inflateEnd(&z);
#ifdef ORX_HAVE_LIBDEFLATE
  libdeflate_free_decompressor(ld);
#endif
  return 0;
}
