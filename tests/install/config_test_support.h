// Helpers of the configuration file tests: the fixtures and the backends,
// beside the shared scratch folder and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "install/config_access.h"
#ifdef _WIN32
#include "install/config_access_win.h"
#endif
#include "tests/support/build_path.h"
#include "tests/support/scratch_folder.h"

namespace config_test {

namespace fs = std::filesystem;

using test_support::ReadBytes;
using test_support::ScratchFolder;
using test_support::WriteBytes;

// A file of tests/install/fixtures/config, found from this source's own path.
inline std::string Fixture(const std::string& name) {
  const fs::path dir = BuildPath(fs::path(__FILE__).parent_path().string());
  const std::string bytes = ReadBytes(dir / "fixtures" / "config" / name);
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

struct Backend {
  const char* name;
  IniFileFactory open;
};

// Every backend this build has: the profile functions only on Windows.
inline std::vector<Backend> Backends() {
  std::vector<Backend> all{{"portable", OpenPortableIniFile}};
#ifdef _WIN32
  all.push_back({"profile functions", OpenProfileIniFile});
#endif
  return all;
}

}  // namespace config_test
