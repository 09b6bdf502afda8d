#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cwchar>

#include "common/wide_text.h"
#include "engine/file_system.h"

namespace zipfmt {

const char kPathSeparator = '\\';

namespace {

// Archive names are UTF-8; one that is not must not open another file.
std::wstring Widen(const std::string& utf8) {
  return common::Widen(utf8, common::CodePage::Utf8, common::OnInvalid::Fail);
}

std::string Narrow(const wchar_t* wide) { return common::Narrow(wide, common::CodePage::Utf8); }

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in 100 ns since 1601

int64_t ToUnix(const FILETIME& ft) {
  int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (ticks - kFileTimeUnixEpoch) / kFileTimeTicksPerSecond;
}

}  // namespace

PathKind KindOf(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.empty()) return PathKind::Missing;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  // A link or junction may lead anywhere, as lstat() sees a symbolic link.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Other;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
  return PathKind::File;
}

bool IsFolder(const std::string& path) {
  std::wstring wide = Widen(path);
  DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// An alias is an 8.3 name: up to 8 characters, then perhaps a dot and up to
// 3 more (counted in UTF-16 units, never more than the OEM bytes a short
// name may hold).
bool CouldBeShortName(const std::wstring& part) {
  size_t dot = part.find(L'.');
  if (dot == std::wstring::npos) return part.size() <= 8;
  return dot <= 8 && part.find(L'.', dot + 1) == std::wstring::npos && part.size() - dot - 1 <= 3;
}

}  // namespace

// FindFirstFileW answers with the name as it is stored, also when asked by
// the 8.3 alias; names with wildcards never get here (name_rules.h). A part
// that cannot be an alias, or names nothing, needs no search of its folder:
// under Wine the search costs four round trips to its server, the look at
// the attributes none.
bool ReachedByAlias(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  size_t cut = wide.find_last_of(L"\\/");
  std::wstring asked = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
  if (!CouldBeShortName(asked) || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(wide.c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return CompareStringOrdinal(asked.c_str(), -1, found.cFileName, -1, TRUE) != CSTR_EQUAL;
}

int64_t ModifiedTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  std::wstring wide = Widen(path);
  if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return 0;
  return ToUnix(data.ftLastWriteTime);
}

bool MakeDirectory(const std::string& path) {
  std::wstring wide = Widen(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr);
}

bool RemoveFile(const std::string& path) {
  std::wstring wide = Widen(path);
  return !wide.empty() && DeleteFileW(wide.c_str());
}

// An OutputFile is open for writing and shares no write: an open that
// shares nothing fails while it is open, in any process.
bool RemoveUnlessHeld(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  HANDLE h = CreateFileW(wide.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_DISPOSITION_INFO remove = {TRUE};
  bool removed = SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove) != 0;
  CloseHandle(h);
  return removed;
}

bool NamesIn(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& others) {
  std::wstring pattern = Widen(folder);
  if (pattern.empty()) return false;
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!std::wcscmp(found.cFileName, L".") || !std::wcscmp(found.cFileName, L"..")) continue;
    bool file =
        !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
    (file ? files : others).push_back(Narrow(found.cFileName));
  } while (FindNextFileW(h, &found));
  bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(h);
  return whole;
}

namespace {

// Windows refuses to replace a file that is open elsewhere for a moment (a
// virus scanner, another request setting its time): the replace is tried
// again a few times before it counts as refused.
constexpr int kRenameTries = 40;

enum class Renamed { Yes, No, NotThisWay };

// Tries rename() until it holds, fails for good, or has failed kRenameTries
// times for a file open elsewhere.
template <typename Rename>
Renamed TryRename(Rename rename) {
  for (int attempt = 1;; ++attempt) {
    if (rename()) return Renamed::Yes;
    DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return Renamed::NotThisWay;
    if (attempt == kRenameTries) return Renamed::No;
    Sleep(attempt < 10 ? 1 : 20);
  }
}

// Through the file's own handle, with the full target path: MoveFileExW
// opens the file once more for the rename, under Wine three further round
// trips to its server. Whatever this way refuses for another reason than a
// file open elsewhere, MoveFileExW is asked to do.
Renamed RenameByHandle(HANDLE h, const std::wstring& to) {
  DWORD full_length = GetFullPathNameW(to.c_str(), 0, nullptr, nullptr);
  if (full_length == 0) return Renamed::NotThisWay;
  const size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + full_length * sizeof(wchar_t);
  std::unique_ptr<uint64_t[]> storage(new uint64_t[(bytes + 7) / 8]());
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.get());
  DWORD written = GetFullPathNameW(to.c_str(), full_length, info->FileName, nullptr);
  if (written == 0 || written >= full_length) return Renamed::NotThisWay;
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = written * sizeof(wchar_t);
  return TryRename([&] { return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(bytes)) != 0; });
}

}  // namespace

