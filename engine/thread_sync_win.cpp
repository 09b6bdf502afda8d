#include <windows.h>

#include <exception>
#include <system_error>

#include "engine/thread_sync.h"

namespace zipfmt {

// Held by both until each is done with it: the thread may still be on its
// way out when its Thread, and the object that owned it, are gone.
struct ThreadEnd {
  std::function<void()> body;
  HMODULE module = nullptr;  // the reference the thread lets go as it ends
  Mutex mutex;
  CondVar changed;
  bool returned = false;
  LONG holders = 2;
};

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* Slim(void*& state) { return reinterpret_cast<SRWLOCK*>(&state); }
CONDITION_VARIABLE* Condition(void*& state) { return reinterpret_cast<CONDITION_VARIABLE*>(&state); }

void LetGo(ThreadEnd* end) {
  if (InterlockedDecrement(&end->holders) == 0) delete end;
}

void RunAndTell(ThreadEnd* end) {
  try {
    end->body();
  } catch (...) {
    std::terminate();  // as an exception leaving a std::thread's function
  }
  end->body = nullptr;  // what it holds goes before the joiner moves on
  {
    std::lock_guard<Mutex> lock(end->mutex);
    end->returned = true;
  }
  end->changed.notify_all();
  LetGo(end);
}

DWORD WINAPI RunBody(void* parameter) {
  auto* end = static_cast<ThreadEnd*>(parameter);
  HMODULE module = end->module;
  RunAndTell(end);
  // Past this, only the stack and the system's code: the module goes, the
  // last holder unloading it, as the thread leaves it.
  FreeLibraryAndExitThread(module, 0);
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
  auto end = std::make_unique<ThreadEnd>();
  end->body = std::move(body);
  // Taken here, before the thread runs, so that it cannot be missed: the
  // library or program this code is in (an address inside it names it).
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunBody), &end->module))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "GetModuleHandleEx");
  // The stack the program's own threads get, as mingw's library gives it.
  HANDLE handle = CreateThread(nullptr, 0, RunBody, end.get(), 0, nullptr);
  if (!handle) {
    DWORD error = GetLastError();
    FreeLibrary(end->module);
    throw std::system_error(static_cast<int>(error), std::system_category(), "CreateThread");
  }
  // Its end is never waited for: the handle is of no more use.
  CloseHandle(handle);
  end_ = end.release();
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (joinable()) std::terminate();
  end_ = other.end_;
  other.end_ = nullptr;
  return *this;
}

Thread::~Thread() {
  if (joinable()) std::terminate();
}

void Thread::join() {
  {
    std::unique_lock<Mutex> lock(end_->mutex);
    end_->changed.wait(lock, [this] { return end_->returned; });
  }
  LetGo(end_);
  end_ = nullptr;
}

}  // namespace zipfmt
