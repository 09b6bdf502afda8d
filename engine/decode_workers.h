// Entries decoded on worker threads ahead of the calling thread, each into
// its own temporary file. The calling thread hands out the jobs, takes their
// results in the archive's order and makes every callback itself, so the
// caller sees the same events in the same order as without workers; a worker
// only decodes, checks and writes its temporary file, in bounded memory. A
// new file the worker made itself it also names and closes, as soon as its
// size and CRC held, in whatever order the jobs end: under Wine each name
// and close is a round trip to its server, which the calling thread would
// otherwise make one file after the other. Such a file goes again with its
// job unless the entry's turn came and kept it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/entry_reader.h"
#include "engine/entry_output.h"
#include "engine/thread_sync.h"
#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace zipfmt {

struct DecodeJob {
  DecodeJob() = default;
  ~DecodeJob();  // deletes a file the worker named that the entry's turn did not keep
  DecodeJob(const DecodeJob&) = delete;
  DecodeJob& operator=(const DecodeJob&) = delete;

  const DirectoryEntry* entry = nullptr;
  EntryData data;                       // located once, on the calling thread
  std::unique_ptr<EntryOutput> output;  // null when the request only tests
  // Where set, the worker makes output: a new file for this target, which
  // nothing is at and no entry before this one makes; it names it too.
  std::string create_for;
  std::shared_ptr<const FolderHandle> folder;  // create_for's folder held open, or null
  int64_t modified = 0;                        // the file's time once in place, set by the worker; 0: none

  // Written by the worker under the pool's lock.
  std::vector<uint64_t> progress;  // bytes written, now and then, as DecodeEntry reports them
  EntryResult result;
  bool finished = false;  // an intact decode, the file flushed without error where it must be
  bool named = false;     // finished, and the file of create_for in place under its name and closed
  bool done = false;
  bool cancelled = false;
  bool kept = false;  // by the calling thread: the entry's turn took the named file as its own
};

class DecodeWorkers {
 public:
  // Up to max_threads workers, started as jobs arrive, while more jobs wait
  // than workers are free: one at a time, by Submit or by a worker as it
  // starts or takes a job. A new thread's start costs its maker (under Wine
  // a round trip to its server and a megabyte of new stack zeroed): the
  // workers grow only as fast as one starts, so a system where a start is
  // dear gets fewer.
  DecodeWorkers(const ByteSource& archive, unsigned max_threads);
  ~DecodeWorkers();  // cancels every job not yet done, waits until every worker has left its work
  DecodeWorkers(const DecodeWorkers&) = delete;
  DecodeWorkers& operator=(const DecodeWorkers&) = delete;

  // False when no worker could be started; the job is then not queued.
  bool Submit(DecodeJob& job);
  // Waits for the job, handing each progress value to progress on this
  // thread as it arrives.
  void Wait(DecodeJob& job, const std::function<void(uint64_t)>& progress);
  // Stops the job as soon as possible and waits for it.
  void Cancel(DecodeJob& job);
  // No more jobs come: on Windows a worker that finds none left leaves its
  // work now, not in the destructor's wait, and the calling thread, waiting,
  // takes small jobs too.
  void Close();

 private:
  void Work();
  // Starts one more worker when jobs wait for it; the lock is let go meanwhile.
  void StartAnother(std::unique_lock<Mutex>& lock);
  // report, where given, hears the job's progress, else the job keeps it.
  void Run(DecodeJob& job, EntryScratch& scratch, const std::function<void(uint64_t)>& report);
  // An exception outside the decoding becomes the job's fault, so the entry
  // is tried again on the calling thread.
  void RunGuarded(DecodeJob& job, EntryScratch& scratch, const std::function<void(uint64_t)>& report);
  // On the calling thread, in Wait, on Windows: runs the first queued job,
  // where it is the awaited one (its progress to progress) or large; false
  // when it ran none.
  bool RunQueuedHere(std::unique_lock<Mutex>& lock, DecodeJob& awaited, const std::function<void(uint64_t)>& progress);

  const ByteSource& archive_;
  unsigned max_threads_;  // lowered to the workers running when no more can be started
  unsigned started_ = 0;
  // A start is being made: one at a time, so that the workers grow as fast
  // as a start is made here, and no faster.
  bool starting_ = false;
  Mutex mutex_;
  // Waking a sleeping thread costs a system call and a task switch each, as
  // much as decoding a small entry: the workers are woken a batch of jobs at a
  // time, and the calling thread only when it waits for the job that moved
  // (for a small one, once a batch of jobs has ended).
  void WakeForQueue();
  // Waits on progressed_ until ready(), held under lock; woken for job's
  // end only once ends jobs have ended, or no job is queued.
  template <typename Ready>
  void AwaitLocked(std::unique_lock<Mutex>& lock, const DecodeJob& job, unsigned ends, Ready ready);
  CondVar queued_;      // jobs arrived, or the workers are to end
  CondVar progressed_;  // the job the calling thread waits for reported progress or ended
  std::deque<DecodeJob*> queue_;
  std::vector<DecodeJob*> running_;
  unsigned idle_ = 0;
  unsigned sleeping_ = 0;               // workers waiting on queued_
  const DecodeJob* awaited_ = nullptr;  // the job the calling thread waits on progressed_ for
  unsigned await_ends_ = 0;             // jobs still to end before it is woken for awaited_'s end
  bool ending_ = false;
  bool closed_ = false;
  std::unique_ptr<EntryScratch> caller_scratch_;  // the calling thread's, once it runs a job
  std::vector<Thread> threads_;
};

// The cores this process may run on: its affinity mask, which taskset or a
// job object may have narrowed below the machine's count; at least 1.
unsigned UsableCores();

// How many workers a request gets for entries of bytes in all, once
// decoded: none when only one core is usable; on Windows for large entries
// one fewer than the cores, the calling thread decoding too.
unsigned DecodeThreadsFor(size_t entries, uint64_t bytes);

}  // namespace zipfmt
