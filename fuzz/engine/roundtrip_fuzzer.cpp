// Round trip: the input chooses data, sizes, deflate's settings and flush
// points and the number of entries; the archive is written with zlib's own
// deflate, extracted by the engine, and every name and byte must come back.
// Sizes fall often beside the ends of the engine's buffers, where an inflate
// loop that stops too early loses the tail of a stream.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/unzdll.h"
#include "testkit/data_kinds.h"
#include "testkit/request.h"
#include "testkit/zip_writer.h"
#include "zip/byte_source.h"

namespace fs = std::filesystem;
using reference::Bytes;

namespace {

// The input read front to back, so that a seed is easy to write by hand:
// every choice takes the next one, two or four bytes, and 0 once it ends.
class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Range(uint64_t lo, uint64_t hi) {
    uint64_t span = hi - lo + 1, value = 0;
    int bytes = span <= 0x100 ? 1 : span <= 0x10000 ? 2 : 4;
    for (int i = 0; i < bytes; ++i) value = value << 8 | (at_ < size_ ? data_[at_++] : 0);
    return lo + value % span;
  }
  bool Bool() { return Range(0, 1) != 0; }
  template <typename T, size_t N>
  T Pick(const T (&values)[N]) {
    return values[Range(0, N - 1)];
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr size_t kMaxTotal = 6u << 20;
// The window, the engine's chunk and the larger steps around them.
constexpr size_t kLandmarks[] = {32u << 10, 64u << 10, 128u << 10, 256u << 10, 1u << 20, 2u << 20, 4u << 20};
constexpr int kFlushKinds[] = {1, 2, 3, 5};  // Z_PARTIAL_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_BLOCK
constexpr size_t kSteps[] = {1u << 16, 1u << 20, 4096, 1000};

// Mostly beside a landmark: up to 600 bytes below or above it.
size_t PickSize(Choices& in) {
  switch (in.Range(0, 3)) {
    case 0:
      return in.Range(0, 4096);
    case 1:
      return in.Range(0, 4u << 20);
    default:
      return in.Pick(kLandmarks) - 600 + in.Range(0, 1200);
  }
}

struct Seen {
  std::vector<std::string> problems;  // every event but progress
  std::map<uint32_t, uint64_t> last_progress;
};

int32_t UNZ_API Record(UnzCallbackInfo* info, void* context) {
  auto* seen = static_cast<Seen*>(context);
  if (info->event == UNZ_EV_PROGRESS) {
    seen->last_progress[info->entry_index] = info->bytes_done;
  } else {
    seen->problems.push_back("event " + std::to_string(info->event) + ": " +
                             (info->text         ? info->text
                              : info->entry_name ? info->entry_name
                                                 : ""));
  }
  return UNZ_CONTINUE;
}

struct ScratchRoot {
  fs::path path = fs::temp_directory_path() / ("orx-roundtrip-fuzz-" + std::to_string(getpid()));
  ~ScratchRoot() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

[[noreturn]] void Fail(const std::vector<reference::EntrySpec>& entries, const std::string& what) {
  std::fprintf(stderr, "round trip failed: %s\n", what.c_str());
  for (const reference::EntrySpec& e : entries)
    std::fprintf(stderr, "  %s: %zu bytes, %s level %d strategy %d mem %d window %d, %zu flushes of kind %d%s\n",
                 e.name.c_str(), e.data.size(), e.deflated ? "deflated" : "stored", e.shape.level, e.shape.strategy,
                 e.shape.mem_level, e.shape.window_bits, e.shape.flush_points.size(), e.shape.flush_kind,
                 e.descriptor ? ", data descriptor" : "");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchRoot root;
  Choices in(data, size);
  std::vector<reference::EntrySpec> entries;
  size_t total = 0;
  int count = static_cast<int>(in.Range(1, 6));
  for (int i = 0; i < count; ++i) {
    reference::EntrySpec e;
    auto kind = static_cast<reference::DataKind>(in.Range(0, reference::kDataKinds - 1));
    size_t n = std::min(PickSize(in), kMaxTotal - total);
    total += n;
    e.name = "e" + std::to_string(i) + "-" + reference::KindName(kind) + ".bin";
    e.data = reference::MakeData(kind, n, in.Range(0, 0xffffffff));
    // A zero byte picks what an ordinary writer does: deflate at level 9.
    e.deflated = in.Range(0, 7) != 7;
    e.descriptor = in.Bool();
    e.shape.level = static_cast<int>((9 + in.Range(0, 9)) % 10);
    e.shape.strategy = static_cast<int>(in.Range(0, 4));
    e.shape.mem_level = static_cast<int>(9 - in.Range(0, 8));
    e.shape.window_bits = static_cast<int>(15 - in.Range(0, 6));
    e.shape.flush_kind = in.Pick(kFlushKinds);
    for (auto f = in.Range(0, 3); f > 0; --f) e.shape.flush_points.push_back(in.Range(0, n));
    e.shape.in_step = in.Pick(kSteps);
    e.shape.out_step = in.Pick(kSteps);
    entries.push_back(std::move(e));
  }
  Bytes zip = reference::WriteZip(entries);

  fs::path base = root.path / "out";
  fs::remove_all(root.path);
  fs::create_directories(base);
  std::string base_text = base.string();
  Seen seen;
  UnzRequest request = reference::ExtractionRequest("round trip", base_text, &Record, &seen);
  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
  int32_t written = zipfmt::Extract(request, source);

  if (!seen.problems.empty()) Fail(entries, seen.problems.front());
  if (written != count) Fail(entries, std::to_string(written) + " files written");
  size_t files = 0;
  for (const auto& item : fs::directory_iterator(base)) {
    (void)item;
    ++files;
  }
  if (files != entries.size()) Fail(entries, std::to_string(files) + " files in the folder");
  for (size_t i = 0; i < entries.size(); ++i) {
    std::ifstream file(base / entries[i].name, std::ios::binary);
    Bytes got((std::istreambuf_iterator<char>(file)), {});
    if (got != entries[i].data) Fail(entries, entries[i].name + " differs: " + std::to_string(got.size()) + " bytes");
    if (seen.last_progress[static_cast<uint32_t>(i)] != entries[i].data.size())
      Fail(entries, entries[i].name + ": the last progress is not its size");
  }
  return 0;
}
