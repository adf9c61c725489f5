// Completion items and the loaders that turn the fixed vocabularies into
// them: preprocessor directives, the keyword tables of both languages and
// the built-in function catalogs (ConnectionManager::getNorelFunctions,
// ConnectionManager::get4GLFunctions).
//
// Threads: the loaders hold no state and take no lock; they run on the
// completion manager's query thread. The keyword tables are filled during
// static initialisation and only read afterwards.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/lsp.h"
#include "orvanels/text_document.h"


// One completion candidate. score, priority and useAngleBrackets serve the
// ranking and include completion and never reach the editor.
struct lsCompletionItem {
  std::string label;
  int32_t kind = 1;  // LSP CompletionItemKind: 1 Text, 3 Function, 9 Module, 14 Keyword
  std::string detail;
  std::optional<std::string> documentation;
  int32_t score = 0;
  uint32_t priority = 0;  // among equal scores, smaller first
  bool useAngleBrackets = false;
  std::string sortText;
  std::optional<std::string> filterText;
  std::string insertText;
  int32_t insertTextFormat = 1;  // LSP InsertTextFormat: 1 plain text, 2 snippet
  std::optional<lsTextEdit> textEdit;
};

// Keyword tables, generated from the data files of orvanels/catalogs/.
extern const std::vector<std::string> norelKeywords;
extern const std::vector<std::string> fourGLkeywords;

// A cached completion result with its lock, as the core hands it to the
// indexer threads; the loaders are its static operations. Every loader
// appends after what `items` holds and never touches those items.
struct CodeCompleteCache {
  std::mutex mutex;

  static void LoadDirectives(std::vector<lsCompletionItem>& items);
  static void fillKeywordItems(const std::vector<std::string>& keywords, std::vector<lsCompletionItem>& items,
                               const std::string& detail);
  static void LoadNorelKeywords(std::vector<lsCompletionItem>& items);
  static void Load4GLKeywords(std::vector<lsCompletionItem>& items);
  static void LoadStaticNorelFunctions(std::vector<lsCompletionItem>& items);
  static void LoadStatic4GLFunctions(std::vector<lsCompletionItem>& items);
  // One function item per catalog row (name, description, label, snippet);
  // an empty catalog reports that the list could not be loaded.
  static void fillFunctionItems(const std::vector<std::vector<std::string>>& rows,
                                std::vector<lsCompletionItem>& items);
};
