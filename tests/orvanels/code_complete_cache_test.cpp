#include "orvanels/code_complete_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "orvanels/connection_manager.h"
#include "orvanels/notification_manager.h"
#include "orvanels/queue_manager.h"
#include "text_fingerprint.h"

namespace {

using Items = std::vector<lsCompletionItem>;

// An item the list held before a loader ran; loaders must leave it alone.
lsCompletionItem Existing() {
  lsCompletionItem item;
  item.label = "existing";
  item.sortText = "00";
  item.priority = 7;
  return item;
}

void ExpectEqual(const lsCompletionItem& a, const lsCompletionItem& b) {
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.detail, b.detail);
  EXPECT_EQ(a.documentation, b.documentation);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.priority, b.priority);
  EXPECT_EQ(a.useAngleBrackets, b.useAngleBrackets);
  EXPECT_EQ(a.sortText, b.sortText);
  EXPECT_EQ(a.filterText, b.filterText);
  EXPECT_EQ(a.insertText, b.insertText);
  EXPECT_EQ(a.insertTextFormat, b.insertTextFormat);
  EXPECT_EQ(a.textEdit.has_value(), b.textEdit.has_value());
}

// What a loader sets, all other fields at their defaults.
lsCompletionItem Expected(const std::string& label, int kind, const std::string& detail,
                          std::optional<std::string> documentation, const std::string& insertText, int format) {
  lsCompletionItem item;
  item.label = label;
  item.kind = kind;
  item.detail = detail;
  item.documentation = std::move(documentation);
  item.filterText = label;
  item.insertText = insertText;
  item.insertTextFormat = format;
  return item;
}

std::vector<std::string> Labels(const Items& items, size_t from = 0) {
  std::vector<std::string> labels;
  for (size_t i = from; i < items.size(); ++i) labels.push_back(items[i].label);
  return labels;
}

// Information messages that reached the editor as log notifications.
int LoggedNotificationsWith(const std::string& text) {
  int count = 0;
  while (auto request = QueueManager::instance_->stdoutQueue.TryDequeue(true))
    if (request->content.find("window/logMessage") != std::string::npos &&
        request->content.find(text) != std::string::npos)
      ++count;
  return count;
}

}  // namespace

TEST(CodeCompleteCache, ItemDefaults) {
  lsCompletionItem item;
  EXPECT_EQ(item.kind, 1);
  EXPECT_EQ(item.insertTextFormat, 1);
  EXPECT_EQ(item.score, 0);
  EXPECT_EQ(item.priority, 0u);
  EXPECT_FALSE(item.useAngleBrackets);
  EXPECT_FALSE(item.documentation);
  EXPECT_FALSE(item.filterText);
  EXPECT_FALSE(item.textEdit);
}

TEST(CodeCompleteCache, DirectivesAppendAfterWhatTheListHolds) {
  Items items = {Existing()};
  CodeCompleteCache::LoadDirectives(items);
  ASSERT_EQ(items.size(), 14u);
  ExpectEqual(items[0], Existing());
  const std::vector<std::string> directives = {"#INCLUDE", "#DEFINE", "#IFDEF",     "#IFDEFPIRSK", "#ELSE",
                                               "#ENDIF",   "#IFNDEF", "#COMMAND",   "#TRANSLATE",  "#ERROR",
                                               "#STDOUT",  "#UNDEF",  "#XCOMMAND"};
  EXPECT_EQ(Labels(items, 1), directives);
  for (size_t i = 1; i < items.size(); ++i)
    ExpectEqual(items[i], Expected(directives[i - 1], 9, "Directive", std::nullopt, directives[i - 1], 1));

  CodeCompleteCache::LoadDirectives(items);
  ASSERT_EQ(items.size(), 27u);
  EXPECT_EQ(Labels(items, 14), directives);
}

TEST(CodeCompleteCache, KeywordItems) {
  Items items = {Existing()};
  CodeCompleteCache::fillKeywordItems({}, items, "Norel keyword");
  ASSERT_EQ(items.size(), 1u);

  CodeCompleteCache::fillKeywordItems({"IF", "fractNumber"}, items, "some detail");
  ASSERT_EQ(items.size(), 3u);
  ExpectEqual(items[0], Existing());
  ExpectEqual(items[1], Expected("IF", 14, "some detail", std::nullopt, "IF", 1));
  ExpectEqual(items[2], Expected("fractNumber", 14, "some detail", std::nullopt, "fractNumber", 1));
}