bool RenameOver(const std::string& from, const std::string& to) {
  std::wstring wide_from = Widen(from), wide_to = Widen(to);
  if (wide_from.empty() || wide_to.empty()) return false;
  return TryRename([&] { return MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0; }) ==
         Renamed::Yes;
}

int64_t DosToUnixTime(uint16_t dos_date, uint16_t dos_time) {
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(dos_date, dos_time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return 0;
  return ToUnix(utc);
}

namespace {

// DELETE and FILE_SHARE_DELETE: the file is renamed into place while still
// open, through this handle or by its name.
HANDLE CreateFileNew(const std::string& path, DWORD flags, bool& exists) {
  exists = false;
  std::wstring wide = Widen(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
  }
  return h;
}

// FileDispositionInfoEx and its flags (Windows 10 1709 on), by number: the
// cross headers may lack them.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1, kDispositionOnClose = 0x8;

bool SetDeleteOnClose(HANDLE h, bool on) {
  DWORD flags = kDispositionOnClose | (on ? kDispositionDelete : 0);
  return SetFileInformationByHandle(h, kDispositionInfoEx, &flags, sizeof flags) != 0;
}

// Whether a delete-on-close can be withdrawn: 0 not yet known, 1 yes, 2 no.
std::atomic<int> withdrawable{0};

}  // namespace

void (*pending_create_interleave)() = nullptr;

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path, bool& exists) {
  HANDLE h = CreateFileNew(path, 0, exists);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->handle_ = reinterpret_cast<intptr_t>(h);
  return file;
}

std::shared_ptr<const FolderHandle> FolderHandle::Open(const std::string&) { return nullptr; }

FolderHandle::~FolderHandle() = default;

// Made with its deletion on close at once, so that no moment leaves an
// empty file under the name; withdrawn at Name(). A system that cannot
// withdraw it (Wine 8, Windows before 10) makes no pending file: a deletion
// asked after the create left an empty file under the name when a kill came
// between the two (Wine ends a process between two of its calls to the
// server). The first create finds out, and its file goes at once. Each
// create goes by what was known before it: another request's create may
// find out meanwhile, and a file made unknowing must find out itself.
std::unique_ptr<OutputFile> OutputFile::CreatePending(const std::string& path, bool& exists, bool,
                                                      std::shared_ptr<const FolderHandle>) {
  exists = false;
  const int known = withdrawable.load(std::memory_order_relaxed);
  if (known == 2) return nullptr;
  HANDLE h = CreateFileNew(path, FILE_FLAG_DELETE_ON_CLOSE, exists);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  if (pending_create_interleave) pending_create_interleave();
  if (known == 0) {
    bool can = SetDeleteOnClose(h, true);
    withdrawable.store(can ? 1 : 2, std::memory_order_relaxed);
    if (!can) {
      CloseHandle(h);
      return nullptr;
    }
  }
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->handle_ = reinterpret_cast<intptr_t>(h);
  return file;
}

bool OutputFile::Name(const std::string&, bool, const std::function<std::string()>&) {
  return SetDeleteOnClose(AsHandle(handle_), false);
}

OutputFile::~OutputFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

bool OutputFile::Write(const void* data, size_t n) {
  const auto* in = static_cast<const char*>(data);
  while (n > 0) {
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n), put = 0;
    if (!WriteFile(AsHandle(handle_), in, want, &put, nullptr) || put == 0) return false;
    in += put;
    n -= put;
  }
  return true;
}

bool OutputFile::Flush() { return FlushFileBuffers(AsHandle(handle_)) != 0; }

bool OutputFile::SetModifiedTime(int64_t unix_seconds) {
  int64_t ticks = unix_seconds * kFileTimeTicksPerSecond + kFileTimeUnixEpoch;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return SetFileTime(AsHandle(handle_), nullptr, &ft, &ft) != 0;
}

bool OutputFile::RenameOver(const std::string& from, const std::string& to) {
  std::wstring wide_to = Widen(to);
  if (wide_to.empty()) return false;
  Renamed renamed = RenameByHandle(AsHandle(handle_), wide_to);
  return renamed == Renamed::NotThisWay ? zipfmt::RenameOver(from, to) : renamed == Renamed::Yes;
}

bool OutputFile::Close() {
  HANDLE h = AsHandle(handle_);
  handle_ = -1;
  return CloseHandle(h) != 0;
}

}  // namespace zipfmt
