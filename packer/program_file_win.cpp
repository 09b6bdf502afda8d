/*
 * Reads resources from a program file mapped as data, and changes them in one update that is
 * written only if every resource was accepted. Both public readers end in ReadResource, which
 * takes a name or a number in the same pointer argument, as the system functions do. Failed
 * updates become exceptions with the system's own message; a failed read gives no value.
 */
#include <windows.h>

#include <stdexcept>

#include "packer/program_file.h"

namespace {

// The language windres gives every resource of the installer.
const WORD kLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::string LastError(const char* what) {
  // Fetched before any other call, since a later one may overwrite the thread's error code.
  const DWORD code = GetLastError();
  char text[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  // System messages end in a line break, which would split the caller's sentence; it is trimmed
  // below.
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return std::string(what) + ": " + (s.empty() ? "error " + std::to_string(code) : s);
}

std::optional<std::string> ReadResource(const std::filesystem::path& program, int type, const wchar_t* name) {
  const HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!image) return std::nullopt;
  std::optional<std::string> bytes;
  if (const HRSRC found = FindResourceW(image, name, MAKEINTRESOURCEW(type))) {
    const HGLOBAL loaded = LoadResource(image, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // Copied while the file is mapped, because the pointer is of no use after FreeLibrary.
    if (data) bytes = std::string(static_cast<const char*>(data), SizeofResource(image, found));
  }
  FreeLibrary(image);
  return bytes;
}

}  // namespace

std::optional<std::string> ReadProgramResource(const std::filesystem::path& program, int type, int id) {
  return ReadResource(program, type, MAKEINTRESOURCEW(id));
}

std::optional<std::string> ReadProgramResource(const std::filesystem::path& program, int type,
                                               const std::wstring& name) {
  return ReadResource(program, type, name.c_str());
}

void UpdateProgramResources(const std::filesystem::path& program, const std::vector<ProgramResource>& resources) {
  const HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
  if (!update) throw std::runtime_error(LastError("BeginUpdateResource"));
  for (const ProgramResource& r : resources) {
    const wchar_t* name = r.name.empty() ? MAKEINTRESOURCEW(r.id) : r.name.c_str();
    // A null pointer with size 0 tells UpdateResource to delete the resource.
    void* data = r.bytes.empty() ? nullptr : const_cast<char*>(r.bytes.data());
    if (!UpdateResourceW(update, MAKEINTRESOURCEW(r.type), name, kLanguage, data, static_cast<DWORD>(r.bytes.size()))) {
      // The message is made before EndUpdateResource, which may change the error code; TRUE then
      // discards the changes queued so far.
      const std::string why = LastError("UpdateResource");
      EndUpdateResourceW(update, TRUE);
      throw std::runtime_error(why);
    }
  }
  if (!EndUpdateResourceW(update, FALSE)) throw std::runtime_error(LastError("EndUpdateResource"));
}
