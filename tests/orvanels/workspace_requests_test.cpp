#include <gtest/gtest.h>

#include "orvanels/config.h"
#include "orvanels/json.h"
#include "orvanels/message_handler.h"
#include "orvanels/project.h"
#include "orvanels/query.h"
#include "orvanels/queue_manager.h"
#include "orvanels/working_files.h"

extern const MethodType kMethodType_WorkspaceDidChangeWatchedFiles;

namespace {

TEST(WorkspaceDidChangeWatchedFiles, ProjectSourcesAreQueuedOnTheNormalLane) {
  EXPECT_NE(kMethodType_WorkspaceDidChangeWatchedFiles, nullptr);  // links the handler in
  QueueManager::Init();
  Config config;
  Config* saved = g_config;
  g_config = &config;
  Project project;
  project.entries.push_back({AbsolutePath("/w/open.gdw"), {"norelc", "-a"}});
  project.entries.push_back({AbsolutePath("/w/closed.gdw"), {"norelc", "-b"}});
  for (int i = 0; i < 2; ++i) project.entryIndexByPath[project.entries[i].path] = i;
  WorkingFiles workingFiles;
  lsTextDocumentItem item;
  item.uri = lsDocumentUri::FromPath(AbsolutePath("/w/open.gdw"));
  workingFiles.OnOpen(item);
  QueryDatabase db;

  MessageHandler* handler = nullptr;
  for (MessageHandler* each : *MessageHandler::message_handlers)
    if (std::string(each->GetMethodType()) == "workspace/didChangeWatchedFiles") handler = each;
  ASSERT_TRUE(handler);
  handler->project = &project;
  handler->workingFiles = &workingFiles;
  handler->queryDb = &db;

  std::string json = R"({"jsonrpc":"2.0","method":"workspace/didChangeWatchedFiles","params":{"changes":[)"
                     R"({"uri":"file:///w/open.gdw","type":1},{"uri":"file:///w/closed.gdw","type":2},)"
                     R"({"uri":"file:///w/closed.gdw","type":3},{"uri":"file:///w/open.gdw","type":4},)"
                     R"({"uri":"file:///w/other.gdw","type":1},{"uri":"::","type":2}]}})";
  rapidjson::Document document;
  document.Parse(json.c_str());
  JsonReader reader(&document);
  std::unique_ptr<InMessage> message;
  ASSERT_FALSE(MessageRegistry::instance()->Parse(reader, &message));
  handler->Run(std::move(message));

  auto& queue = QueueManager::instance_->indexRequestQueue;
  ASSERT_EQ(queue.Size(), 3);
  struct Expected {
    const char* path;
    const char* secondArgument;
    bool interactive;
    std::optional<std::string> contents;
  } expected[] = {{"/w/open.gdw", "-a", true, std::nullopt},
                  {"/w/closed.gdw", "-b", false, std::nullopt},
                  {"/w/closed.gdw", "-b", false, std::string()}};
  for (const Expected& e : expected) {
    // The normal lane: taking the priority lane first finds nothing there.
    std::optional<Index_Request> request = queue.TryDequeue(true);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, AbsolutePath(e.path));
    EXPECT_EQ(request->args.at(1), e.secondArgument);
    EXPECT_EQ(request->isInteractive, e.interactive) << e.path;
    EXPECT_EQ(request->contents, e.contents) << e.path;
    EXPECT_TRUE(request->cacheManager);
    EXPECT_FALSE(request->id.HasValue());
  }
  g_config = saved;
}

}  // namespace
