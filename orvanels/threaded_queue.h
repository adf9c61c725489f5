// The language server's threads hand work to each other only through these
// queues. A ThreadedQueue has two first-in, first-out lanes (priority and
// normal) behind its own mutex; it wakes its consumer through a
// MultiQueueWaiter, a condition variable that several queues share so that
// one thread can sleep until any of them holds an item.
//
// Threads: every operation may be called from any thread. A queue's lanes and
// count change only under its mutex; IsEmpty reads the count without it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

struct BaseThreadQueue {
  virtual ~BaseThreadQueue() = default;
  virtual bool IsEmpty() = 0;
};

// Locks the mutexes of a fixed set of queues together (deadlock-free, as
// std::lock does) and unlocks them in list order. A lockable, so that a
// condition variable can sleep with it.
template <typename... Queues>
class MultiQueueLock {
 public:
  explicit MultiQueueLock(Queues*... queues) : queues_(queues...) { lock(); }
  ~MultiQueueLock() { unlock(); }
  MultiQueueLock(const MultiQueueLock&) = delete;
  MultiQueueLock& operator=(const MultiQueueLock&) = delete;

  void lock() {
    std::apply(
        [](auto*... queue) {
          if constexpr (sizeof...(queue) == 1)
            (queue->mutex.lock(), ...);
          else
            std::lock(queue->mutex...);
        },
        queues_);
  }
  void unlock() {
    std::apply([](auto*... queue) { (queue->mutex.unlock(), ...); }, queues_);
  }

 private:
  std::tuple<Queues*...> queues_;
};

struct MultiQueueWaiter {
  // Sleeps with any lockable: a queue's own mutex or a MultiQueueLock.
  std::condition_variable_any cv;

  static bool HasState(std::initializer_list<BaseThreadQueue*> queues) {
    for (BaseThreadQueue* queue : queues)
      if (!queue->IsEmpty()) return true;
    return false;
  }

  // Returns once one of `queues` holds an item (at once if one already
  // does). The item is left in its queue.
  template <typename... Queues>
  void Wait(Queues*... queues) {
    MultiQueueLock<Queues...> lock(queues...);
    while (!HasState({queues...})) cv.wait(lock);
  }
};

template <typename T>
class ThreadedQueue : public BaseThreadQueue {
 public:
  explicit ThreadedQueue(std::shared_ptr<MultiQueueWaiter> waiter) : waiter_(std::move(waiter)) {}

  // Appends to the chosen lane and wakes one thread sleeping on the waiter.
  void Enqueue(T&& item, bool priority) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      (priority ? priorityLane_ : normalLane_).push_back(std::move(item));
      ++totalCount_;
    }
    // notify_one takes the condition variable's own lock, so a consumer
    // between its emptiness check and its sleep cannot miss this.
    waiter_->cv.notify_one();
  }

  // Blocks until an item is there; the priority lane goes first.
  T Dequeue() {
    std::unique_lock<std::mutex> lock(mutex);
    while (priorityLane_.empty() && normalLane_.empty()) waiter_->cv.wait(lock);
    return TakeFront(priorityLane_.empty() ? normalLane_ : priorityLane_);
  }

  // Never blocks. `priorityFirst` false tries the normal lane first.
  std::optional<T> TryDequeue(bool priorityFirst) {
    std::lock_guard<std::mutex> lock(mutex);
    std::deque<T>& first = priorityFirst ? priorityLane_ : normalLane_;
    std::deque<T>& second = priorityFirst ? normalLane_ : priorityLane_;
    if (!first.empty()) return TakeFront(first);
    if (!second.empty()) return TakeFront(second);
    return std::nullopt;
  }

  // Calls `visit` with every waiting item, priority lane first, under the
  // queue's mutex; `visit` must not use the queue.
  template <typename Visit>
  void ForEachWaiting(Visit&& visit) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const T& item : priorityLane_) visit(item);
    for (const T& item : normalLane_) visit(item);
  }

  bool IsEmpty() override { return totalCount_ == 0; }
  int Size() const { return totalCount_; }

  // Public for MultiQueueLock; not recursive.
  std::mutex mutex;

 private:
  T TakeFront(std::deque<T>& lane) {
    T item = std::move(lane.front());
    lane.pop_front();
    --totalCount_;
    return item;
  }

  std::shared_ptr<MultiQueueWaiter> waiter_;
  std::atomic<int> totalCount_{0};
  std::deque<T> priorityLane_;
  std::deque<T> normalLane_;
};
