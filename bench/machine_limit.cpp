// What one core of this machine allows for an archive, as a floor under
// every extractor's time: raw inflate plus CRC-32 of each entry from memory
// into memory, with zlib and with libdeflate (the fastest known decoder,
// one-shot with the known size), and the plain write of the same bytes into
// new files, each created straight under its name.
//
//   machine_limit ARCHIVE DEST_DIR [THREADS [nameless]]
//
// Prints one line of JSON: seconds for reading the archive into memory, for
// the decode on one core with zlib and with libdeflate, for libdeflate's
// decode with the entries spread over THREADS threads (default: none), and for the
// write; and the bytes decoded. Read plus decode on one core is a decoder's
// floor: a process that only reads and inflates in memory; read plus
// libdeflate's decode plus the write is the direct-create floor.
//
// With "nameless" the write is instead the one that keeps an extractor's
// promises for a new file (no file under its name until it is whole, a
// damaged one never named): each file created nameless (O_TMPFILE), written,
// its time set, linked under its name and closed, the system calls an
// extractor cannot do without; "write_s" is then that write's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/entry_reader.h"
#include "zip/archive_file.h"
#include "zip/byte_source.h"
#include "zip/zip_directory.h"
#include "zip/zip_format.h"

namespace {

struct Entry {
  std::string name;
  const uint8_t* data = nullptr;
  size_t compressed = 0;
  std::vector<uint8_t> out;
  uint32_t crc = 0;
  bool deflated = false;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "machine_limit: %s\n", what.c_str());
  std::exit(1);
}

// zlib in one call per entry, the output buffer sized in advance: nothing
// that an extractor must do beyond decoding and checking.
void Decode(Entry& e) {
  if (e.deflated) {
    z_stream z = {};
    if (inflateInit2(&z, -15) != Z_OK) Die("inflateInit2");
    z.next_in = const_cast<Bytef*>(e.data);
    z.avail_in = static_cast<uInt>(e.compressed);
    z.next_out = e.out.data();
    z.avail_out = static_cast<uInt>(e.out.size());
    int ret = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (ret != Z_STREAM_END || z.avail_out != 0) Die("inflate failed for " + e.name);
  } else {
    std::copy(e.data, e.data + e.compressed, e.out.data());
  }
  uint32_t crc = static_cast<uint32_t>(crc32_z(0, e.out.data(), e.out.size()));
  if (crc != e.crc) Die("CRC mismatch for " + e.name);
}

void DecodeLibdeflate(libdeflate_decompressor* d, Entry& e) {
  if (e.deflated) {
    if (libdeflate_deflate_decompress(d, e.data, e.compressed, e.out.data(), e.out.size(), nullptr) !=
        LIBDEFLATE_SUCCESS)
      Die("libdeflate failed for " + e.name);
  } else {
    std::copy(e.data, e.data + e.compressed, e.out.data());
  }
  if (libdeflate_crc32(0, e.out.data(), e.out.size()) != e.crc) Die("CRC mismatch for " + e.name);
}

void WriteAll(int fd, const std::string& path, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Die("cannot write " + path);
    done += static_cast<size_t>(n);
  }
}

// Both writes name the file in the folder held open (at), as the engine
// does: a whole path walked for each file cost the plain write 2 % more.
void WriteFile(int at, const std::string& name, const std::vector<uint8_t>& bytes) {
  int fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Die("cannot create " + name);
  WriteAll(fd, name, bytes);
  if (close(fd) != 0) Die("cannot close " + name);
}

// As the engine writes a new file where the kernel links from a descriptor
// (Linux 6.10 on).
void WriteNameless(int at, const std::string& name, const std::vector<uint8_t>& bytes) {
  int fd = openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) Die("cannot create a nameless file for " + name);
  WriteAll(fd, name, bytes);
  const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  if (futimens(fd, times) != 0) Die("cannot set the time of " + name);
  if (linkat(fd, "", at, name.c_str(), AT_EMPTY_PATH) != 0) Die("cannot link " + name);
  if (close(fd) != 0) Die("cannot close " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5 || (argc == 5 && std::string(argv[4]) != "nameless"))
    Die("usage: machine_limit ARCHIVE DEST_DIR [THREADS [nameless]]");
  unsigned threads = argc >= 4 ? static_cast<unsigned>(std::atoi(argv[3])) : 0;
  const bool nameless = argc == 5;
  auto start = std::chrono::steady_clock::now();
  auto input = zipfmt::InputFile::Open(argv[1]);
  if (!input) Die(std::string("cannot open ") + argv[1]);
  std::vector<uint8_t> archive(static_cast<size_t>(input->Size()));
  if (!input->ReadAt(0, archive.data(), archive.size())) Die("cannot read the archive");
  double read = Seconds(start);
  zipfmt::MemorySource source(archive.data(), archive.size());
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  if (dir.error != zipfmt::DirectoryError::None) Die("cannot read the directory: " + dir.error_detail);

  std::vector<Entry> entries;
  uint64_t total = 0;
  for (const zipfmt::DirectoryEntry& d : dir.entries) {
    if (d.is_directory) continue;
    zipfmt::EntryData where;
    std::string problem = zipfmt::LocateEntryData(source, dir, d, where);
    if (!problem.empty()) Die(std::string(d.name) + ": " + problem);
    Entry e;
    e.name = std::string(d.name);
    e.data = archive.data() + where.offset;
    e.compressed = static_cast<size_t>(where.length);
    e.out.resize(static_cast<size_t>(d.uncompressed_size));
    e.crc = d.crc32;
    e.deflated = d.method == zipfmt::kMethodDeflated;
    total += d.uncompressed_size;
    entries.push_back(std::move(e));
  }

  start = std::chrono::steady_clock::now();
  for (Entry& e : entries) Decode(e);
  double decode = Seconds(start);

  libdeflate_decompressor* fastest = libdeflate_alloc_decompressor();
  if (!fastest) Die("libdeflate_alloc_decompressor");
  start = std::chrono::steady_clock::now();
  for (Entry& e : entries) DecodeLibdeflate(fastest, e);
  double libdeflate = Seconds(start);
  libdeflate_free_decompressor(fastest);

  double parallel = 0;
  if (threads > 0) {
    start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        libdeflate_decompressor* mine = libdeflate_alloc_decompressor();
        if (!mine) Die("libdeflate_alloc_decompressor");
        for (size_t i; (i = next.fetch_add(1)) < entries.size();) DecodeLibdeflate(mine, entries[i]);
        libdeflate_free_decompressor(mine);
      });
    for (std::thread& t : pool) t.join();
    parallel = Seconds(start);
  }

  const int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) Die(std::string("cannot open ") + argv[2]);
  start = std::chrono::steady_clock::now();
  for (const Entry& e : entries)
    if (nameless)
      WriteNameless(folder, e.name, e.out);
    else
      WriteFile(folder, e.name, e.out);
  double write = Seconds(start);
  close(folder);

  std::printf(
      "{\"read_s\": %.6f, \"decode_s\": %.6f, \"libdeflate_s\": %.6f, \"decode_parallel_s\": %.6f, "
      "\"threads\": %u, \"write_s\": %.6f, \"nameless\": %s, \"bytes\": %llu}\n",
      read, decode, libdeflate, parallel, threads, write, nameless ? "true" : "false",
      static_cast<unsigned long long>(total));
  return 0;
}
