// A fresh folder for one test that is the current directory while it lives,
// as the aircraft's main folder is for the installer; with helpers to lay
// out the data folder and to look at the files left behind.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#ifdef _WIN32
#include <process.h>
#define ORX_TEST_PID _getpid()
#else
#include <unistd.h>
#define ORX_TEST_PID getpid()
#endif

namespace fs = std::filesystem;

// A path the build wrote down in POSIX form, as this program sees it: under
// Wine the POSIX root is drive Z:.
inline fs::path BuildPath(const std::string& posix_path) {
#ifdef _WIN32
  return fs::path("Z:" + posix_path).make_preferred();
#else
  return fs::path(posix_path);
#endif
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class AircraftFolder {
 public:
  AircraftFolder() {
    static std::atomic<int> serial{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("orx-" + std::string(test ? test->name() : "test") + "-" + std::to_string(ORX_TEST_PID) + "-" +
             std::to_string(serial++));
    fs::remove_all(root_);
    fs::create_directories(root_);
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  ~AircraftFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(root_, ec);
  }
  AircraftFolder(const AircraftFolder&) = delete;
  AircraftFolder& operator=(const AircraftFolder&) = delete;

  const fs::path& Root() const { return root_; }
  // A name as the installer writes it (".\\texture.1") or with slashes.
  fs::path operator/(std::string relative) const {
    for (char& ch : relative)
      if (ch == '\\') ch = '/';
    return (root_ / relative).lexically_normal();
  }

  // The data folder as the user receives it; an empty source leaves that file out.
  void DataFolder(const fs::path& archive, const fs::path& engine) const {
    fs::create_directories(root_ / "orx-qal-data");
    if (!archive.empty()) fs::copy_file(archive, root_ / "orx-qal-data" / "orx-qal_files.zip");
    if (!engine.empty()) fs::copy_file(engine, root_ / "orx-qal-data" / "UNZDLL.DLL");
  }

  // Every file below a folder of this one, by its name relative to that folder
  // ('/' separated), with its content.
  std::map<std::string, std::string> Files(const std::string& folder = ".") const {
    std::map<std::string, std::string> files;
    const fs::path base = *this / folder;
    if (!fs::is_directory(base)) return files;
    for (const auto& e : fs::recursive_directory_iterator(base))
      if (e.is_regular_file()) files[fs::relative(e.path(), base).generic_string()] = ReadFile(e.path());
    return files;
  }

 private:
  fs::path root_;
  fs::path previous_;
};