TEST(CodeCompleteCache, NorelKeywordsInListOrder) {
  Items items;
  CodeCompleteCache::LoadNorelKeywords(items);
  ASSERT_EQ(items.size(), 141u);
  EXPECT_EQ(TextFingerprint(Labels(items)), 0x98f7cb5ee0573208ULL);
  std::vector<std::string> labels = Labels(items);
  for (const lsCompletionItem& item : items) {
    EXPECT_EQ(item.detail, "Norel keyword");
    EXPECT_EQ(item.kind, 14);
  }
  EXPECT_EQ(items[7].insertText, "BEGINSQL ");  // the blank is inserted too
  EXPECT_EQ(items[7].filterText, "BEGINSQL ");
  const std::vector<std::string> outOfOrder = {"ENDCLASS", "ENDSQL", "ENDFOR", "ENDDO", "ENDIF"};
  EXPECT_EQ(std::vector<std::string>(labels.begin() + 38, labels.begin() + 43), outOfOrder);
  EXPECT_EQ(labels[44], "EXP");
  EXPECT_EQ(labels[45], "ENDWHILE");
  EXPECT_EQ(labels[139], "WSRESTFUL");
  EXPECT_EQ(labels[140], "YEAR");
}

TEST(CodeCompleteCache, FourGLKeywordsInListOrder) {
  Items items;
  CodeCompleteCache::Load4GLKeywords(items);
  ASSERT_EQ(items.size(), 326u);
  std::vector<std::string> labels = Labels(items);
  EXPECT_EQ(TextFingerprint(labels), 0x618d509ab0df6e9dULL);
  for (const lsCompletionItem& item : items) EXPECT_EQ(item.detail, "4GL Keyword");
  EXPECT_EQ(labels[2], "fractNumber");
  EXPECT_EQ(labels[4], "intNumber");
  EXPECT_EQ(items[4].insertText, "intNumber");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "controlkey"), labels.end());
  const std::vector<std::string> tail = {"STRINGPART",   "STRINGDQUOTE",  "STRINGEND",
                                         "STRINGSQUOTE", "STRINGSQLPART", "STRINGSQLEND"};
  EXPECT_EQ(std::vector<std::string>(labels.end() - 6, labels.end()), tail);
}

TEST(CodeCompleteCache, FunctionItemsCarryTheWholeRow) {
  Items items = {Existing()};
  CodeCompleteCache::LoadStatic4GLFunctions(items);
  ASSERT_EQ(items.size(), 28u);
  ExpectEqual(items[0], Existing());
  ExpectEqual(items[11], Expected("ADDMEMBER", 3, "4GL Function", "ADDMEMBER( cNomeVar, cNomeMembro, cTipoMembro )",
                                  "ADDMEMBER( ${1:character}, ${2:character}, ${3:character} )", 2));

  Items norel;
  CodeCompleteCache::LoadStaticNorelFunctions(norel);
  std::vector<std::vector<std::string>> catalog = ConnectionManager::getNorelFunctions();
  ASSERT_EQ(norel.size(), catalog.size());
  for (size_t i = 0; i < catalog.size(); ++i) {
    const auto& row = catalog[i];
    ExpectEqual(norel[i], Expected(row[0], 3, row[1], row[2], row[3], 2));
  }
}

TEST(CodeCompleteCache, EmptyCatalogReportsOncePerCallAndAddsNothing) {
  QueueManager::Init();
  NotificationManager::Init();
  const std::string message =
      "Cannot load function list from RPO and Halvor. Check if the Halvor is online and connected.";
  Items items = {Existing()};
  CodeCompleteCache::fillFunctionItems({}, items);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(LoggedNotificationsWith(message), 1);
  CodeCompleteCache::fillFunctionItems({}, items);
  EXPECT_EQ(LoggedNotificationsWith(message), 1);

  CodeCompleteCache::LoadStatic4GLFunctions(items);
  EXPECT_EQ(LoggedNotificationsWith(message), 0);
}
