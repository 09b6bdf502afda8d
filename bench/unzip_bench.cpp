// The bench's front end to the engine: loads the native engine library at
// run time, as the archive component does, and extracts one archive into a
// folder with the install's options (replace files, no folder names).
//
//   unzip_bench ENGINE_LIBRARY ARCHIVE DEST_DIR [EXPECTED_COUNT]
//
// Exits 0 when the engine wrote EXPECTED_COUNT files (any count when it is
// not given) and reported nothing; the engine's reports go to stderr.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/unzdll.h"

namespace {

struct Tally {
  unsigned long progress = 0;
  unsigned long reports = 0;
};

// The component answers every event on the calling thread; this one counts
// them and passes on what the engine says went wrong.
int32_t UNZ_API OnEvent(UnzCallbackInfo* info, void* context) {
  auto* tally = static_cast<Tally*>(context);
  switch (info->event) {
    case UNZ_EV_PROGRESS: ++tally->progress; break;
    case UNZ_EV_COMMENT: break;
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
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "unzip_bench: %s\n", dlerror());
    return 2;
  }
  auto exec = reinterpret_cast<UnzDllExecFn>(dlsym(library, "UnzDllExec"));
  auto version = reinterpret_cast<GetUnzDllVersionFn>(dlsym(library, "GetUnzDllVersion"));
  if (!exec || !version || UNZ_ENGINE_MAJOR(version()) != UNZ_ENGINE_MAJOR(UNZ_ENGINE_VERSION)) {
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
  int32_t count = exec(&request);
  if (argc == 5 && count != std::atoi(argv[4])) {
    std::fprintf(stderr, "unzip_bench: %d files extracted, %s expected\n", count, argv[4]);
    return 1;
  }
  return tally.reports == 0 && count >= 0 ? 0 : 1;
}
