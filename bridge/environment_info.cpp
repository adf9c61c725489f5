#include "bridge/environment_info.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <iostream>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace quorin {

namespace {

using boost::property_tree::ptree;

// Settings JSON keeps every scalar as its text (numbers as written, true,
// false and null as words); an object or array in a scalar's place reads as
// the empty text. Where a key occurs twice, the first occurrence counts.

// Converts the key's text when the node has the key; a text that does not
// convert raises the tree's conversion error.
template <typename T>
void readKey(const ptree& node, const char* key, T& field) {
  auto child = node.get_child_optional(ptree::path_type(key, '\0'));
  if (child) field = child->get_value<T>();
}

void readKey(const ptree& node, const char* key, std::optional<std::string>& field) {
  auto child = node.get_child_optional(ptree::path_type(key, '\0'));
  if (child) field = child->data();
}

const ptree& requiredChild(const ptree& node, const char* key) {
  return node.get_child(ptree::path_type(key, '\0'));
}

std::string requiredText(const ptree& node, const char* key) {
  return requiredChild(node, key).get_value<std::string>();
}

// Counts bracket nesting outside strings; true when it stays within the limit.
bool nestingWithin(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

void readEntry(const ptree& entry, EnvironmentInfo& info) {
  readKey(entry, "defragPackAllInfo", info.defragPackAllInfo);
  readKey(entry, "vellocPath", info.vellocPath);
  readKey(entry, "serverVersion", info.serverVersion);
  readKey(entry, "server", info.server);
  readKey(entry, "port", info.port);
  readKey(entry, "user", info.user);
  readKey(entry, "passwordCipher", info.passwordCipher);
  readKey(entry, "includeList", info.includeList);
  std::optional<std::string> language;
  readKey(entry, "orvane_language", language);
  if (language) info.language4gl = *language == "4gl";
  readKey(entry, "secure", info.secure);
  readKey(entry, "ssl", info.ssl);
  readKey(entry, "webappPort", info.webappPort);
  readKey(entry, "websocket", info.websocket);
}

void readRoot(const ptree& root, EnvironmentInfo& info) {
  readKey(root, "startProgram", info.startProgram);
  readKey(root, "compileFolderRegex", info.compileFolderRegex);
  readKey(root, "pathPatchBuild", info.pathPatchBuild);
  readKey(root, "debug_multiThread", info.debugMultiThread);
  readKey(root, "debug_ignoreSourceNotFound", info.debugIgnoreSourceNotFound);
  readKey(root, "debug_showTables", info.debugShowTables);
  readKey(root, "debug_showPrivates", info.debugShowPrivates);
  readKey(root, "debug_showPublic", info.debugShowPublic);
  readKey(root, "debug_showStatics", info.debugShowStatics);
  readKey(root, "debug_ignoredSources", info.debugIgnoredSources);
  std::locale global;  // the classic locale: only ASCII letters change
  for (char& c : info.debugIgnoredSources) c = std::toupper(c, global);
  readKey(root, "compile_force_recompile", info.compileForceRecompile);
  readKey(root, "logger", info.logger);
  readKey(root, "compile_threads", info.compileThreads);
  readKey(root, "workspaceFolders", info.workspaceFolders);
  readKey(root, "enableCoverage", info.enableCoverage);
}

}  // namespace

EnvironmentInfo::EnvironmentInfo(const std::string& json) {
  try {
    if (!nestingWithin(json, kMaxSettingsNesting)) throw std::runtime_error("settings JSON nested too deeply");
    ptree root;
    std::istringstream text(json);
    boost::property_tree::read_json(text, root);

    std::string wanted = requiredText(root, "selectedEnvironment");
    for (const auto& [key, entry] : requiredChild(root, "environments")) {
      bool selected;
      if (!entry.get_child_optional(ptree::path_type("name", '\0'))) {
        std::string name = requiredText(entry, "environment");
        selected = name == wanted;
        if (selected) environment = name;
      } else {
        selected = requiredText(entry, "name") == wanted;
        if (selected) environment = requiredText(entry, "environment");
      }
      if (selected) {
        readEntry(entry, *this);
        break;
      }
    }
    readRoot(root, *this);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
  }
}

}  // namespace quorin
