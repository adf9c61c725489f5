#include "orvanels/queue_manager.h"

QueueManager* QueueManager::instance_ = nullptr;

QueueManager::QueueManager()
    : queryDbWaiter(std::make_shared<MultiQueueWaiter>()),
      indexerWaiter(std::make_shared<MultiQueueWaiter>()),
      stdoutWaiter(std::make_shared<MultiQueueWaiter>()),
      stdoutQueue(stdoutWaiter),
      queryDbQueue(queryDbWaiter),
      queryDbIdMapQueue(queryDbWaiter),
      indexRequestQueue(indexerWaiter),
      indexerIdMapQueue(indexerWaiter),
      onIdMappedQueue(indexerWaiter),
      indexerOnIndexedQueue(indexerWaiter),
      queryDbOnIndexedQueue(queryDbWaiter) {}

void QueueManager::Init() {
  delete instance_;
  instance_ = new QueueManager();
}

void QueueManager::WriteStdout(MethodType method, lsBaseOutMessage& message) {
  Stdout_Request request;
  request.method = method;
  request.content = message.Framed();
  if (auto* log = dynamic_cast<Out_ShowLogMessage*>(&message)) {
    static const char* const kTypeNames[] = {"UNKNOWN", "Error", "Warning", "Info", "Log"};
    int type = static_cast<int>(log->params.type);
    const char* name = type >= 0 && type <= 4 ? kTypeNames[type] : kTypeNames[0];
    request.logText = std::string("[") + name + "] " + log->params.message;
  }
  QueueManager* queues = instance_;
  {
    std::lock_guard<std::mutex> lock(queues->flushMutex_);
    ++queues->stdoutQueued_;
  }
  queues->stdoutQueue.Enqueue(std::move(request), false);
}

void QueueManager::MarkStdoutWritten() {
  {
    std::lock_guard<std::mutex> lock(flushMutex_);
    ++stdoutWritten_;
  }
  flushed_.notify_all();
}

bool QueueManager::FlushStdout(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(flushMutex_);
  uint64_t target = stdoutQueued_;
  return flushed_.wait_for(lock, bound, [&] { return stdoutWritten_ >= target; });
}
