#include <windows.h>

#include "engine/thread_sync.h"

namespace zipfmt {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* Slim(void*& state) { return reinterpret_cast<SRWLOCK*>(&state); }
CONDITION_VARIABLE* Condition(void*& state) { return reinterpret_cast<CONDITION_VARIABLE*>(&state); }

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

}  // namespace zipfmt
