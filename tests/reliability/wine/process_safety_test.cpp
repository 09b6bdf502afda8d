// The program's own library search, narrowed at its start: a library asked
// for by name is never taken from the current directory, from PATH or from
// beside the program. Its own test program, since the narrowing holds for
// the rest of the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/build_path.h"
#include "ui/process_safety.h"

namespace fs = std::filesystem;

namespace {

constexpr char kName[] = "orxplant.dll";

fs::path ProgramFolder() {
  char buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return fs::path(std::string(buffer, n)).parent_path();
}

class PlantedLibrary : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orx-plant-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(root_ / "cwd");
    fs::create_directories(root_ / "on-path");
    previous_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    marker_ = root_ / "loaded";
    SetEnvironmentVariableA("ORX_PLANTED_MARKER", marker_.string().c_str());
    const std::string path = (root_ / "on-path").string() + ";" + std::getenv("PATH");
    SetEnvironmentVariableA("PATH", path.c_str());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(root_, ignored);
    fs::remove(ProgramFolder() / kName, ignored);
  }
  // Plants the library in one folder only and asks for it by name; true
  // when it was loaded (its marker appeared).
  bool LoadsFrom(const fs::path& folder) {
    std::error_code ignored;
    for (const fs::path& f : {root_ / "cwd", root_ / "on-path", ProgramFolder()}) fs::remove(f / kName, ignored);
    fs::remove(marker_, ignored);
    fs::copy_file(BuildPath(ORX_PLANTED_LIBRARY), folder / kName);
    HMODULE module = LoadLibraryA(kName);
    if (module) FreeLibrary(module);
    return module != nullptr || fs::exists(marker_);
  }

  fs::path root_, previous_, marker_;
};

TEST_F(PlantedLibrary, IsNeverLoadedByNameOnceTheSearchIsNarrowed) {
  // Without the narrowing each of these places is searched.
  ASSERT_TRUE(LoadsFrom(root_ / "cwd"));
  ASSERT_TRUE(LoadsFrom(root_ / "on-path"));
  ASSERT_TRUE(LoadsFrom(ProgramFolder()));

  RestrictLibrarySearch();
  const struct {
    const char* where;
    fs::path folder;
  } cases[] = {
      {"current directory", root_ / "cwd"}, {"PATH", root_ / "on-path"}, {"beside the program", ProgramFolder()}};
  for (const auto& c : cases) EXPECT_FALSE(LoadsFrom(c.folder)) << c.where;
  // The system's own libraries still load by name.
  HMODULE system = LoadLibraryA("version.dll");
  EXPECT_NE(system, nullptr);
  if (system) FreeLibrary(system);
}

}  // namespace
