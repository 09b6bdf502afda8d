// Extraction of any bytes into a scratch folder: no crash, no hang, no
// file left outside the folder or half-written, whatever the archive; and
// every file written holds what an entry of that name declares: its size
// and its CRC.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/extraction.h"
#include "zip/name_rules.h"
#include "engine/unzdll.h"
#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace fs = std::filesystem;

namespace {

// Answers every question: the fixtures' password on the first ask, a wrong
// one on the second, none after; overwriting on every other question.
int32_t UNZ_API Answer(UnzCallbackInfo* info, void* context) {
  auto* asked = static_cast<uint32_t*>(context);
  if (info->event == UNZ_EV_PASSWORD && info->attempt <= 2) {
    std::strncpy(info->password, info->attempt == 1 ? "swordfish" : "wrong", info->password_capacity - 1);
    info->answer = UNZ_ANSWER_YES;
  } else if (info->event == UNZ_EV_OVERWRITE) {
    info->answer = (++*asked % 2) ? UNZ_ANSWER_YES : UNZ_ANSWER_NO;
  }
  return UNZ_CONTINUE;
}

// One scratch folder per process, removed when the process ends.
struct ScratchRoot {
  fs::path path = fs::temp_directory_path() / ("orx-extraction-fuzz-" + std::to_string(getpid()));
  ~ScratchRoot() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Root() {
  static const ScratchRoot root;
  return root.path;
}

// A temporary file outlived its entry, unless an entry has that very name.
void CheckNoDebris(const fs::path& base, const zipfmt::Directory& dir) {
  std::set<std::string> names;
  std::vector<std::string_view> split;
  for (const zipfmt::DirectoryEntry& e : dir.entries) {
    zipfmt::SplitEntryName(e.name, split);
    for (std::string_view part : split) names.insert(std::string(part));
  }
  for (const auto& item : fs::recursive_directory_iterator(base)) {
    std::string name = item.path().filename().string();
    if (name.rfind(UNZ_TEMP_PREFIX, 0) == 0 && !names.count(name)) std::abort();
  }
}

// The file's size and CRC are those of an entry that lands on its path:
// by its bare name, or with folder names by its whole name.
void CheckDeclared(const fs::path& base, const zipfmt::Directory& dir, bool dir_names) {
  for (const auto& item : fs::recursive_directory_iterator(base)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    std::string relative = fs::relative(item.path(), base).generic_string();
    bool declared = false;
    std::vector<std::string_view> split;
    for (const zipfmt::DirectoryEntry& e : dir.entries) {
      std::vector<std::string> parts;
      zipfmt::SplitEntryName(e.name, split);
      for (std::string_view part : split)
        if (!part.empty() && part != ".") parts.push_back(std::string(part));
      std::string target = parts.empty() ? std::string() : parts.back();
      if (dir_names) {
        target.clear();
        for (const std::string& part : parts) target += (target.empty() ? "" : "/") + part;
      }
      declared = declared || (target == relative && e.uncompressed_size == bytes.size() && e.crc32 == crc);
    }
    if (!declared) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two levels below the root, so that names climbing out by one or by
  // several levels both land where the check below sees them.
  fs::path base = Root() / "up" / "base";
  fs::remove_all(Root());
  fs::create_directories(base);
  std::string base_text = base.string();

  UnzRequest request = {};
  request.size = sizeof request;
  request.version = UNZ_REQUEST_VERSION;
  request.archive_path = "fuzz input";
  // The input's length picks the options, so mutations try them all.
  static const uint32_t kOptions[] = {UNZ_OPT_OVERWRITE, UNZ_OPT_DIR_NAMES | UNZ_OPT_OVERWRITE, 0, UNZ_OPT_DIR_NAMES};
  request.options = kOptions[size % 4];
  uint32_t asked = 0;
  request.callback = &Answer;
  request.context = &asked;
  request.base_dir = base_text.c_str();

  zipfmt::MemorySource source(data, size);
  int32_t written = zipfmt::Extract(request, source);
  if (written < 0) std::abort();
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  CheckNoDebris(base, dir);
  CheckDeclared(base, dir, (request.options & UNZ_OPT_DIR_NAMES) != 0);
  // Only the base folder may have been written to: above it stand just the
  // folders that lead to it.
  for (const auto& item : fs::recursive_directory_iterator(Root())) {
    const fs::path& p = item.path();
    if (p == Root() / "up" || p == base) continue;
    if (std::mismatch(base.begin(), base.end(), p.begin(), p.end()).first != base.end()) std::abort();
  }
  return 0;
}
