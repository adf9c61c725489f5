#include "norelc_fixture.h"

namespace norelctest {

std::vector<std::string> Lines(const tStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetString(i));
  return lines;
}

void DriverTest::SetUp() {
  HookedTest::SetUp();
  RecordingSession::Log().clear();
  RecordingSession::script() = RecordingSession::Script();
  RecordingSession::made() = 0;
  glbBuildSessionFactory = RecordingSession::Make;
  dir.Write("std.ch", "#command ? [<list,...>] => QOut(<list>)\n");
  dir.Write("KVPIRSKDEF.CH", "#define PIRSK_LOADED\n");
}

void DriverTest::TearDown() {
  driver.reset();
  commandLine.reset();
  glbBuildSessionFactory = nullptr;
}

tNorelc& DriverTest::Driver(const std::vector<std::string>& arguments) {
  words = {"norels.exe"};
  for (std::string word : arguments) {
    for (size_t at = word.find("{dir}"); at != std::string::npos; at = word.find("{dir}"))
      word.replace(at, 5, dir.path());
    words.push_back(word);
  }
  argv.clear();
  for (std::string& word : words) argv.push_back(word.data());
  commandLine = std::make_unique<ParserCommandLine>(static_cast<int>(argv.size()), argv.data());
  driver = std::make_unique<tNorelc>(commandLine.get());
  driver->setServerType("NOREL");
  driver->editorIncludes = dir.path().c_str();
  return *driver;
}

int DriverTest::Run(const std::vector<std::string>& arguments, const char* content) {
  Driver(arguments).content = content;
  return driver->run();
}

std::string DriverTest::Printed() {
  std::string text;
  for (const std::string& line : testhooks::Prints()) text += line;
  return text;
}

}  // namespace norelctest
