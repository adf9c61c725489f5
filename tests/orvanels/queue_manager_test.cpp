#include "orvanels/queue_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Out_Plain : public lsOutMessage<Out_Plain> {
  int id = 4;
};
REFLECT_STRUCT(Out_Plain, jsonrpc, id)

Out_ShowLogMessage LogMessage(int type, const std::string& text) {
  Out_ShowLogMessage out;
  out.displayType = Out_ShowLogMessage::DisplayType::Log;
  out.params.type = static_cast<lsMessageType>(type);
  out.params.message = text;
  return out;
}

}  // namespace

TEST(QueueManager, WriteStdoutQueuesTheFramedMessageInOrder) {
  QueueManager::Init();
  QueueManager* queues = QueueManager::instance_;
  static const char kMethod[] = "shutdown";
  Out_Plain plain;
  QueueManager::WriteStdout(kMethod, plain);
  Out_ShowLogMessage log = LogMessage(3, "hello");
  QueueManager::WriteStdout("", log);

  auto first = queues->stdoutQueue.TryDequeue(true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->method, kMethod);
  EXPECT_EQ(first->content, "Content-Length: 24\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":4}");
  EXPECT_EQ(first->logText, "");

  auto second = queues->stdoutQueue.TryDequeue(true);
  ASSERT_TRUE(second);
  EXPECT_STREQ(second->method, "");
  EXPECT_EQ(second->logText, "[Info] hello");
  EXPECT_NE(second->content.find("\"method\":\"window/logMessage\""), std::string::npos);
  EXPECT_TRUE(queues->stdoutQueue.IsEmpty());
}

TEST(QueueManager, LogTextNamesTheMessageType) {
  QueueManager::Init();
  const char* expected[] = {"[UNKNOWN] t", "[Error] t", "[Warning] t", "[Info] t", "[Log] t", "[UNKNOWN] t"};
  for (int type = 0; type <= 5; ++type) {
    Out_ShowLogMessage log = LogMessage(type, "t");
    QueueManager::WriteStdout("", log);
    EXPECT_EQ(QueueManager::instance_->stdoutQueue.TryDequeue(true)->logText, expected[type]) << type;
  }
}

TEST(QueueManager, FlushStdoutWaitsForTheWriterWithinItsBound) {
  QueueManager::Init();
  QueueManager* queues = QueueManager::instance_;
  EXPECT_TRUE(queues->FlushStdout(0ms));

  Out_Plain plain;
  QueueManager::WriteStdout("", plain);
  QueueManager::WriteStdout("", plain);
  // Nobody writes: the bound ends the wait.
  EXPECT_FALSE(queues->FlushStdout(20ms));

  std::thread writer([queues] {
    for (int i = 0; i < 2; ++i) {
      queues->stdoutQueue.Dequeue();
      queues->MarkStdoutWritten();
    }
  });
  EXPECT_TRUE(queues->FlushStdout(60s));
  writer.join();
}
