// One extraction request through the engine library as the archive
// component loads it: the archive and the files beforehand in a scratch
// folder, the callback's events recorded and answered as a case asks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/engine_library.h"

using Files = std::map<std::string, Bytes>;

// Typed as a password: the answer "no password, and ask no more".
inline const char* const kNoToAll = "<no to all>";

// Records the events and gives the answers a case asks for.
struct Recorder {
  std::vector<std::string> passwords;  // typed in order; afterwards none is given
  bool overwrite_yes = false;
  std::function<int32_t(const UnzCallbackInfo&)> on_progress;
  size_t next_password = 0;
  std::vector<std::string> events;
  std::vector<UnzCallbackInfo> progress;
  bool texts_present = true;

  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context);
  int32_t Handle(UnzCallbackInfo& info);
};

struct Outcome {
  int32_t count = 0;
  Recorder recorder;
  Files files;
};

struct Request {
  std::string fixture;
  uint32_t options = UNZ_OPT_OVERWRITE;
  std::vector<std::string> fspecs;
  const char* password = nullptr;  // given in advance
  std::vector<std::string> typed;  // answers to password requests
  bool overwrite_yes = false;
  Files before;  // in the base folder beforehand; "name/" a folder
  std::function<void(Bytes&)> corrupt;
  std::vector<std::string> aged;  // names of before whose time is set two hours back
};

// The fixture (corrupted as the request says) extracted into
// engine-scratch/<test>/out.
Outcome ExtractFixture(const std::string& test, const Request& r, Recorder recorder = {});
// The same for archive bytes at hand; r.fixture is not read.
Outcome ExtractArchive(const std::string& test, const Bytes& archive, const Request& r, Recorder recorder = {});

// A request for archive into base with options, no callback yet; the strings
// must outlive it.
UnzRequest RequestInto(const std::string& archive, const std::string& base, uint32_t options);
