#include <windows.h>

#include <exception>
#include <system_error>

#include "engine/thread_sync.h"

namespace zipfmt {

// A thread of the engine's, running one body after another; between them
// it waits in the lot for the next.
struct PooledThread {
  std::function<void()> body;    // the next one, empty while there is none
  bool returned = false;         // the body given last has returned
  CondVar changed;               // a body given, or one returned
  PooledThread* next = nullptr;  // in the lot
};

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* Slim(void*& state) { return reinterpret_cast<SRWLOCK*>(&state); }
CONDITION_VARIABLE* Condition(void*& state) { return reinterpret_cast<CONDITION_VARIABLE*>(&state); }

// Zero-initialised, so set before any code runs, and never destroyed: the
// threads outlive every object of the library but the process.
Mutex lot_mutex;              // over the lot and every PooledThread's fields but changed
PooledThread* lot = nullptr;  // the threads waiting for a body

DWORD WINAPI RunBodies(void* parameter) {
  auto* thread = static_cast<PooledThread*>(parameter);
  std::unique_lock<Mutex> lock(lot_mutex);
  for (;;) {
    while (!thread->body) thread->changed.wait(lock);
    std::function<void()> body = std::move(thread->body);
    thread->body = nullptr;
    lock.unlock();
    try {
      body();
    } catch (...) {
      std::terminate();  // as an exception leaving a std::thread's function
    }
    body = nullptr;  // what it holds goes before the joiner moves on
    lock.lock();
    thread->returned = true;
    thread->changed.notify_all();
  }
}

}  // namespace

void Mutex::lock() { AcquireSRWLockExclusive(Slim(state_)); }
bool Mutex::try_lock() { return TryAcquireSRWLockExclusive(Slim(state_)) != 0; }
void Mutex::unlock() { ReleaseSRWLockExclusive(Slim(state_)); }

void CondVar::notify_one() { WakeConditionVariable(Condition(state_)); }
void CondVar::notify_all() { WakeAllConditionVariable(Condition(state_)); }

void CondVar::wait(std::unique_lock<Mutex>& lock) {
  // Without a time limit it returns only once woken, the lock held again.
  SleepConditionVariableSRW(Condition(state_), Slim(lock.mutex()->state_), INFINITE, 0);
}

Thread::Thread(std::function<void()> body) {
  {
    std::lock_guard<Mutex> lock(lot_mutex);
    if ((thread_ = lot)) {
      lot = thread_->next;
      thread_->body = std::move(body);
    }
  }
  if (thread_) {
    thread_->changed.notify_all();
    return;
  }
  auto made = std::make_unique<PooledThread>();
  made->body = std::move(body);
  // The threads never end, so the library they run in stays loaded until
  // the process ends.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          reinterpret_cast<LPCWSTR>(&RunBodies), &module))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "GetModuleHandleEx");
  // The stack the program's own threads get, as mingw's library gives it.
  HANDLE handle = CreateThread(nullptr, 0, RunBodies, made.get(), 0, nullptr);
  if (!handle) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateThread");
  CloseHandle(handle);  // never waited on
  thread_ = made.release();
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (joinable()) std::terminate();
  thread_ = other.thread_;
  other.thread_ = nullptr;
  return *this;
}

Thread::~Thread() {
  if (joinable()) std::terminate();
}

void Thread::join() {
  std::unique_lock<Mutex> lock(lot_mutex);
  while (!thread_->returned) thread_->changed.wait(lock);
  thread_->returned = false;
  thread_->next = lot;
  lot = thread_;
  thread_ = nullptr;
}

}  // namespace zipfmt
