// The extraction engine as a library loaded at run time: the one way the
// archive component, the benchmark and the engine's tests reach it.
#pragma once

#include <memory>
#include <string>

#include "engine/unzdll.h"

class EngineLibrary {
 public:
  // Loads the library at path (UTF-8; a bare name is taken in the current
  // directory, never searched for), with the system's critical-error boxes
  // suppressed meanwhile. Null when it cannot be loaded, why saying so.
  static std::unique_ptr<EngineLibrary> Load(const std::string& path, std::string* why = nullptr);
  ~EngineLibrary();  // unloads
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  // The entry points under their plain names; null for one it lacks.
  UnzDllExecFn Exec() const { return exec_; }
  GetUnzDllVersionFn Version() const { return version_; }

  // The library's answer to the handshake; false when it has no handshake
  // or gives no answer.
  bool Describe(UnzInterface& answer) const;
  // Whether that answer is our engine's: a library of another program may
  // share the name and the two entry points, but would read our request in
  // its own layout.
  bool SpeaksOurInterface() const;

 private:
  explicit EngineLibrary(void* handle);
  void* Symbol(const char* name) const;

  void* handle_;
  UnzDllExecFn exec_ = nullptr;
  GetUnzDllVersionFn version_ = nullptr;
  UnzDllInterfaceFn interface_ = nullptr;
};
