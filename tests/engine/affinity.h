// Narrows the process's cores for one test, as taskset does from outside,
// and gives them back at the end of the scope.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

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
// a count the machine lacks is skipped with a note.
template <typename Body>
void OnEachCoreCount(std::initializer_list<unsigned> counts, Body body) {
  for (unsigned cores : counts) {
    CoreLimit limit(cores);
    if (!limit.ok()) {
      std::printf("skipped: %u cores are not there to narrow to\n", cores);
      continue;
    }
    SCOPED_TRACE(std::to_string(cores) + " cores");
    body(cores);
  }
}
