// INI files over real temporary folders: parsing, byte-exact rewrites in
// place, reloads after other processes change the file, locked files and the
// shared copy of the server's main INI file.
#include "lib_base/tinifile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "lib_base/servername.h"
#include "lock_holder.h"
#include "self_child.h"
#include "tests/support/temp_dir.h"
#include "test_hooks.h"

using testsupport::TempDir;
using testsupport::ReadFile;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::string Read(tIniFile& ini, const char* section, const char* key, const char* def = "?") {
  tString out;
  ini.ReadString(section, key, def, out);
  return out.Str();
}

std::vector<std::string> Sections(tIniFile& ini) {
  tAutoArray<tString> list;
  ini.ReadSections(list);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list[i]->Str());
  return names;
}

std::vector<std::string> Keys(tIniFile& ini, const char* section) {
  tAutoArray<tString> list;
  ini.ReadKeys(section, list);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list[i]->Str());
  return names;
}

// Moves the file's modification time, as a later write by another program would.
void Touch(const std::string& path, int secondsAhead) {
  struct stat st {};
  stat(path.c_str(), &st);
  const struct timespec times[2] = {{st.st_mtim.tv_sec + secondsAhead, 0}, {st.st_mtim.tv_sec + secondsAhead, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class IniTest : public HookedTest {
 protected:
  TempDir tmp;
};

TEST_F(IniTest, LineKinds) {
  const std::string path = tmp.Write("kinds.ini",
                                     "; top comment\n"
                                     "[a]\n"
                                     "x=1\n"
                                     "[A]\n"
                                     "X=2\n"
                                     "key = some = thing\n"
                                     "  ;note\n"
                                     "  ;a=b\n"
                                     "]no[ header\n"
                                     "x]=[y\n"
                                     "=starts with equals\n"
                                     "quoted=\"q\"\n"
                                     "k=[v]\n"
                                     "inv=12abc\n"
                                     "t=true\n"
                                     "one=1\n"
                                     "two=2\n"
                                     "minus=-1\n"
                                     "empty=\n"
                                     "[  b  ]\n"
                                     "a=1\n"
                                     "b=2");
  tIniFile ini(path.c_str(), "b");
  EXPECT_THAT(Sections(ini), ElementsAre("", "a", "v", "b"));  // "k=[v]" is a header
  EXPECT_EQ(Read(ini, "a", "x"), "2");                           // one section, the key replaced in place
  EXPECT_THAT(Keys(ini, "a"), ElementsAre("x", "key", ";a", "x]", "quoted"));
  EXPECT_EQ(Read(ini, "a", "KEY"), "some = thing");
  EXPECT_EQ(Read(ini, "A", ";a"), "b");
  EXPECT_EQ(Read(ini, "a", "x]"), "[y");
  EXPECT_EQ(Read(ini, "a", "note", "dflt"), "dflt");
  EXPECT_EQ(Read(ini, "a", "quoted"), "\"q\"");
  EXPECT_EQ(Read(ini, nullptr, "b"), "2");  // the last line, without a line end
  EXPECT_EQ(Read(ini, "b", nullptr), "a,b,");
  EXPECT_EQ(Read(ini, "none", nullptr, "d"), "d");
  EXPECT_EQ(Read(ini, "none", "k", nullptr), "");

  struct Number {
    const char* key;
    int integer;
    bool flag;
  };
  const Number numbers[] = {{"inv", 12, true},  {"t", 0, false},    {"one", 1, true},
                            {"two", 2, true},   {"minus", -1, true}, {"empty", 0, false}};
  for (const Number& n : numbers) {
    EXPECT_EQ(ini.ReadInteger("v", n.key, 77), n.integer) << n.key;
    EXPECT_EQ(ini.ReadBool("v", n.key, true), n.flag) << n.key;
  }
  EXPECT_EQ(ini.ReadInteger("v", "absent", 77), 77);
  EXPECT_TRUE(ini.ReadBool("v", "absent", true));
  EXPECT_FALSE(ini.ReadBool("v", "absent", false));
}

TEST_F(IniTest, LineEndsAndLongLines) {
  const std::string longValue(1498, 'x');
  const std::string path = tmp.Write("ends.ini", "[s]\ra=1\r\nb=2\rc=3\nk=" + longValue + "\nz");
  tIniFile ini(path.c_str(), nullptr);
  EXPECT_EQ(Read(ini, "s", "a"), "1");
  EXPECT_EQ(Read(ini, "s", "b"), "2");
  EXPECT_EQ(Read(ini, "s", "c"), "3");
  // 1,500 characters are two lines: 1,023 and the last 477.
  EXPECT_EQ(Read(ini, "s", "k"), std::string(1021, 'x'));
  ASSERT_TRUE(ini.WriteString("s", "n", "v"));
  EXPECT_THAT(ReadFile(path), HasSubstr("k=" + std::string(1021, 'x') + "\n" + std::string(477, 'x') + "\nz\nn=v\n"));
}

TEST_F(IniTest, ByteExactRewriteInPlace) {
  const std::string original =
      "; leading comment\r\n"
      "\r\n"
      "top = 1\r\n"
      "  [ Main ]  \r\n"
      "  ; indented, kept with its blanks  \r\n"
      "Name   =   Value  \r\n"
      "Path=C:\\dir\r\n"
      "\r\n"
      "# trailing comment of Main\r\n"
      "[Other]\r\n"
      "k=v\r\n";
  const std::string path = tmp.Write("exact.ini", original);
  tIniFile ini(path.c_str(), nullptr);
  ASSERT_TRUE(ini.WriteString("Main", "New", "x"));
  const std::string rewritten =
      "; leading comment\n"
      "\n"
      "top=1\n"
      "[Main]\n"
      "  ; indented, kept with its blanks  \n"
      "Name=Value\n"
      "Path=C:\\dir\n"
      "\n"
      "# trailing comment of Main\n"
      "New=x\n"
      "[Other]\n"
      "k=v\n";
  ASSERT_LT(rewritten.size(), original.size());
  EXPECT_EQ(ReadFile(path), rewritten + std::string(original.size() - rewritten.size(), ' '));

  // The padding comes back as one verbatim line of blanks; a key of a new
  // section goes at the end, one of the unnamed section before the first header.
  ASSERT_TRUE(ini.WriteString("Fresh", "a", nullptr));
  ASSERT_TRUE(ini.WriteString("", "lead", "0"));
  const std::string padding(original.size() - rewritten.size(), ' ');
  const std::string expected = "; leading comment\n\ntop=1\nlead=0\n" + rewritten.substr(rewritten.find("[Main]")) +
                               padding + "\n[Fresh]\na=\n";
  EXPECT_EQ(ReadFile(path), expected);

  tIniFile again(path.c_str(), nullptr);
  EXPECT_EQ(Read(again, "main", "name"), "Value");
  EXPECT_EQ(Read(again, nullptr, "lead"), "0");
  EXPECT_EQ(Read(again, "FRESH", "A"), "");
}

TEST_F(IniTest, EraseAndDelete) {
  const std::string path = tmp.Write("erase.ini", "[a]\nx=1\ny=2\n; c\n[b]\nx=3\n");
  tIniFile ini(path.c_str(), "a");
  ASSERT_TRUE(ini.DeleteKey(nullptr, "X"));
  EXPECT_EQ(Read(ini, "a", "x"), "?");
  EXPECT_EQ(Read(ini, "b", "x"), "3");
  ASSERT_TRUE(ini.EraseSection("B"));
  EXPECT_THAT(Sections(ini), ElementsAre("a"));
  EXPECT_TRUE(ini.EraseSection("missing"));  // nothing to remove, still rewritten
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, 14), "[a]\ny=2\n; c\n  ");
  EXPECT_EQ(text.size(), 25u);  // 24 bytes at first; the padding came back as a line, with its line end
}

TEST_F(IniTest, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
  const std::string path = tmp / "new.ini";
  tIniFile ini(path.c_str(), "s");
  EXPECT_EQ(Read(ini, nullptr, "k", "d"), "d");
  const std::string logs = testhooks::AllLogText();
  EXPECT_THAT(logs, HasSubstr("[FATAL][SERVER] "));
  EXPECT_THAT(logs, HasSubstr("Failed to read status of inifile [" + path + "][2][No such file or directory]"));
  EXPECT_THAT(logs, HasSubstr("\n[ERROR][SERVER] ###### read: fail to open: " + path + " error: 2 try: 0\n"));
  ASSERT_TRUE(ini.WriteString(nullptr, "k", "v"));
  EXPECT_EQ(ReadFile(path), "[s]\nk=v\n");

  const std::string empty = tmp.Write("empty.ini", "");
  testhooks::Clear();
  tIniFile none(empty.c_str(), nullptr);
  EXPECT_THAT(testhooks::AllLogText(), HasSubstr("\n[ERROR][SERVER] ###### fail to read: " + empty + " (empty)\n"));
  EXPECT_TRUE(none.WriteString("x", "y", "z"));
  EXPECT_EQ(ReadFile(empty), "[x]\ny=z\n");
}

TEST_F(IniTest, ReloadAfterAnotherProcessRewritesTheFile) {
  const std::string path = tmp.Write("shared.ini", "[s]\nk=old\n");
  tIniFile ini(path.c_str(), nullptr);
  ASSERT_EQ(Read(ini, "s", "k"), "old");
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "[s]\nk=new\nadded=1\n";
    Touch(path, 2);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Read(ini, "s", "k"), "new");
  EXPECT_EQ(ini.ReadInteger("s", "added", 0), 1);

  // A write rereads the file first, so another process's keys survive it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[s]\nk=new\nadded=1\nother=2\n";
  ASSERT_TRUE(ini.WriteString("s", "mine", "3"));
  EXPECT_EQ(ReadFile(path), "[s]\nk=new\nadded=1\nother=2\nmine=3\n");
}

