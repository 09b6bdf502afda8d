// Win32 pieces that both writers of the configuration file use: a handle
// guard, a whole write, and the replacement of a file by a finished copy
// that keeps what the file was. Included by *_win.cpp files only.
#pragma once

#include <windows.h>

#include <string>

namespace ini {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

// Writes every byte; false on any failed or empty write, so that a full
// disk is caught.
bool WriteAll(HANDLE handle, const std::string& bytes);

// The folder part of a name, "." for a bare one.
std::string FolderOf(const std::string& name);

// The read-only mark refuses a write whoever runs the program: an
// administrator (root under Wine) could write the file, and must not.
// False too for a folder and for a name the system cannot look at; true for
// a missing file, which the first write makes.
bool MayReplace(const std::string& name);

// Puts the written and flushed copy in place of the file, keeping the
// file's attributes (and, on Windows, its permissions and streams): either
// the file is as it was and the copy still there, or the copy is the file.
// Refused when the file has become read-only meanwhile.
bool ReplaceKeepingIdentity(const std::string& name, const std::string& copy);

// The way ReplaceKeepingIdentity takes on Windows, through ReplaceFile with
// a backup name: when ReplaceFile fails early both files keep their names;
// when it fails late the file waits under the backup name and is put back.
// (Also called on its own by the tests, which run it over Wine's ReplaceFile.)
bool ReplaceThroughReplaceFile(const std::string& name, const std::string& copy);

}  // namespace ini
