// Narrows the process's cores for one test, as taskset does from outside,
// and gives them back at the end of the scope.
#pragma once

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
