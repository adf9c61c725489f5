#include "orvanels/connection_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "log_capture.h"
#include "orvanels/notification_manager.h"
#include "orvanels/utils.h"

namespace {

struct Settings {
  Settings() {
    ConnectionManager::Init();
    NotificationManager::Init();
  }
  // An unknown code page lets paths pass unconverted again, as at start.
  ~Settings() { Conversion::instance().setCode("no-such-code-page"); }

  std::vector<keyValue> Retrieve() {
    std::vector<keyValue> list;
    ConnectionManager::instance_->retrieveSettings("norels", list);
    return list;
  }
  std::string Level() { return Retrieve().at(1).value; }
};

}  // namespace

TEST(ConnectionManager, DefaultsAndChanges) {
  Settings settings;
  ConnectionManager* manager = ConnectionManager::instance_;
  EXPECT_TRUE(manager->isEnableAutoComplete());
  EXPECT_TRUE(manager->isEnableLinter());
  EXPECT_EQ(manager->getIncludes(), "");

  keyValue out;
  manager->changeSetting("NORELS", "AutoComplete", "Basic", out);
  EXPECT_EQ(out.key, "autocomplete");
  EXPECT_EQ(out.value, "Basic");
  std::vector<keyValue> list = settings.Retrieve();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].key, "autocomplete");
  EXPECT_EQ(list[0].value, "Basic");
  EXPECT_EQ(list[1].key, "notificationlevel");
  EXPECT_EQ(list[1].value, "errors and warnings");

  manager->changeSetting("norels", "includes", "/A;/B", out);
  EXPECT_EQ(manager->getIncludes(), "/A;/B");  // kept as given

  manager->changeSetting("norels", "whatever", "x", out);  // unknown keys change nothing
  EXPECT_EQ(out.key, "whatever");
  EXPECT_EQ(settings.Retrieve()[0].value, "Basic");
}

TEST(ConnectionManager, LinterIsOnOnlyForEnabled) {
  Settings settings;
  ConnectionManager* manager = ConnectionManager::instance_;
  for (auto [value, on] : {std::pair{"Enabled", true}, {"disabled", false}, {"ENABLED", true}, {"", false},
                           {"enabled ", false}}) {
    manager->setEnableLinter(value);
    EXPECT_EQ(manager->isEnableLinter(), on) << value;
  }
}

TEST(ConnectionManager, BadValuesThrowOrFallBack) {
  Settings settings;
  ConnectionManager* manager = ConnectionManager::instance_;
  keyValue out;
  struct Case {
    const char* scope;
    const char* key;
    const char* value;
    const char* error;
  } cases[] = {
      {"norels", "autocomplete", "fast", "Invalid autoComplete value."},
      {"other", "autocomplete", "LS", "Invalid scope value."},
      {"", "linter", "enabled", "Invalid scope value."},
  };
  for (const Case& c : cases) {
    try {
      manager->changeSetting(c.scope, c.key, c.value, out);
      ADD_FAILURE() << c.value;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  EXPECT_TRUE(manager->isEnableAutoComplete());
  EXPECT_TRUE(manager->isEnableLinter());
  std::vector<keyValue> list;
  EXPECT_THROW(manager->retrieveSettings("Other", list), std::runtime_error);
  EXPECT_TRUE(list.empty());
}

TEST(ConnectionManager, NotificationLevelsByName) {
  Settings settings;
  ConnectionManager* manager = ConnectionManager::instance_;
  struct Case {
    const char* name;
    int level;
    const char* reported;
  } cases[] = {
      {"none", 0, "none"},
      {"Only Errors", 1, "only errors"},
      {"errors and warnings", 3, "errors and warnings"},
      {"errors warnings and infos", 7, "errors warnings and infos"},
      {"ALL", 15, "all"},
  };
  for (const Case& c : cases) {
    manager->setNotificationLevel(c.name);
    EXPECT_EQ(NotificationManager::instance_->getNotificationLevel(), c.level) << c.name;
    EXPECT_EQ(settings.Level(), c.reported) << c.name;
  }

  LogCapture log;
  keyValue out;
  manager->changeSetting("norels", "notificationlevel", "Verbose", out);
  EXPECT_EQ(out.value, "Verbose");
  EXPECT_EQ(settings.Level(), "only errors");
  EXPECT_NE(log.Text().find("Invalid notificationLevel value. Value=verbose\nSettings to 'only error' level.\n"),
            std::string::npos)
      << log.Text();

  NotificationManager::instance_->setNotificationLevel(8);  // not a named level
  EXPECT_EQ(settings.Level(), "");
}

TEST(ConnectionManager, FileSystemCodePage) {
  Settings settings;
  ConnectionManager* manager = ConnectionManager::instance_;
  std::string converted;

  manager->setFSEncoding("CP1251");
  ASSERT_TRUE(Conversion::instance().fromUtf8ToCode("\xD0\x96", converted));  // Cyrillic Zhe
  EXPECT_EQ(converted, "\xC6");

  LogCapture log;
  manager->setFSEncoding("latin-9");
  EXPECT_NE(log.Text().find("Invalid file system encoding value. Value=latin-9\nSettings to 'cp1252'.\n"),
            std::string::npos);
  ASSERT_TRUE(Conversion::instance().fromUtf8ToCode("\xE2\x82\xAC", converted));  // euro sign
  EXPECT_EQ(converted, "\x80");
}
