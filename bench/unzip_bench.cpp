// The bench's front end to the engine: loads the engine library at run time
// (natively, or UNZDLL.DLL under Wine), as the archive component does, and extracts one archive into a
// folder with the install's options (replace files, no folder names).
//
//   unzip_bench ENGINE_LIBRARY ARCHIVE DEST_DIR [EXPECTED_COUNT]
//
// Exits 0 when the engine wrote EXPECTED_COUNT files (any count when it is
// not given), reported nothing, and called back on the calling thread only,
// its progress in the caller's order: entry after entry, each from 0 up to
// its size. The engine's reports go to stderr; stdout gets one line of JSON
// with the seconds the request itself took, so that a process start (Wine's
// above all) can be told apart from the extraction.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "archive/engine_library.h"
#include "engine/unzdll.h"

namespace {

struct Tally {
  unsigned long progress = 0;
  unsigned long reports = 0;
  unsigned long out_of_order = 0;
  unsigned long other_thread = 0;
  std::thread::id caller = std::this_thread::get_id();
  int64_t entry = -1;    // the entry whose progress came last
  uint64_t done = 0;     // its bytes so far
  bool finished = true;  // it reached its size (the start counts as finished)
  uint32_t finished_entries = 0;

  void Progress(const UnzCallbackInfo& info) {
    ++progress;
    bool next_entry = info.entry_index != entry;
    bool in_order = next_entry ? (finished && static_cast<int64_t>(info.entry_index) > entry && info.bytes_done == 0)
                               : info.bytes_done >= done && info.bytes_done <= info.bytes_total;
    if (!in_order) {
      ++out_of_order;
      std::fprintf(stderr, "unzip_bench: progress out of order: entry %u at %llu after entry %lld at %llu\n",
                   info.entry_index, static_cast<unsigned long long>(info.bytes_done), static_cast<long long>(entry),
                   static_cast<unsigned long long>(done));
    }
    bool was_finished = !next_entry && finished;
    entry = info.entry_index;
    done = info.bytes_done;
    // An entry's first report is 0, its last one its size: an empty entry
    // sends 0 twice.
    finished = !next_entry && info.bytes_done == info.bytes_total;
    if (finished && !was_finished) ++finished_entries;
  }
};

// The component answers every event on the calling thread; this one counts
// them and passes on what the engine says went wrong.
int32_t UNZ_API OnEvent(UnzCallbackInfo* info, void* context) {
  auto* tally = static_cast<Tally*>(context);
  if (std::this_thread::get_id() != tally->caller) ++tally->other_thread;
  switch (info->event) {
    case UNZ_EV_PROGRESS:
      tally->Progress(*info);
      break;
    case UNZ_EV_COMMENT:
      break;
    default:
      ++tally->reports;
      std::fprintf(stderr, "unzip_bench: event %d code %d: %s\n", info->event, info->code,
                   info->text ? info->text : (info->entry_name ? info->entry_name : ""));
  }
  return UNZ_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: unzip_bench ENGINE_LIBRARY ARCHIVE DEST_DIR [EXPECTED_COUNT]\n");
    return 2;
  }
  std::string error;
  const std::unique_ptr<EngineLibrary> library = EngineLibrary::Load(argv[1], &error);
  if (!library) {
    std::fprintf(stderr, "unzip_bench: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  const UnzDllExecFn exec = library->Exec();
  const GetUnzDllVersionFn version = library->Version();
  if (!library->SpeaksOurInterface() || !exec || !version ||
      UNZ_ENGINE_MAJOR(version()) != UNZ_ENGINE_MAJOR(UNZ_ENGINE_VERSION)) {
    std::fprintf(stderr, "unzip_bench: %s is not an engine of version %d\n", argv[1], UNZ_ENGINE_VERSION);
    return 2;
  }
  const char* every_file[] = {"*.*"};
  Tally tally;
  UnzRequest request = {};
  request.size = sizeof request;
  request.version = UNZ_REQUEST_VERSION;
  request.archive_path = argv[2];
  request.fspecs = every_file;
  request.fspec_count = 1;
  request.options = UNZ_OPT_OVERWRITE;
  request.callback = OnEvent;
  request.context = &tally;
  request.base_dir = argv[3];
  auto start = std::chrono::steady_clock::now();
  int32_t count = exec(&request);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("{\"extract_s\": %.6f}\n", seconds);
  if (argc == 5 && count != std::atoi(argv[4])) {
    std::fprintf(stderr, "unzip_bench: %d files extracted, %s expected\n", count, argv[4]);
    return 1;
  }
  if (tally.finished_entries != static_cast<uint32_t>(count)) {
    std::fprintf(stderr, "unzip_bench: %u entries reported complete, %d extracted\n", tally.finished_entries, count);
    return 1;
  }
  if (tally.other_thread) {
    std::fprintf(stderr, "unzip_bench: %lu callbacks on another thread than the caller's\n", tally.other_thread);
    return 1;
  }
  return tally.reports == 0 && tally.out_of_order == 0 && count >= 0 ? 0 : 1;
}
