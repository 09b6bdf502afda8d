#include "engine/decode_workers.h"

#include <algorithm>
#include <new>
#include <exception>

namespace zipfmt {
namespace {

// A handful of entries keeps every core busy; more threads only cost memory.
constexpr unsigned kMaxThreads = 16;
// Many small files are bound by their folder, not by the cores: natively by
// its lock, under Wine by one lock of the process held over the round trip
// to its server of each new file's first write and of each close. Beyond
// this many workers they only waited on one another (at 15 cores: 20,000
// files natively 0.27 s with 15 workers, 0.23 s with 6; 2,000 files under
// Wine 0.74 s with 15, 0.65 s with 4).
constexpr uint64_t kSmallEntry = 64 * 1024;  // the mean size of such an archive's entries, below
#ifdef _WIN32
constexpr unsigned kSmallEntryThreads = 4;
#else
constexpr unsigned kSmallEntryThreads = 6;
#endif
// Small jobs queued before a sleeping worker is woken for them: the calling
// thread hands out jobs well ahead of the one it waits for, so they are taken
// long before their turn, and before it sleeps itself it wakes a worker for
// every job still queued. A large job wakes a worker at once: its decoding
// dwarfs the wake-up. With many small files the calling thread's system calls
// are what the request waits for, and each wake-up it makes slows it: a
// worker woken for 32 small jobs costs it a 32nd of one per file.
constexpr size_t kWakeBatch = 32;
constexpr uint64_t kLargeJob = 256 * 1024;
// On Windows the calling thread, waiting, decodes a large job itself, in
// place of one more worker: under Wine a new thread's start costs about a
// millisecond before it decodes anything. Not a very large one: meanwhile
// it takes no results and hands out no jobs. Natively a start is cheap,
// and Linux left a new worker beside a busy calling thread on its core for
// milliseconds (the stored livery at 2 cores 13 -> 23 ms in half the runs).
#ifdef _WIN32
constexpr bool kCallerDecodes = true;
#else
constexpr bool kCallerDecodes = false;
#endif
constexpr uint64_t kCallerJobMost = 16 * 1024 * 1024;
// Jobs that end before the calling thread, asleep for a small job, is woken:
// with many new small files, which their workers name, it is faster than the
// workers, and would otherwise sleep and be woken for every file (20,000
// files at 2 cores: 2,000 task switches against 16,000, a seventh faster).
constexpr unsigned kAwaitBatch = 32;
// On Windows a worker with nothing left to do, once no more jobs come,
// leaves its work at once, beside the others', rather than sleep until the
// end wakes it: under Wine a wake-up costs more than natively, and leaving
// is cheap (its thread waits for the next request, thread_sync.h).
// Natively a worker freeing its buffers while the others decoded slowed
// them (the livery at 15 cores by 12-16 %).
#ifdef _WIN32
constexpr bool kEndWhenIdle = true;
#else
constexpr bool kEndWhenIdle = false;
#endif

class JobSink final : public EntrySink {
 public:
  JobSink(DecodeJob& job, Mutex& mutex) : job_(job), mutex_(mutex) {}
  bool Write(const uint8_t* data, size_t n) override {
    if (Cancelled()) return false;
    return !job_.output || job_.output->sink().Write(data, n);
  }

