/*
 * Loads the engine on the first call and returns that same result, failed or not, on every later
 * one.
 */
#include "tests/engine/engine_library.h"

const LoadedEngine& Engine() {
  static const LoadedEngine engine = [] {
    LoadedEngine loaded;
    loaded.library = EngineLibrary::Load(ORX_UNZDLL_PATH, &loaded.error);
    if (loaded.library) {
      loaded.exec = loaded.library->Exec();
      loaded.version = loaded.library->Version();
    }
    return loaded;
  }();
  return engine;
}
