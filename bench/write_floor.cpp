// The floor of writing many small files, for Windows (under Wine) and
// natively: the files of a folder read into memory, then written into an
// empty folder one after the other, either created under a temporary name
// and renamed into place (the classic safe loop) or created directly under
// their own names. Only the writing is timed.
//
//   write_floor SOURCE_DIR DEST_DIR rename|direct [COUNT]
//
// stdout gets one line of JSON with the seconds the writing took, as
// unzip_bench prints the request's own time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct File {
  std::string name;
  std::string data;
};

#ifdef _WIN32
std::vector<File> ReadFolder(const std::string& folder, size_t count) {
  std::vector<File> files;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    files.push_back({found.cFileName, {}});
  } while (FindNextFileA(h, &found) && files.size() < count);
  FindClose(h);
  for (File& f : files) {
    HANDLE in = CreateFileA((folder + "\\" + f.name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    DWORD size = GetFileSize(in, nullptr), got = 0;
    f.data.resize(size);
    ReadFile(in, f.data.data(), size, &got, nullptr);
    CloseHandle(in);
  }
  return files;
}

bool Write(const std::string& dest, const File& f, bool rename, unsigned n) {
  std::string target = dest + "\\" + f.name;
  std::string path = rename ? dest + "\\~tmp" + std::to_string(n) + ".tmp" : target;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(h, f.data.data(), static_cast<DWORD>(f.data.size()), &put, nullptr) && put == f.data.size();
  ok = CloseHandle(h) && ok;
  return ok && (!rename || MoveFileExA(path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
}
#else
std::vector<File> ReadFolder(const std::string& folder, size_t count) {
  std::vector<File> files;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return files;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.' || files.size() >= count) continue;
    files.push_back({e->d_name, {}});
  }
  closedir(dir);
  for (File& f : files) {
    FILE* in = std::fopen((folder + "/" + f.name).c_str(), "rb");
    char buffer[65536];
    for (size_t got; in && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) f.data.append(buffer, got);
    if (in) std::fclose(in);
  }
  return files;
}

bool Write(const std::string& dest, const File& f, bool rename, unsigned n) {
  std::string target = dest + "/" + f.name;
  std::string path = rename ? dest + "/~tmp" + std::to_string(n) + ".tmp" : target;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write(fd, f.data.data(), f.data.size()) == static_cast<ssize_t>(f.data.size());
  ok = close(fd) == 0 && ok;
  return ok && (!rename || ::rename(path.c_str(), target.c_str()) == 0);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[3], "rename") != 0 && std::strcmp(argv[3], "direct") != 0)) {
    std::fprintf(stderr, "usage: write_floor SOURCE_DIR DEST_DIR rename|direct [COUNT]\n");
    return 2;
  }
  const bool rename = std::strcmp(argv[3], "rename") == 0;
  const size_t count = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : SIZE_MAX;
  const std::vector<File> files = ReadFolder(argv[1], count);
  if (files.empty()) {
    std::fprintf(stderr, "write_floor: no files in %s\n", argv[1]);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  unsigned n = 0;
  for (const File& f : files)
    if (!Write(argv[2], f, rename, n++)) {
      std::fprintf(stderr, "write_floor: cannot write %s\n", f.name.c_str());
      return 1;
    }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("{\"write_s\": %.6f, \"files\": %zu}\n", seconds, files.size());
  return 0;
}