 private:
  bool Cancelled() {
    std::lock_guard<Mutex> lock(mutex_);
    return job_.cancelled;
  }
  DecodeJob& job_;
  Mutex& mutex_;
};

// A job taken off the queue before it ran ends as a refused write.
void Drop(DecodeJob& job) {
  job.cancelled = true;
  job.done = true;
  job.result.fault = EntryFault::Write;
  job.result.detail = "cancelled";
}

}  // namespace

DecodeJob::~DecodeJob() {
  // Nothing was at the target: the file is this request's own.
  if (named && !kept) RemoveFile(create_for);
}

unsigned DecodeThreadsFor(size_t entries, uint64_t bytes) {
  unsigned cores = UsableCores();
  if (cores < 2 || entries < 2) return 0;
  if (bytes / entries < kSmallEntry)
    return static_cast<unsigned>(std::min<size_t>({cores, entries, kSmallEntryThreads}));
  return static_cast<unsigned>(std::min<size_t>({cores - (kCallerDecodes ? 1 : 0), entries, kMaxThreads}));
}

DecodeWorkers::DecodeWorkers(const ByteSource& archive, unsigned max_threads)
    : archive_(archive), max_threads_(max_threads), threads_(max_threads) {}

DecodeWorkers::~DecodeWorkers() {
  {
    std::lock_guard<Mutex> lock(mutex_);
    ending_ = true;
    for (DecodeJob* job : queue_) Drop(*job);
    queue_.clear();
    for (DecodeJob* job : running_) job->cancelled = true;
  }
  queued_.notify_all();
  // In order: a worker's own start of a later one is over once it is joined.
  for (Thread& t : threads_)
    if (t.joinable()) t.join();
}

bool DecodeWorkers::Submit(DecodeJob& job) {
  std::unique_lock<Mutex> lock(mutex_);
  if (started_ == 0) {
    try {
      // Made here, where a fault is the caller's: a worker that could not
      // mark its job running would end the program, outside its guard.
      running_.reserve(max_threads_ + 1);  // and the calling thread's
      threads_[0] = Thread([this] { Work(); });
    } catch (const std::exception&) {  // no thread to be had, or no memory for one
      return false;
    }
    started_ = 1;
    ++idle_;
  }
  queue_.push_back(&job);
  if (sleeping_ > 0 && (queue_.size() >= kWakeBatch || job.data.length >= kLargeJob)) queued_.notify_one();
  // When the workers are all at work, and none is on its way; on Windows
  // the workers start the others, while this thread decodes.
  if (!kCallerDecodes) StartAnother(lock);
  return true;
}

void DecodeWorkers::WakeForQueue() {
  if (sleeping_ == 0 || queue_.empty()) return;
  if (queue_.size() >= sleeping_) {
    queued_.notify_all();
    return;
  }
  for (size_t n = queue_.size(); n > 0; --n) queued_.notify_one();
}

void DecodeWorkers::StartAnother(std::unique_lock<Mutex>& lock) {
  if (starting_ || ending_ || started_ == max_threads_ || idle_ >= queue_.size()) return;
  starting_ = true;
  // Its slot is read only once this thread is joined, and none other writes it.
  Thread& slot = threads_[started_++];
  ++idle_;
  lock.unlock();
  bool started = true;
  try {
    slot = Thread([this] { Work(); });
  } catch (const std::exception&) {
    started = false;
  }
  lock.lock();
  starting_ = false;
  if (started) return;
  --idle_;
  max_threads_ = started_;  // the ones running take the jobs
}

void DecodeWorkers::Work() {
  EntryScratch scratch;
  std::unique_lock<Mutex> lock(mutex_);
  StartAnother(lock);
  for (;;) {
    while (!ending_ && queue_.empty()) {
      if (closed_) {
        --idle_;
        return;
      }
      ++sleeping_;
      queued_.wait(lock);
      --sleeping_;
    }
    if (queue_.empty()) return;
    DecodeJob* job = queue_.front();
    queue_.pop_front();
    running_.push_back(job);
    --idle_;
    StartAnother(lock);
    lock.unlock();
    RunGuarded(*job, scratch, nullptr);
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), job));
    job->done = true;
    ++idle_;
    if (awaited_) {
      if (await_ends_ > 0) --await_ends_;
      if (awaited_->done && (await_ends_ == 0 || queue_.empty() || job->data.length >= kLargeJob))
        progressed_.notify_one();
    }
  }
}

void DecodeWorkers::Run(DecodeJob& job, EntryScratch& scratch, const std::function<void(uint64_t)>& report) {
  // Made here rather than when planned: with many small files the calling
  // thread's system calls are what the request waits for.
  if (!job.create_for.empty() && !(job.output = EntryOutput::CreateNew(job.create_for, job.folder))) {
    std::lock_guard<Mutex> lock(mutex_);
    job.result.fault = EntryFault::Write;
    job.result.detail = "cannot create the file";
    return;
  }
  JobSink sink(job, mutex_);
  auto progress = [&](uint64_t done) {
    if (report) return report(done);
    std::lock_guard<Mutex> lock(mutex_);
    job.progress.push_back(done);
    if (awaited_ == &job) progressed_.notify_one();
  };
  EntryResult result = DecodeEntry(archive_, *job.entry, job.data, nullptr, sink, progress, &scratch);
  // Given its time and flushed here, beside the other workers, rather than
  // on the calling thread.
  bool finished = result.fault == EntryFault::None &&
                  (!job.output || (job.output->SetModifiedTime(job.modified), job.output->Finish()));
  // Where this fails, the calling thread tries again in the entry's turn.
  bool named = finished && !job.create_for.empty() && job.output->Commit(job.create_for, 0, false);
  std::lock_guard<Mutex> lock(mutex_);
  job.result = std::move(result);
  job.finished = finished;
  job.named = named;
}

