#include "orvanels/connection_manager.h"

#include <stdexcept>

#include "orvanels/catalogs/catalog_rows.h"
#include "orvanels/log.h"
#include "orvanels/notification_manager.h"
#include "orvanels/utils.h"

namespace {

struct NamedLevel {
  const char* name;
  int level;
};
const NamedLevel kNotificationLevels[] = {
    {"none", 0},
    {"only errors", 1},
    {"errors and warnings", 3},
    {"errors warnings and infos", 7},
    {"all", 15},
};

std::string ToLower(std::string text) {
  for (char& c : text)
    if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void CheckScope(const std::string& scope) {
  if (ToLower(scope) != "norels") throw std::runtime_error("Invalid scope value.");
}

std::vector<std::vector<std::string>> CopyRows(std::span<const CatalogRowText> rows) {
  std::vector<std::vector<std::string>> catalog;
  catalog.reserve(rows.size());
  for (const CatalogRowText& row : rows)
    catalog.push_back({std::string(row.name), std::string(row.description), std::string(row.label),
                       std::string(row.snippet)});
  return catalog;
}

}  // namespace

int NotificationLevelFromName(const std::string& lowerCaseName) {
  for (const NamedLevel& entry : kNotificationLevels)
    if (lowerCaseName == entry.name) return entry.level;
  return -1;
}

std::string NotificationLevelName(int level) {
  for (const NamedLevel& entry : kNotificationLevels)
    if (level == entry.level) return entry.name;
  return "";
}

ConnectionManager* ConnectionManager::instance_ = nullptr;

std::vector<std::vector<std::string>> ConnectionManager::getNorelFunctions() { return CopyRows(NorelFunctionRows()); }

std::vector<std::vector<std::string>> ConnectionManager::get4GLFunctions() { return CopyRows(FourGLFunctionRows()); }

void ConnectionManager::Init() {
  delete instance_;
  instance_ = new ConnectionManager();
}

std::string ConnectionManager::getIncludes() const {
  std::lock_guard<std::mutex> lock(includesMutex_);
  return includes;
}

void ConnectionManager::setIncludes(std::string value) {
  std::lock_guard<std::mutex> lock(includesMutex_);
  includes = std::move(value);
}

void ConnectionManager::setEnableLinter(std::string value) { enableLinter = ToLower(value) == "enabled"; }

void ConnectionManager::setEnableAutoComplete(std::string value) {
  value = ToLower(value);
  if (value == "ls")
    enableAutoComplete = true;
  else if (value == "basic")
    enableAutoComplete = false;
  else
    throw std::runtime_error("Invalid autoComplete value.");
}

void ConnectionManager::setFSEncoding(std::string value) {
  value = ToLower(value);
  if (value != "cp1252" && value != "cp1251") {
    LOG_ERROR("Invalid file system encoding value. Value=%s", value.c_str());
    LOG_INFO("Settings to 'cp1252'.");
    value = "cp1252";
  }
  Conversion::instance().setCode(value);
}

void ConnectionManager::setNotificationLevel(std::string value) {
  value = ToLower(value);
  int level = NotificationLevelFromName(value);
  if (level < 0) {
    LOG_ERROR("Invalid notificationLevel value. Value=%s", value.c_str());
    LOG_INFO("Settings to 'only error' level.");
    level = 1;
  }
  NotificationManager::instance_->setNotificationLevel(level);
}

void ConnectionManager::changeSetting(std::string scope, std::string key, std::string value, keyValue& out) {
  key = ToLower(key);
  CheckScope(scope);
  if (key == "includes")
    setIncludes(value);
  else if (key == "fsencoding")
    setFSEncoding(value);
  else if (key == "linter")
    setEnableLinter(value);
  else if (key == "autocomplete")
    setEnableAutoComplete(value);
  else if (key == "notificationlevel")
    setNotificationLevel(value);
  out.key = key;
  out.value = value;
}

void ConnectionManager::retrieveSettings(std::string scope, std::vector<keyValue>& out) {
  CheckScope(scope);
  out.push_back({"autocomplete", enableAutoComplete ? "LS" : "Basic"});
  out.push_back({"notificationlevel", NotificationLevelName(NotificationManager::instance_->getNotificationLevel())});
}
