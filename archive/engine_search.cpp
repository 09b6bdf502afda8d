/*
 * Lists the data folder and the fallbacks in order, then takes the first that holds the engine as
 * a file; with no match, the list still serves the caller's report.
 */
#include "archive/engine_search.h"

#include "archive/archive_platform.h"

EngineSearch FindEngine(const std::string& data_folder, const std::vector<std::string>& fallbacks) {
  EngineSearch search;
  if (!data_folder.empty()) search.searched.push_back(data_folder);
  search.searched.insert(search.searched.end(), fallbacks.begin(), fallbacks.end());
  for (const auto& folder : search.searched) {
    const std::string file = folder + "\\" + kEngineFile;
    if (archive_platform::IsFile(file)) {
      search.file = file;
      break;
    }
  }
  return search;
}
