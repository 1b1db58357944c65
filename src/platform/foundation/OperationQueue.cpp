/*
 * Runs queued operations on one worker thread that lives as long as the queue. Callers append
 * under the mutex and wake the worker, which takes the front operation and runs it with the mutex
 * released, so operations can be added or cancelled meanwhile.
 */
#include "platform/foundation/OperationQueue.h"

#include <pthread.h>

namespace quillet {

// The worker may start before this constructor returns; worker_ is declared last so that
// everything run() uses already exists.
OperationQueue::OperationQueue() : worker_([this] { run(); }) {}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& op : waiting_) op->cancel();
    waiting_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(operation));
  }
  wake_.notify_one();
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard lock(mutex_);
  for (auto& op : waiting_) op->cancel();
  if (running_) running_->cancel();
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size() + (running_ ? 1 : 0);
}

void OperationQueue::run() {
  // Otherwise the worker carries the program's name, and log lines could not tell it from the main thread.
  ::pthread_setname_np(::pthread_self(), kWorkerThreadName);
  for (;;) {
    std::shared_ptr<Operation> op;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      op = waiting_.front();
      waiting_.pop_front();
      // Set under the same lock as the pop, so operationCount() never dips: three queued stay
      // three until the first main() returns.
      running_ = op;
    }
    op->main();
    std::lock_guard lock(mutex_);
    running_.reset();
  }
}

}  // namespace quillet