TEST_F(IniTest, LockedFileIsRetried) {
  const std::string path = tmp.Write("locked.ini", "[s]\nk=1\n");
  tIniFile ini(path.c_str(), nullptr);
  {
    LockHolder holder(path, true);
    ASSERT_TRUE(holder.locked());
    testhooks::Clear();
    EXPECT_FALSE(ini.WriteString("s", "k", "2"));
    const std::string logs = testhooks::AllLogText();
    EXPECT_EQ(Count(logs, "###### write: fail to open: " + path + " error: 11 try: 10000\n"), 4);
    EXPECT_EQ(Count(logs, "###### read: fail to open: " + path + " error: 11 try: 10000\n"), 4);
    EXPECT_EQ(Read(ini, "s", "k"), "1");  // the failed change is not kept
  }
  EXPECT_EQ(ReadFile(path), "[s]\nk=1\n");

  // Released while the attempts go on: a later attempt succeeds.
  LockHolder brief(path, true, 150);
  ASSERT_TRUE(brief.locked());
  EXPECT_TRUE(ini.WriteString("s", "k", "3"));
  EXPECT_EQ(ReadFile(path), "[s]\nk=3\n");

  // Readers share: another process's shared lock lets this one read and
  // stops it from writing.
  LockHolder reader(path, false);
  ASSERT_TRUE(reader.locked());
  Touch(path, 5);
  EXPECT_EQ(Read(ini, "s", "k"), "3");
}

