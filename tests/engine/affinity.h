// The process's cores and threads, for the tests of its workers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// Narrows the process's cores for one test, as taskset does from outside,
// and gives them back at the end of the scope.
class CoreLimit {
 public:
  // The first count of the cores allowed now; ok() is false when fewer are
  // allowed or the platform refuses.
  explicit CoreLimit(unsigned count);
  ~CoreLimit();
  CoreLimit(const CoreLimit&) = delete;
  CoreLimit& operator=(const CoreLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  alignas(8) unsigned char saved_[128];  // the mask before, in the platform's form
  bool ok_ = false;
};

// Runs body(cores) once per count, the process narrowed to that many cores;
// when the machine lacks a count, the test shows as skipped after the others.
template <typename Body>
void OnEachCoreCount(std::initializer_list<unsigned> counts, Body body) {
  std::string missing;
  for (unsigned cores : counts) {
    CoreLimit limit(cores);
    if (!limit.ok()) {
      missing.append(" ").append(std::to_string(cores));
      continue;
    }
    SCOPED_TRACE(std::to_string(cores) + " cores");
    body(cores);
  }
  if (!missing.empty()) GTEST_SKIP() << "cores not there to narrow to:" << missing;
}

#ifdef _WIN32
// The threads this process has now, as the system lists them. (Linux lists
// a joined thread for a moment after its join.)
unsigned ThreadsRunning();
#endif
