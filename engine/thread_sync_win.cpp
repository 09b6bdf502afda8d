/*
 * Builds the lock, the wake-up and the thread on the system's calls. Mutex and CondVar each keep
 * the whole system object in one pointer-sized field, which needs no setup or release. A Thread
 * hands its body over on the heap to RunBody, and keeps its handle until join().
 */
#include <windows.h>

#include <exception>
#include <system_error>

#include "engine/thread_sync.h"

namespace zipfmt {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* Slim(void*& state) { return reinterpret_cast<SRWLOCK*>(&state); }
CONDITION_VARIABLE* Condition(void*& state) { return reinterpret_cast<CONDITION_VARIABLE*>(&state); }

DWORD WINAPI RunBody(void* parameter) {
  // Owns the body from here on, and frees it when the thread's function returns.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
  try {
    (*body)();
  } catch (...) {
    std::terminate();  // as an exception leaving a std::thread's function
  }
  return 0;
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
  // On the heap, since the new thread may still need it after this constructor has returned.
  auto* start = new std::function<void()>(std::move(body));
  // The stack the program's own threads get, as mingw's library gives it.
  handle_ = CreateThread(nullptr, 0, RunBody, start, 0, nullptr);
  if (!handle_) {
    // Read before the delete, which may change the last error.
    DWORD error = GetLastError();
    delete start;
    throw std::system_error(static_cast<int>(error), std::system_category(), "CreateThread");
  }
}

Thread& Thread::operator=(Thread&& other) noexcept {
  // Overwriting an unjoined handle would lose the only way to wait for its thread.
  if (joinable()) std::terminate();
  handle_ = other.handle_;
  other.handle_ = nullptr;
  return *this;
}

Thread::~Thread() {
  if (joinable()) std::terminate();
}

void Thread::join() {
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  // joinable() now turns false, so the destructor does not end the program.
  handle_ = nullptr;
}

}  // namespace zipfmt
