#include <windows.h>
#include <winternl.h>

#include "common/wide_text.h"
#include "zip/archive_file.h"

namespace zipfmt {
namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// ReadFile with an OVERLAPPED position reports every read to the handle's
// completion port, if it has one: under Wine a round trip to its server,
// several times dearer than the read itself. NtReadFile at a position and
// without a completion context is the same read on the same handle, and as
// safe from several threads at once.
using NtReadFileFn = LONG(NTAPI*)(HANDLE file, HANDLE event, void* apc, void* apc_context, IO_STATUS_BLOCK* status,
                                  void* buffer, ULONG length, LARGE_INTEGER* offset, ULONG* key);

NtReadFileFn NativeRead() {
  static const NtReadFileFn read = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<NtReadFileFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtReadFile")))
                 : nullptr;
  }();
  return read;
}

// Reads up to n bytes at offset; 0 at the end of the file or on failure.
DWORD ReadSome(HANDLE h, uint64_t offset, void* out, DWORD n) {
  if (NtReadFileFn read = NativeRead()) {
    IO_STATUS_BLOCK status = {};
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (read(h, nullptr, nullptr, nullptr, &status, out, n, &at, nullptr) < 0) return 0;
    return static_cast<DWORD>(status.Information);
  }
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ReadFile(h, out, n, &got, &at) ? got : 0;
}

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
  // Archive names are UTF-8; one that is not must not open another file.
  std::wstring wide = common::Widen(path, common::CodePage::Utf8, common::OnInvalid::Fail);
  if (wide.empty()) return nullptr;
  HANDLE h =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD got = ReadSome(AsHandle(handle_), offset, out, want);
    if (got == 0) return false;
    out += got;
    offset += got;
    n -= got;
  }
  return true;
}

}  // namespace zipfmt