void DecodeWorkers::RunGuarded(DecodeJob& job, EntryScratch& scratch, const std::function<void(uint64_t)>& report) {
  EntryResult failed;
  try {
    Run(job, scratch, report);
    return;
  } catch (const std::bad_alloc&) {
    failed.fault = EntryFault::Memory;
    failed.detail = "out of memory";
  } catch (...) {
    failed.fault = EntryFault::Write;
    failed.detail = "the decoding thread failed";
  }
  std::lock_guard<Mutex> lock(mutex_);
  job.result = std::move(failed);
  job.finished = false;
}

bool DecodeWorkers::RunQueuedHere(std::unique_lock<Mutex>& lock, DecodeJob& awaited,
                                  const std::function<void(uint64_t)>& progress) {
  if (!kCallerDecodes || queue_.empty()) return false;
  DecodeJob* job = queue_.front();
  const bool own = job == &awaited;  // the first queued, when no worker has taken it
  // Once no more jobs come, a small one too: the workers that find none
  // left leave the sooner.
  if (!own && (job->data.length < (closed_ ? 0 : kLargeJob) || job->data.length > kCallerJobMost)) return false;
  if (!caller_scratch_) {
    try {
      caller_scratch_ = std::make_unique<EntryScratch>();
    } catch (const std::bad_alloc&) {
      return false;  // the workers take it
    }
  }
  queue_.pop_front();
  running_.push_back(job);
  WakeForQueue();  // this thread is busy for a while
  lock.unlock();
  // The awaited job's progress is told as it comes, another's kept for its turn.
  RunGuarded(*job, *caller_scratch_, own ? progress : nullptr);
  lock.lock();
  running_.erase(std::find(running_.begin(), running_.end(), job));
  job->done = true;
  return true;
}

void DecodeWorkers::Wait(DecodeJob& job, const std::function<void(uint64_t)>& progress) {
  std::unique_lock<Mutex> lock(mutex_);
  size_t shown = 0;
  for (;;) {
    if (job.done || !RunQueuedHere(lock, job, progress))
      AwaitLocked(lock, job, job.data.length < kLargeJob ? kAwaitBatch : 1,
                  [&] { return job.done || shown < job.progress.size(); });
    while (shown < job.progress.size()) {
      uint64_t value = job.progress[shown++];
      lock.unlock();
      if (progress) progress(value);  // the callback runs without the lock: it may take long
      lock.lock();
    }
    if (job.done) return;
  }
}

template <typename Ready>
void DecodeWorkers::AwaitLocked(std::unique_lock<Mutex>& lock, const DecodeJob& job, unsigned ends, Ready ready) {
  if (ready()) return;
  WakeForQueue();  // this thread is about to sleep: the cores are free
  awaited_ = &job;
  await_ends_ = ends;
  progressed_.wait(lock, ready);
  awaited_ = nullptr;
}

void DecodeWorkers::Close() {
  if (!kEndWhenIdle) return;
  std::lock_guard<Mutex> lock(mutex_);
  closed_ = true;
  if (sleeping_ > 0) queued_.notify_all();
}

void DecodeWorkers::Cancel(DecodeJob& job) {
  std::unique_lock<Mutex> lock(mutex_);
  job.cancelled = true;
  auto queued = std::find(queue_.begin(), queue_.end(), &job);
  if (queued != queue_.end()) {
    queue_.erase(queued);
    Drop(job);
  }
  AwaitLocked(lock, job, 1, [&] { return job.done; });
}

}  // namespace zipfmt
