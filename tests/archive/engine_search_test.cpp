/*
 * Checks which UNZDLL.DLL FindEngine picks and which folders it says it searched. Each case makes
 * the folders data, first and second, puts an engine into those it names, and passes data as the
 * data folder and the other two as fallbacks.
 */
#include "archive/engine_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

TEST(EngineSearch, TakesTheFirstFolderThatHoldsTheEngineAsAFile) {
  struct Case {
    const char* name;
    const char* data_folder;
    Strings engines_in;  // the folders that hold UNZDLL.DLL as a file
    const char* found;
    // The whole list of folders, also when the engine was in the first of them: the list does not
    // end at the find.
    Strings searched;
  } cases[] = {
      {"the data folder's before a fallback's",
       "data",
       {"data", "second"},
       "data\\UNZDLL.DLL",
       {"data", "first", "second"}},
      {"a fallback's when the data folder has none",
       "data",
       {"second"},
       "second\\UNZDLL.DLL",
       {"data", "first", "second"}},
      {"no data folder set: never looked in", "", {"data", "second"}, "second\\UNZDLL.DLL", {"first", "second"}},
      {"none anywhere", "data", {}, "", {"data", "first", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchFolder scratch;
    for (const char* folder : {"data", "first", "second"}) fs::create_directory(folder);
    // A folder under the engine's name is passed over.
    fs::create_directory("first/UNZDLL.DLL");
    // Two bytes are no library that could be loaded, so the search has to be content with a file
    // of that name.
    for (const auto& folder : c.engines_in) test_support::WriteBytes(fs::path(folder) / "UNZDLL.DLL", "MZ");
    const EngineSearch search = FindEngine(c.data_folder, {"first", "second"});
    // The folder as given, a backslash and the name, or "" when no folder has the engine.
    EXPECT_EQ(search.file, c.found);
    EXPECT_EQ(search.searched, c.searched);
  }
}

}  // namespace
