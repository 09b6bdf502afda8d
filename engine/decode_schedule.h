// The scheduling of the decoding: which entries go to the worker threads,
// how far ahead of the calling thread, and how the calling thread takes
// their results back in the archive's order. The calling thread plans each
// job (the caller's answers and the folders stay with it); the workers
// (decode_workers.h) only decode into the job's temporary file, and name a
// new file they made themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/decode_workers.h"

namespace zipfmt {

class DecodeSchedule {
 public:
  struct JobPlan {
    const DirectoryEntry* entry = nullptr;
    EntryData data;                              // the entry's bytes, located
    std::unique_ptr<EntryOutput> output;         // its file; null when the request only tests
    std::string create_for;                      // or the target the worker makes its new file for
    std::shared_ptr<const FolderHandle> folder;  // create_for's folder held open, or null
    int64_t modified = 0;                        // the time the file gets; 0: none
  };
  // Asked on the calling thread, in the entries' order: whether the entry
  // at index may be decoded ahead, and how. False keeps it for the calling
  // thread.
  using Planner = std::function<bool(uint32_t index, JobPlan& plan)>;

  // Workers for count entries as the cores allow; none on a single core.
  // bytes: the entries' sizes once decoded, in all.
  DecodeSchedule(const ByteSource& archive, uint32_t count, uint64_t bytes, Planner planner);
  ~DecodeSchedule();  // stops every job and deletes its file, also one its worker named
  DecodeSchedule(const DecodeSchedule&) = delete;
  DecodeSchedule& operator=(const DecodeSchedule&) = delete;

  // Before the entry at index is taken: the next few entries get their jobs.
  void Ahead(uint32_t index);
  // The job of the entry at index; null when the calling thread decodes it.
  DecodeJob* Job(uint32_t index);
  // Waits for the job, handing each progress value to progress as it comes.
  void Wait(DecodeJob& job, const std::function<void(uint64_t)>& progress);
  // The calling thread is done with the entry at index: a job still at work
  // (its entry was skipped) is stopped, and a file the entry did not keep is
  // deleted, also one its worker named.
  void Done(uint32_t index);
  // Ends every job and worker, and deletes their files; every entry from
  // here on decodes on the calling thread.
  void Stop();

 private:
  std::unique_ptr<DecodeJob> Plan(uint32_t index);

  struct Slot {
    uint32_t index = 0;  // the entry whose job it holds
    std::unique_ptr<DecodeJob> job;
  };

  Planner planner_;
  uint32_t count_ = 0;
  // The jobs from the current entry to the farthest one ahead, entry i in
  // slot i modulo their number: a slot per entry would grow with the
  // archive. Before workers_, which must end before any job goes.
  std::vector<Slot> slots_;
  uint32_t next_ = 0;   // the entries before this one have been considered for a job
  uint32_t ahead_ = 0;  // how many entries after the current one may have a job
  std::unique_ptr<DecodeWorkers> workers_;
};

}  // namespace zipfmt
