/*
 * Moves file contents and paths between the tests and the disk, and finds the places in a ZIP's
 * bytes that tests overwrite. File and signature lookups throw std::runtime_error on failure, so a
 * test stops there instead of going on with empty bytes or a bad offset. The offset helpers build
 * on one another: a signature search finds the header, and the header's own lengths lead to the
 * data.
 */
#include "tests/engine/engine_fixture.h"

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// The char8_t string makes the path constructor read the bytes as UTF-8; a plain char string would
// be taken in the platform's narrow encoding.
fs::path FromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8(const fs::path& path) {
  std::u8string s = path.generic_u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Utf8(path));
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Utf8(path));
}

Bytes Fixture(const std::string& name) { return ReadAll(fs::path(ORX_ENGINE_FIXTURES) / name); }

fs::path Scratch(const std::string& name) {
  fs::path dir = fs::path("engine-scratch") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::map<std::string, Bytes> Tree(const fs::path& root) {
  std::map<std::string, Bytes> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    std::string rel = Utf8(fs::relative(item.path(), root));
    if (item.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = ReadAll(item.path());
  }
  return tree;
}

namespace {

// Stepping at by one after a match lets the next search find the following one. The search goes by
// bytes alone, so n counts headers only as long as no entry's data contains the signature.
size_t Find(const Bytes& zip, const char* signature, int n) {
  size_t at = 0;
  for (int i = 0;; ++i, ++at) {
    at = zip.find(signature, at, 4);
    if (at == Bytes::npos) throw std::runtime_error("signature not found");
    if (i == n) return at;
  }
}

uint16_t Get16(const Bytes& zip, size_t at) {
  // Without the uint8_t casts a signed char such as 0xff would widen to -1 and set all the upper
  // bits.
  return static_cast<uint16_t>(static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1]) << 8);
}

}  // namespace

size_t CentralHeader(const Bytes& zip, int n) { return Find(zip, "PK\x01\x02", n); }
size_t LocalHeader(const Bytes& zip, int n) { return Find(zip, "PK\x03\x04", n); }
size_t EntryData(const Bytes& zip, int n) {
  size_t at = LocalHeader(zip, n);
  // The local header has 30 fixed bytes, then the name and the extra field, whose lengths stand at
  // 26 and 28: a 10-byte name and no extra put the data 40 bytes on.
  return at + 30 + Get16(zip, at + 26) + Get16(zip, at + 28);
}

uint32_t Get32(const Bytes& zip, size_t at) { return Get16(zip, at) | static_cast<uint32_t>(Get16(zip, at + 2)) << 16; }

void Put32(Bytes& zip, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(value >> (8 * i));
}
