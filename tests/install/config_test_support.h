// Helpers of the configuration file tests: a scratch folder that is the
// current directory while a case runs, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "install/config_access.h"

namespace config_test {

namespace fs = std::filesystem;

// A fresh empty folder, made the current directory until the end of the scope.
class ScratchFolder {
 public:
  ScratchFolder() : previous_(fs::current_path()) {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() /
            ("orx-config-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
    fs::current_path(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path previous_;
  fs::path path_;
};

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

// A file of tests/install/fixtures/config, found from this source's own path
// (under Wine the build machine's root is drive Z:).
inline std::string Fixture(const std::string& name) {
  std::string dir = fs::path(__FILE__).parent_path().string();
#ifdef _WIN32
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
#endif
  const std::string bytes = ReadBytes(fs::path(dir) / "fixtures" / "config" / name);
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
