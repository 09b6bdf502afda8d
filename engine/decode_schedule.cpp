#include "engine/decode_schedule.h"

#include <new>

namespace zipfmt {

DecodeSchedule::DecodeSchedule(const ByteSource& archive, uint32_t count, uint64_t bytes, Planner planner)
    : planner_(std::move(planner)) {
  if (unsigned threads = DecodeThreadsFor(count, bytes)) {
    count_ = count;
    // Each worker finds its next job waiting, and a woken one a batch of
    // them (decode_workers.cpp); a job waiting costs an open file, no more.
    ahead_ = 2 * threads + 64;
    slots_.resize(ahead_ + 1);
    workers_ = std::make_unique<DecodeWorkers>(archive, threads);
  }
}

DecodeSchedule::~DecodeSchedule() { Stop(); }

std::unique_ptr<DecodeJob> DecodeSchedule::Plan(uint32_t index) {
  JobPlan plan;
  if (!planner_(index, plan)) return nullptr;
  auto job = std::make_unique<DecodeJob>();
  job->entry = plan.entry;
  job->data = plan.data;
  job->modified = plan.modified;
  job->output = std::move(plan.output);
  job->create_for = std::move(plan.create_for);
  job->folder = std::move(plan.folder);
  if (!workers_->Submit(*job)) return nullptr;
  return job;
}

void DecodeSchedule::Ahead(uint32_t index) {
  if (!workers_) return;
  for (; next_ < count_ && next_ <= index + ahead_; ++next_) {
    Slot& slot = slots_[next_ % slots_.size()];
    if (slot.job) workers_->Cancel(*slot.job);  // only when its entry was never done with
    slot.job.reset();
    slot.index = next_;
    try {
      slot.job = Plan(next_);
    } catch (const std::bad_alloc&) {
      // Decoded on the calling thread when its turn comes.
    }
    if (next_ + 1 == count_) workers_->Close();
  }
}

DecodeJob* DecodeSchedule::Job(uint32_t index) {
  if (slots_.empty()) return nullptr;
  Slot& slot = slots_[index % slots_.size()];
  return slot.index == index ? slot.job.get() : nullptr;
}

void DecodeSchedule::Wait(DecodeJob& job, const std::function<void(uint64_t)>& progress) {
  workers_->Wait(job, progress);
}

void DecodeSchedule::Done(uint32_t index) {
  DecodeJob* job = Job(index);
  if (!job) return;
  workers_->Cancel(*job);  // done already, unless the entry was skipped
  slots_[index % slots_.size()].job.reset();
}

void DecodeSchedule::Stop() {
  workers_.reset();
  slots_.clear();
}

}  // namespace zipfmt
