#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace quillet {

// A unit of work for an OperationQueue. Cancelling only marks it; an operation that has not
// started does nothing when its turn comes, one that runs decides itself what cancelling means.
class Operation {
 public:
  virtual ~Operation() = default;
  virtual void main() = 0;

  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }

 private:
  std::atomic<bool> cancelled_{false};
};

// A serial queue: one worker thread runs the operations one at a time, in the order added.
class OperationQueue {
 public:
  // The worker thread's name (at most 15 characters, the system's limit).
  static constexpr const char* kWorkerThreadName = "operation-queue";

  OperationQueue();
  // Cancels what waits and joins the worker after the running operation has finished.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::shared_ptr<Operation> operation);
  // Marks every operation still held, the running one included.
  void cancelAllOperations();
  // The waiting operations plus the running one.
  std::size_t operationCount() const;
  // True while the worker thread is the calling thread.
  bool isWorkerThread() const { return std::this_thread::get_id() == worker_.get_id(); }

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Operation>> waiting_;
  std::shared_ptr<Operation> running_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace quillet
