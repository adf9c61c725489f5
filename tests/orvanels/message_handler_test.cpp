#include "orvanels/message_handler.h"

#include <gtest/gtest.h>

#include "orvanels/match.h"
#include "orvanels/query.h"
#include "orvanels/queue_manager.h"

TEST(FindFileOrFail, AnUnknownPathGetsOneNewEntry) {
  QueryDatabase db;
  db.files.emplace_back(AbsolutePath("/w/first.gdw"));
  db.file_by_path[AbsolutePath("/w/first.gdw")] = Id<QueryFile>(0);

  QueryFile* file = nullptr;
  int id = -7;
  EXPECT_TRUE(FindFileOrFail(&db, nullptr, std::nullopt, AbsolutePath("/w/new.gdw"), &file, &id));
  EXPECT_EQ(id, 1);
  ASSERT_EQ(db.files.size(), 2u);
  EXPECT_EQ(file, &db.files[1]);
  ASSERT_TRUE(file->def);
  EXPECT_EQ(file->def->path, AbsolutePath("/w/new.gdw"));

  QueryFile* again = nullptr;
  int againId = -7;
  EXPECT_TRUE(FindFileOrFail(&db, nullptr, lsRequestId(), AbsolutePath("/w/new.gdw"), &again, &againId));
  EXPECT_EQ(againId, 1);
  EXPECT_EQ(again, &db.files[1]);
  EXPECT_EQ(db.files.size(), 2u);

  // A path mapped to "no file" gets a fresh entry as well.
  db.file_by_path[AbsolutePath("/w/gone.gdw")] = Id<QueryFile>();
  EXPECT_TRUE(FindFileOrFail(&db, nullptr, std::nullopt, AbsolutePath("/w/gone.gdw"), &file));
  EXPECT_EQ(db.files.size(), 3u);
  EXPECT_EQ(db.file_by_path[AbsolutePath("/w/gone.gdw")].id, 2u);
}

TEST(ShouldIgnoreFileForIndexing, OnlyVersionControlPaths) {
  EXPECT_TRUE(ShouldIgnoreFileForIndexing("git:/w/a.gdw"));
  EXPECT_FALSE(ShouldIgnoreFileForIndexing("/w/git:a.gdw"));
  EXPECT_FALSE(ShouldIgnoreFileForIndexing("/w/a.gdw"));
}

TEST(GroupMatch, WhitelistWinsOverBlacklistWithoutRegardToCase) {
  QueueManager::Init();
  GroupMatch match({".*\\.gdw"}, {".*"});
  std::string reason;
  EXPECT_TRUE(match.IsMatch("/w/MAIN.GDW", &reason));
  EXPECT_FALSE(match.IsMatch("/w/main.prg", &reason));
  EXPECT_EQ(reason, "blacklist \".*\"");
  EXPECT_FALSE(match.IsMatch("/w/main.gdw.bak"));  // the whole value must match

  GroupMatch empty({}, {});
  EXPECT_TRUE(empty.IsMatch("anything"));
  EXPECT_TRUE(QueueManager::instance_->stdoutQueue.IsEmpty());
}

TEST(GroupMatch, APatternThatDoesNotCompileIsShownOnceAndLeftOut) {
  QueueManager::Init();
  GroupMatch match({"(", ".*\\.ch"}, {"[z-a]"});
  EXPECT_EQ(match.whitelist.size(), 1u);
  EXPECT_TRUE(match.blacklist.empty());

  auto& queue = QueueManager::instance_->stdoutQueue;
  auto first = queue.TryDequeue(true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->method, kMethodType_Unknown);
  EXPECT_NE(first->content.find("{\"jsonrpc\":\"2.0\",\"method\":\"window/showMessage\",\"params\":{\"type\":1,"
                                "\"message\":\"dodavi: Parsing EMCAScript regex \\\"(\\\" failed; "),
            std::string::npos)
      << first->content;
  auto second = queue.TryDequeue(true);
  ASSERT_TRUE(second);
  EXPECT_NE(second->content.find("regex \\\"[z-a]\\\" failed; "), std::string::npos);
  EXPECT_TRUE(queue.IsEmpty());
}

// Patterns whose compilation or matching would go deeper than the stack
// allows are refused like patterns that do not compile.
TEST(GroupMatch, PatternsTooDeepOrTooLongToCompileSafelyAreShownAndLeftOut) {
  QueueManager::Init();
  const std::string deep = std::string(100000, '(') + std::string(100000, ')');
  const std::string nested = std::string(101, '(') + "a" + std::string(101, ')');
  const std::string longPattern(100000, 'a');
  // Parentheses that are escaped or stand in a class nest nothing.
  std::string flat = "[" + std::string(200, '(') + "]";
  for (int i = 0; i < 200; ++i) flat += "\\(";
  // Matching runs without backtracking, which has no back-references.
  const std::string backReference = "(a)\\1";
  GroupMatch match({deep, nested, ".*\\.ch", flat}, {longPattern, backReference});
  ASSERT_EQ(match.whitelist.size(), 2u);
  EXPECT_EQ(match.whitelist[1].pattern, flat);
  EXPECT_TRUE(match.blacklist.empty());

  auto& queue = QueueManager::instance_->stdoutQueue;
  for (const std::string* refused : {&deep, &nested, &longPattern, &backReference}) {
    auto shown = queue.TryDequeue(true);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->content.find("\"params\":{\"type\":1,\"message\":\"dodavi: Parsing EMCAScript regex \\\"" +
                                  refused->substr(0, std::min<size_t>(50, refused->find('\\')))),
              std::string::npos);
  }
  EXPECT_TRUE(queue.IsEmpty());

  // The longest values a pattern may meet are matched without recursion.
  std::string longPath = "/w/" + std::string(200000, 'd') + ".ch";
  EXPECT_TRUE(match.IsMatch(longPath));
  EXPECT_TRUE(match.whitelist[0].IsMatch(longPath));
  EXPECT_FALSE(match.whitelist[0].IsMatch(longPath + "x"));
}
