#include <windows.h>

#include "common/wide_text.h"
#include "zip/archive_file.h"

namespace zipfmt {
namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
  // Archive names are UTF-8; one that is not must not open another file.
  std::wstring wide = common::Widen(path, common::CodePage::Utf8, common::OnInvalid::Fail);
  if (wide.empty()) return nullptr;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return nullptr;
  }
  std::unique_ptr<InputFile> file(new InputFile);
  file->handle_ = reinterpret_cast<intptr_t>(h);
  file->size_ = static_cast<uint64_t>(size.QuadPart);
  return file;
}

InputFile::~InputFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

bool InputFile::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (offset > size_ || n > size_ - offset) return false;
  auto* out = static_cast<char*>(buffer);
  while (n > 0) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n), got = 0;
    if (!ReadFile(AsHandle(handle_), out, want, &got, &at) || got == 0) return false;
    out += got;
    offset += got;
    n -= got;
  }
  return true;
}

}  // namespace zipfmt
