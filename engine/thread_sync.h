// The engine's threads, and the lock and the wake-up they share. On Windows
// the system's own: mingw's thread library waits on kernel events, so every
// contended lock, wait and wake is a call into the kernel (under Wine a
// round trip to its server, dearer than decoding a small entry), where the
// slim lock and the condition variable wait on an address; and it starts a
// thread with several such calls, and an event it waits for, around the one
// CreateThread it needs. Elsewhere the standard ones.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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

struct ThreadEnd;  // what a thread and its Thread share, apart from both

// As std::thread, for what the engine asks of one: start, join. Join waits
// only until the body has returned, not for the thread's end: under Wine a
// thread's end takes a millisecond, and the request would wait for it. The
// thread holds the module its code is in until it has left that code, so
// the caller may unload the library as soon as join returns.
class Thread {
 public:
  Thread() = default;
  // Throws std::system_error when no thread can be started.
  explicit Thread(std::function<void()> body);
  Thread(Thread&& other) noexcept : end_(other.end_) { other.end_ = nullptr; }
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();  // as std::thread's: ends the program when never joined
  bool joinable() const { return end_ != nullptr; }
  void join();

 private:
  ThreadEnd* end_ = nullptr;
};

#else

using Mutex = std::mutex;
using CondVar = std::condition_variable;
using Thread = std::thread;

#endif

}  // namespace zipfmt
