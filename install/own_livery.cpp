#include "install/own_livery.h"

#include "install/profile.h"

namespace {

// Shown when the program carries no livery, or one it cannot read.
constexpr char kNoLivery[] = "This installer carries no livery description.";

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
      result.errors.emplace_back(kNoLivery);
      return result;
    }
    LiveryRead read = ReadLiveryValues(texts->description);
    // Half a livery is none: with any value unusable, every value stays empty.
    if (read.errors.empty()) result.values = std::move(read.values);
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
