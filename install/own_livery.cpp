/*
 * Loads the livery on the first call of any accessor and holds it in a function-local static, so
 * it is ready even for initialisers that run before main, and the references handed out stay good
 * for the rest of the run.
 */
#include "install/own_livery.h"

#include "install/livery_value_texts.h"
#include "install/profile.h"

namespace {

struct Loaded {
  LiveryValues values;
  std::vector<std::string> errors;
  std::string welcome;
};

const Loaded& Load() {
  static const Loaded loaded = [] {
    Loaded result;
    const std::optional<OwnLiveryTexts> texts = ReadOwnLiveryTexts();
    if (!texts) {
      result.errors.emplace_back(livery_value_texts::NoLivery);
      return result;
    }
    LiveryRead read = ReadLiveryValues(texts->description);
    // Half a livery is none: with any value unusable, every value stays empty.
    if (read.errors.empty()) result.values = std::move(read.values);
    // The errors are moved last because the test above needs them.
    result.errors = std::move(read.errors);
    result.welcome = texts->welcome;
    return result;
  }();
  return loaded;
}

}  // namespace

const LiveryValues& OwnLivery() { return Load().values; }
const std::vector<std::string>& OwnLiveryErrors() { return Load().errors; }
const std::string& OwnWelcomeText() { return Load().welcome; }
