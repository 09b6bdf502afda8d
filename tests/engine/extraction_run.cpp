/*
 * Sets up a base folder in a test's scratch folder, runs one engine request over an archive there,
 * and returns the count, the files left and what the callback saw. ExtractFixture only loads and
 * corrupts the bytes, then hands them to ExtractArchive. The engine calls Recorder::Callback,
 * whose context leads to Handle. Handle records each event but progress as one line of text, which
 * the tests compare literally, and puts its answer into the struct the engine passed. The recorder
 * must stay at its address until exec returns.
 */
#include "tests/engine/extraction_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace fs = std::filesystem;

namespace {

const char* MessageName(int32_t code) {
  switch (code) {
    case UNZ_ERR_OPEN:
      return "open";
    case UNZ_ERR_FORMAT:
      return "format";
    case UNZ_ERR_WRITE:
      return "write";
    case UNZ_ERR_MEMORY:
      return "memory";
    case UNZ_ERR_REQUEST:
      return "request";
    case UNZ_ERR_BASE_DIR:
      return "base-dir";
    case UNZ_ERR_EXTRA_DATA:
      return "extra-data";
    case UNZ_ERR_DAMAGED:
      return "damaged";
    case UNZ_ERR_INTERNAL:
      return "internal";
    default:
      return "?";
  }
}

// A code without a name here becomes "?", so it shows up as a mismatch in the compared event lines
// instead of being lost.
const char* SkipName(int32_t code) {
  switch (code) {
    case UNZ_SKIP_EXISTS:
      return "exists";
    case UNZ_SKIP_UNSAFE_NAME:
      return "unsafe";
    case UNZ_SKIP_METHOD:
      return "method";
    case UNZ_SKIP_PASSWORD:
      return "password";
    case UNZ_SKIP_DAMAGED:
      return "damaged";
    case UNZ_SKIP_WRITE:
      return "write";
    default:
      return "?";
  }
}

}  // namespace

int32_t UNZ_API Recorder::Callback(UnzCallbackInfo* info, void* context) {
  return static_cast<Recorder*>(context)->Handle(*info);
}

int32_t Recorder::Handle(UnzCallbackInfo& info) {
  std::string entry = info.entry_name ? info.entry_name : "";
  switch (info.event) {
    case UNZ_EV_PROGRESS:
      progress.push_back(info);
      // Progress is the one event whose return value a test can choose; the others all end in the
      // UNZ_CONTINUE below.
      return on_progress ? on_progress(info) : UNZ_CONTINUE;
    case UNZ_EV_MESSAGE:
      events.push_back(std::string("message ") + MessageName(info.code));
      texts_present = texts_present && info.text && *info.text;
      break;
    case UNZ_EV_SKIPPED:
      events.push_back(std::string("skipped ") + SkipName(info.code) + " " + entry);
      texts_present = texts_present && info.text && *info.text;
      break;
    case UNZ_EV_CRC_ERROR:
      events.push_back("crc " + entry);
      break;
    case UNZ_EV_OVERWRITE:
      events.push_back("overwrite " + entry);
      // Without a yes the answer stays as the engine set it, and the fixture rows then expect the
      // existing file to be kept.
      if (overwrite_yes) info.answer = UNZ_ANSWER_YES;
      break;
    case UNZ_EV_COMMENT:
      events.push_back(std::string("comment ") + info.text);
      break;
    case UNZ_EV_PASSWORD:
      events.push_back("password " + std::to_string(info.attempt) + " " + entry);
      // Each password request uses up one element of passwords. Once they run out the answer is
      // left alone, which counts as giving none. With {"nope", "swordfish"}, attempt 1 gets "nope"
      // and attempt 2 gets "swordfish".
      if (next_password < passwords.size() && passwords[next_password] == kNoToAll) {
        ++next_password;
        info.answer = UNZ_ANSWER_NO_TO_ALL;
      } else if (next_password < passwords.size()) {
        const std::string& typed = passwords[next_password++];
        std::strncpy(info.password, typed.c_str(), info.password_capacity - 1);
        info.answer = UNZ_ANSWER_YES;
      }
      break;
    default:
      events.push_back("unknown event " + std::to_string(info.event));
  }
  return UNZ_CONTINUE;
}

Outcome ExtractFixture(const std::string& test, const Request& r, Recorder recorder) {
  Bytes archive = Fixture(r.fixture);
  if (r.corrupt) r.corrupt(archive);
  return ExtractArchive(test, archive, r, std::move(recorder));
}

Outcome ExtractArchive(const std::string& test, const Bytes& archive, const Request& r, Recorder recorder) {
  fs::path scratch = Scratch(test);
  fs::path out = scratch / "out";
  // Made even when nothing goes into it, since the engine reports a missing base folder as an
  // error.
  fs::create_directories(out);
  for (const auto& [name, content] : r.before) {
    if (!name.empty() && name.back() == '/')
      fs::create_directories(out / FromUtf8(name));
    else
      WriteAll(out / FromUtf8(name), content);
  }
  for (const std::string& name : r.aged) {
    fs::path file = out / FromUtf8(name);
    // Done after all files are written, because writing sets the time to now.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(2));
  }
  WriteAll(scratch / "archive.zip", archive);

  std::string archive_path = Utf8(scratch / "archive.zip"), base = Utf8(out);
  std::vector<const char*> specs;
  for (const std::string& s : r.fspecs) specs.push_back(s.c_str());
  Outcome run;
  // The move comes first: it would overwrite passwords set earlier, and the context below must
  // point to the recorder where it stays during exec.
  run.recorder = std::move(recorder);
  run.recorder.passwords = r.typed;
  run.recorder.overwrite_yes = r.overwrite_yes;
  UnzRequest request = {};
  request.size = sizeof request;
  request.version = UNZ_REQUEST_VERSION;
  request.archive_path = archive_path.c_str();
  request.fspecs = specs.data();
  request.fspec_count = static_cast<uint32_t>(specs.size());
  request.options = r.options;
  request.callback = &Recorder::Callback;
  request.context = &run.recorder;
  request.base_dir = base.c_str();
  request.password = r.password;
  run.count = Engine().exec(&request);
  // The comparison below allows two more entries under scratch than under out: the folder out
  // itself and archive.zip.
  run.files = Tree(out);
  // Nothing lands beside the base folder.
  EXPECT_EQ(Tree(scratch).size(), run.files.size() + 2) << "files outside the base folder";
  return run;
}

// The engine answers -1 to a wrong size or version, so both are filled in here. Fields not set
// stay null or zero, so a caller adds the callback and its context itself.
UnzRequest RequestInto(const std::string& archive, const std::string& base, uint32_t options) {
  UnzRequest r = {};
  r.size = sizeof r;
  r.version = UNZ_REQUEST_VERSION;
  r.archive_path = archive.c_str();
  r.base_dir = base.c_str();
  r.options = options;
  return r;
}
