#include "orvanels/code_complete_cache.h"

#include "orvanels/connection_manager.h"
#include "orvanels/notification_manager.h"

void CodeCompleteCache::LoadDirectives(std::vector<lsCompletionItem>& items) {
  const std::vector<std::string> directives = {"#INCLUDE", "#DEFINE",    "#IFDEF",  "#IFDEFPIRSK", "#ELSE",
                                               "#ENDIF",   "#IFNDEF",    "#COMMAND", "#TRANSLATE", "#ERROR",
                                               "#STDOUT",  "#UNDEF",     "#XCOMMAND"};
  lsCompletionItem item;
  for (const std::string& directive : directives) {
    item.label = directive;
    item.kind = 9;
    item.detail = "Directive";
    item.filterText = directive;
    item.insertText = directive;
    item.insertTextFormat = 1;
    items.push_back(item);
  }
}

void CodeCompleteCache::fillKeywordItems(const std::vector<std::string>& keywords,
                                         std::vector<lsCompletionItem>& items, const std::string& detail) {
  lsCompletionItem item;
  for (const std::string& keyword : keywords) {
    item.label = keyword;
    item.kind = 14;
    item.detail = detail;
    item.filterText = keyword;
    item.insertText = keyword;
    item.insertTextFormat = 1;
    items.push_back(item);
  }
}

void CodeCompleteCache::LoadNorelKeywords(std::vector<lsCompletionItem>& items) {
  fillKeywordItems(norelKeywords, items, "Norel keyword");
}

void CodeCompleteCache::Load4GLKeywords(std::vector<lsCompletionItem>& items) {
  fillKeywordItems(fourGLkeywords, items, "4GL Keyword");
}

void CodeCompleteCache::fillFunctionItems(const std::vector<std::vector<std::string>>& rows,
                                          std::vector<lsCompletionItem>& items) {
  if (rows.empty()) {
    logInfoMessage("Cannot load function list from RPO and Halvor. Check if the Halvor is online and connected.");
    return;
  }
  lsCompletionItem item;
  for (const std::vector<std::string>& row : rows) {
    item.label = row[0];
    item.kind = 3;
    item.detail = row[1];
    item.documentation = row[2];
    item.filterText = row[0];
    item.insertText = row[3];
    item.insertTextFormat = 2;
    items.push_back(item);
  }
}

void CodeCompleteCache::LoadStaticNorelFunctions(std::vector<lsCompletionItem>& items) {
  fillFunctionItems(ConnectionManager::getNorelFunctions(), items);
}

void CodeCompleteCache::LoadStatic4GLFunctions(std::vector<lsCompletionItem>& items) {
  fillFunctionItems(ConnectionManager::get4GLFunctions(), items);
}