// The server's main INI file is parsed once per process and shared: its name
// is fixed for the process's life, so the check runs in a child process.
TEST_F(IniTest, ServerIniIsSharedInASubprocess) {
  const SelfChildRun run = RunSelfInChild("IniDefaultChild.*", {{"NOREL_INI_TEST_DIR", tmp.path()}});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[  PASSED  ] 1 test"));
}

TEST(IniDefaultChild, SharedCopy) {
  const char* dir = getenv("NOREL_INI_TEST_DIR");
  if (!dir) GTEST_SKIP() << "runs only as the child of ServerIniIsSharedInASubprocess";
  testhooks::Clear();
  setQBversion('7');
  const std::string path = std::string(dir) + "/" + getQBIniName();
  std::ofstream(path, std::ios::binary) << "[general]\nport=1\n";
  tIniFile a(path.c_str(), "general"), b(path.c_str(), "general");
  ASSERT_TRUE(a.WriteString(nullptr, "port", "2"));

  // Another program rewrites the file but leaves the time of a's write: b
  // takes the shared copy instead of the bytes on disk.
  struct stat st {};
  stat(path.c_str(), &st);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[general]\nport=9\n";
  const struct timespec times[2] = {st.st_mtim, st.st_mtim};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
  EXPECT_EQ(b.ReadInteger(nullptr, "port", 0), 2);
  EXPECT_TRUE(testhooks::AllLogText().find("was changed by any external tool") == std::string::npos);

  // A change with a new time is noticed, logged and parsed.
  Touch(path, 3);
  EXPECT_EQ(b.ReadInteger(nullptr, "port", 0), 9);
  EXPECT_THAT(testhooks::AllLogText(),
              ::testing::ContainsRegex("\n\\[INFO \\]\\[SERVER\\] ###### thr: [0-9]+ - " + path +
                                       " - was changed by any external tool: Last Write [0-9]+ != [0-9]+ Write != "
                                       "[0-9]+ read!!! \\(reload\\)\n"));
  EXPECT_EQ(a.ReadInteger(nullptr, "port", 0), 9);

  // Only one file is the server's: a second one with the same name elsewhere is not.
  const std::string other = std::string(dir) + "/sub/" + getQBIniName();
  mkdir((std::string(dir) + "/sub").c_str(), 0755);
  std::ofstream(other, std::ios::binary) << "[general]\nport=5\n";
  tIniFile c(other.c_str(), "general");
  EXPECT_EQ(c.ReadInteger(nullptr, "port", 0), 5);
  EXPECT_EQ(a.ReadInteger(nullptr, "port", 0), 9);
}

}  // namespace
