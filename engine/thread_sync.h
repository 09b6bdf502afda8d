// The lock and the wake-up the engine's threads share. On Windows the
// system's slim lock and condition variable: those of mingw's thread library
// wait on kernel events, so every contended lock, wait and wake is a call
// into the kernel (under Wine a round trip to its server, dearer than
// decoding a small entry), where these wait on an address. Elsewhere the
// standard ones.
#pragma once

#include <condition_variable>
#include <mutex>

namespace zipfmt {

#ifdef _WIN32

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();
  bool try_lock();
  void unlock();

 private:
  friend class CondVar;
  void* state_ = nullptr;  // an SRWLOCK, free when zero
};

class CondVar {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;
  void notify_one();
  void notify_all();
  // As std::condition_variable's: may return without a notify.
  void wait(std::unique_lock<Mutex>& lock);
  template <typename Ready>
  void wait(std::unique_lock<Mutex>& lock, Ready ready) {
    while (!ready()) wait(lock);
  }

 private:
  void* state_ = nullptr;  // a CONDITION_VARIABLE, empty when zero
};

#else

using Mutex = std::mutex;
using CondVar = std::condition_variable;

#endif

}  // namespace zipfmt
