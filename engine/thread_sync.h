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

struct PooledThread;  // what a thread and its Thread share

// As std::thread, for what the engine asks of one: start, join. The
// threads never end before the process: join waits until the body has
// returned, and the thread then waits for the next Thread to give it one.
// Under Wine a thread's end costs a few hundred microseconds, one after the
// other, which a request would wait for, and a process that ends while one
// of its threads is on its way out may crash. Once the library has made a
// thread it stays loaded until the process ends.
class Thread {
 public:
  Thread() = default;
  // Throws std::system_error when no thread can be started.
  explicit Thread(std::function<void()> body);
  Thread(Thread&& other) noexcept : thread_(other.thread_) { other.thread_ = nullptr; }
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();  // as std::thread's: ends the program when never joined
  bool joinable() const { return thread_ != nullptr; }
  void join();

 private:
  PooledThread* thread_ = nullptr;
};

#else

using Mutex = std::mutex;
using CondVar = std::condition_variable;
using Thread = std::thread;

#endif

}  // namespace zipfmt
