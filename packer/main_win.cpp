// orx-pack.exe: the livery kit's packer. It finds the installer without a
// livery and the engine beside its own file, as the kit lays them out.
#include <windows.h>

#include <iostream>

#include "packer/pack.h"
#include "packer/packer_texts.h"

namespace {

std::filesystem::path OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << packer_texts::Usage << "\n";
    return 2;
  }
  const std::filesystem::path kit = OwnFolder();
  const int code = Pack(argv[1], argc == 3 ? std::filesystem::path(argv[2]) : std::filesystem::current_path(),
                        {kit / "orx-installer.exe", kit / "UNZDLL.DLL"}, std::cout);
  std::cout.flush();
  return code;
}
