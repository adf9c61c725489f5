// The execution-replay recorder: start options, the recording filter, the
// line layouts, pending call entries, the record file of each environment
// and the stop with its chunked gzip copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/stringlist.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/env/client_files.h"
#include "tests/vm/replay_recording.h"
#include "tests/vm/replay_trace.h"
#include "tests/vm/workarea_fixtures.h"
#include "vm/values/codeblock.h"
#include "vm/nodes/codeblockref.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/env/rpomanager.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"
#include "vm/nodes/vars.h"

namespace {

// Repositories that know a fixed set of source and function names; a mask
// is a name or a prefix ending in "*", case ignored.
class NamedRpo : public tManagerRpo {
 public:
  bool GetApoInfo(const char*, long double*, eBuildType*, eBinaryType*, int*, int*, int*, eRpoType*) override {
    return false;
  }
  bool ReadApo(const char*, int, void*, eRpoType) override { return false; }
  eRpoType CurrentCompilingType() override { return eRpoNone; }
  tAppMap* getMapbyType(eRpoType) override { return nullptr; }
  void GetSrcNames(const char* mask, tStringList& out) override {
    Match(mask, {"MAIN.PRG", "LIB.PRG", "LIB2.PRG"}, out);
  }
  void GetFuncNames(const char* mask, tStringList& out) override { Match(mask, {"CALC", "CALL2", "SHOW"}, out); }

 private:
  static void Match(const char* mask, std::vector<const char*> names, tStringList& out) {
    std::string m(mask);
    for (char& c : m) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const bool prefix = !m.empty() && m.back() == '*';
    if (prefix) m.pop_back();
    for (const char* name : names)
      if (prefix ? std::string(name).compare(0, m.size(), m) == 0 : m == name) out.AddString(name);
  }
};

tStringList List(std::vector<const char*> texts) {
  tStringList list;
  for (const char* text : texts) list.AddString(text);
  return list;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReplayTest : public ::testing::Test {
 protected:
  ReplayTest() { app.rpoManager = new NamedRpo(); }
  ~ReplayTest() override {
    if (app.replayFile) fclose(app.replayFile);
    app.replayFile = nullptr;
    std::remove(app.DEZMOReplayFileName().Str());
  }

  tNamedVar* Var(const char* name) { return app.baseFrame.VarList()->getVar(name, 10, &app.baseFrame, 1); }

  tPublicEnv app;
};

TEST_F(ReplayTest, StartOptions) {
  struct Case {
    std::vector<const char*> options;
    const char* outName;
    int level;
    int nested;
    const char* option4;  // null: the built-in default
  } cases[] = {
      {{}, "replaykit.trplay", 0, 0, nullptr},
      {{"out.trplay", "3", "1", "opt"}, "out.trplay", 3, 1, "opt"},
      {{"", "x", "0", ""}, "", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outName);
    tStringList options = List(c.options);
    app.replayOption4 = tString();
    EXPECT_EQ(app.DEZMOReplayStart(nullptr, nullptr, nullptr, &options), 1);
    EXPECT_TRUE(app.getDEZMOReplayProfiler());
    EXPECT_STREQ(app.replayOutName.Str(), c.outName);
    EXPECT_EQ(app.replayMaxArrayLevel, c.level);
    EXPECT_EQ(app.replayNestedObjects, c.nested);
    if (c.option4)
      EXPECT_STREQ(app.replayOption4.Str(), c.option4);
    else
      EXPECT_EQ(app.replayOption4.Len(), 64);
    EXPECT_NE(app.replayFile, nullptr);
    EXPECT_EQ(app.DEZMOReplayStop(), -2);
  }
}

TEST_F(ReplayTest, FilterSets) {
  tProgram program(&app);
  program.srcName = "LIB.PRG";
  auto* calc = new tInterFunction();
  calc->fname = "CALC";
  calc->setFName(calc->fname.Str());
  calc->program = &program;
  struct Probe {
    const char* source;  // "" : the innermost call's program (LIB.PRG, in CALC)
    bool recorded;
  };
  struct Case {
    const char* what;
    std::vector<const char*> sources, excludes, functions;
    bool includes;  // an inclusion set exists afterwards
    std::vector<Probe> probes;
  } cases[] = {
      {"no lists: everything", {}, {}, {}, false, {{"MAIN.PRG", true}, {"", true}}},
      {"\"*\" discards the inclusion set and what follows",
       {"*", "MAIN.PRG"}, {}, {"SHOW"}, false, {{"MAIN.PRG", true}, {"LIB.PRG", true}}},
      {"a mask that matches nothing records nothing", {"NONE*"}, {}, {}, true, {{"MAIN.PRG", false}, {"", false}}},
      {"exclusions alone", {}, {"LIB*"}, {}, false,
       {{"MAIN.PRG", true}, {"LIB.PRG", false}, {"LIB2.PRG", false}, {"", false}}},
      {"a source in both lists leaves the inclusion set only", {"MAIN.PRG", "LIB.PRG"}, {"LIB.PRG"}, {}, true,
       {{"MAIN.PRG", true}, {"LIB.PRG", false}, {"LIB2.PRG", false}}},
      {"a source and a function: only that function there", {"LIB.PRG"}, {}, {"CALC"}, true,
       {{"", true}, {"MAIN.PRG", false}}},
      {"a source and another function", {"LIB.PRG"}, {}, {"SHOW", "*", "CALC"}, true, {{"", false}}},
      {"functions without a source list have no effect", {}, {}, {"SHOW"}, false, {{"", true}}},
  };
  app.callStack->push(nullptr, calc, 1, nullptr, 0, &app.baseFrame, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tStringList sources = List(c.sources), excludes = List(c.excludes), functions = List(c.functions);
    app.DEZMOReplayStart(&sources, &excludes, &functions, nullptr);
    EXPECT_EQ(app.replaySrcIncludes != nullptr, c.includes);
    for (const Probe& p : c.probes) EXPECT_EQ(app.getDEZMOReplayProfiler(0, p.source), p.recorded) << p.source;
    // Forced points are recorded whatever the sets say.
    EXPECT_TRUE(app.getDEZMOReplayProfiler(1, "MAIN.PRG"));
    app.DEZMOReplayStop();
    EXPECT_FALSE(app.getDEZMOReplayProfiler(1, "MAIN.PRG"));
    EXPECT_EQ(app.replaySrcIncludes, nullptr);
    EXPECT_EQ(app.replaySrcExcludes, nullptr);
    EXPECT_EQ(app.replayFuncIncludes, nullptr);
  }
  // A mask in both lists is not taken out by name: the exclusion is a set of its own.
  tStringList sources = List({"LIB*"}), excludes = List({"LIB*"});
  app.DEZMOReplayStart(&sources, &excludes, nullptr, nullptr);
  ASSERT_NE(app.replaySrcExcludes, nullptr);
  EXPECT_EQ(app.replaySrcExcludes->PropertyCount(), 2);
  app.DEZMOReplayStop();
  app.callStack->pop(calc, 1);
  app.baseFrame.unregister(calc);
  delete calc;
}

TEST_F(ReplayTest, ValueLines) {
  ReplayRecording recording(app);
  tNamedVar* n = Var("N");
  *n = 2.0;
  tNamedVar* s = Var("S");
  *s = tString("x");
  tNamedVar* at = Var("AT");
  *at = tString("@ref");
  tNamedVar* a = Var("A");
  auto* array = new tVarList();
  *array->newEle() = 1.0;
  *array->newEle() = tString("y");
  *a = array;
  tNamedVar* b = Var("B");
  b->assign(*a);
  tNamedVar* cb = Var("CB");
  tCodeBlock empty(&app.baseFrame);
  cb->setCB(&empty);
  tNamedVar* u = Var("U");
  // {1, {2, {3}}}
  tNamedVar* nested = Var("L");
  auto* innermost = new tVarList();
  *innermost->newEle() = 3.0;
  auto* inner = new tVarList();
  *inner->newEle() = 2.0;
  *inner->newEle() = innermost;
  auto* outer = new tVarList();
  *outer->newEle() = 1.0;
  *outer->newEle() = inner;
  *nested = outer;

  struct Case {
    const char* what;
    tInstrVar* target;
    tInstrVar* value;
    const char* line;
    int level = 0;
  } cases[] = {
      {"a number", n, n, "<V>N (N) (1) = 2"},
      {"a text between quotes", s, s, "<V>S (C) (1) = \"x\""},
      {"a text beginning with @ without them", at, at, "<V>AT (C) (1) = @ref"},
      {"nil", u, u, "<V>U (U) (1) = NIL"},
      {"a code block without a body", cb, cb, "<V>CB (B) (1) = {||}"},
      {"a named array is dumped", a, a,
       "<I>A (A) (1) -> ARRAY (2) [...]\r\nA (A) (1)[1] -> N (1) [1]\r\nA (A) (1)[2] -> C (1) [y]\r\n"},
      {"two holders of one array", b, a, "<V>B = [E]B\r\n"},
      {"nested arrays", nested, nested,
       "<I>L (A) (1) -> ARRAY (2) [...]\r\nL (A) (1)[1] -> N (1) [1]\r\nL (A) (1)[2] -> ARRAY (2) [...]\r\n"
       "L (A) (1)[2][1] -> N (1) [2]\r\nL (A) (1)[2][2] -> ARRAY (1) [...]\r\nL (A) (1)[2][2][1] -> N (1) [3]\r\n"},
      {"arrays from the maximum level down are left out", nested, nested,
       "<I>L (A) (1) -> ARRAY (2) [...]\r\nL (A) (1)[1] -> N (1) [1]\r\nL (A) (1)[2] -> ARRAY (2) [...]\r\n"
       "L (A) (1)[2][1] -> N (1) [2]\r\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tString line;
    app.replayMaxArrayLevel = c.level;
    app.DEZMOReplay_EvaluateVar(c.target, c.value, &app.baseFrame, line);
    EXPECT_EQ(std::string(line.Str()), c.line);
  }
  // The written lines: only the recording points that the filter lets through.
  ReplayVariable(&app.baseFrame, n, n);
  ReplayReturn(&app.baseFrame, s);
  app.replaySrcIncludes = new tHashMap(nullptr);
  ReplayVariable(&app.baseFrame, n, n);
  ReplayReturn(&app.baseFrame, s);
  EXPECT_EQ(recording.Lines(), "<V>N (N) (1) = 2\r\n<RETURN> \"x\"\r\n");
}

// A local reference that is not bound yet shows the frame's variable of its
// name, found over the environment's significant name length.
TEST_F(ReplayTest, AnUnboundLocalReferenceShowsTheFramesVariable) {
  *Var("N") = 2.0;
  *Var("LONGNAME_AB") = 3.0;
  auto* array = new tVarList();
  *array->newEle() = 1.0;
  *Var("A") = array;
  struct Case {
    const char* reference;
    int nameLength;
    const char* notation;
  } cases[] = {
      {"N", 10, "2"},
      {"LONGNAME_AC", 10, "3"},
      {"LONGNAME_AC", 255, "NIL"},
      {"A", 10, "[E]A (A) (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " over " + std::to_string(c.nameLength));
    app.getVarNameLen() = c.nameLength;
    tLocalVarRefIdConst ref(c.reference);
    tString out;
    app.DEZMOReplay_getVarValue(&ref, &app.baseFrame, out, nullptr);
    EXPECT_EQ(std::string(out.Str()), c.notation);
  }
}

TEST_F(ReplayTest, RecordDump) {
  wafix::Drivers drivers;
  tDBEnv db(&app, &drivers);
  drivers.fields.push_back(std::make_unique<DictField>("NAME", 1));
  drivers.fields.push_back(std::make_unique<DictField>("PAID", 8));
  wafix::Definition def("CUST", nullptr);
  {
    tWorkArea area(&db, &def, 0, 1, db.index, 0);
    area.SetAlias("CUST");
    drivers.fields[0]->text = "ACME";
    tString dump;
    app.DEZMOReplay_Table(&area, dump);
    EXPECT_EQ(std::string(dump.Str()), "(CUST)-><V>NAME (C) (4) = \"ACME\"\r\n(CUST)-><V>PAID (L) (4) = .F.");
  }
  tString none = "x";
  app.DEZMOReplay_Table(nullptr, none);
  EXPECT_EQ(none.Len(), 0);
}

TEST_F(ReplayTest, StepLine) {
  ReplayRecording recording(app);
  app.vekPrintDEZMOReplayLogTimeStamp("1/2/2026 3:4:5", 12);
  EXPECT_TRUE(std::regex_match(recording.Lines(), std::regex("<\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d>--12-1/2/2026 3:4:5\r\n")))
      << recording.Lines();
}

TEST_F(ReplayTest, PendingCallEntries) {
  ReplayRecording recording(app);
  // Nothing is recorded: the entries wait.
  app.replaySrcIncludes = new tHashMap(nullptr);
  ReplayCallEntry(&app, "<Push>F\r\n", "<V>A (N) (4) = 1\r\n");
  ReplayCallEntry(&app, "<Push>G\r\n", "");
  EXPECT_STREQ(app.replayPending.Str(), "<Push>F\r\n<Push>G\r\n");
  // A call that returns before anything is recorded leaves no line.
  ReplayCallExit(&app, "G", "<Pop>G\r\n");
  EXPECT_STREQ(app.replayPending.Str(), "<Push>F\r\n");
  // Anything written takes the waiting entries with it.
  app.vekPrintDEZMOReplayLog("%s\r\n", "<V>X (N) (4) = 1");
  EXPECT_EQ(app.replayPending.Len(), 0);
  ReplayCallExit(&app, "F", "<Pop>F\r\n");
  // The pending entry of another form is not taken out, and no exit line follows.
  ReplayCallEntry(&app, "<Push>P:M\r\n", "");
  ReplayCallExit(&app, "M", "<Pop>P:M\r\n");
  EXPECT_STREQ(app.replayPending.Str(), "<Push>P:M\r\n");
  EXPECT_EQ(recording.Lines(), "<Push>F\r\n<V>X (N) (4) = 1\r\n<Pop>F\r\n");
}

// Two environments recording at once, each on its own thread, keep their
// lines in their own files.
TEST_F(ReplayTest, EachEnvironmentHasItsRecordFile) {
  std::string names[2], lines[2];
  auto record = [&](int i) {
    tPublicEnv env;
    env.DEZMOReplayStart(nullptr, nullptr, nullptr, nullptr);
    for (int k = 0; k < 200; ++k) env.vekPrintDEZMOReplayLog("<V>T%d = %d\r\n", i, k);
    fflush(env.replayFile);
    names[i] = env.DEZMOReplayFileName().Str();
    lines[i] = ReadFile(names[i]);
    fclose(env.replayFile);
    env.replayFile = nullptr;
    std::remove(names[i].c_str());
  };
  std::thread first(record, 0), second(record, 1);
  first.join();
  second.join();
  EXPECT_NE(names[0], names[1]);
  for (int i = 0; i < 2; ++i) {
    std::string expected;
    for (int k = 0; k < 200; ++k) expected += "<V>T" + std::to_string(i) + " = " + std::to_string(k) + "\r\n";
    EXPECT_EQ(lines[i], expected);
  }
}

// Server files of the stop below a temporary root folder.
void RootIn(tPublicEnv& app, const testsupport::TempDir& root) {
  app.fileSystem = std::make_unique<tDiskManLocal>("", root.path().c_str());
}

// Writes `count` lines of 97 bytes into the recording and answers them.
std::string Record(tPublicEnv& app, size_t count) {
  std::string written;
  for (size_t i = 0; i < count; ++i) {
    char line[128];
    snprintf(line, sizeof line, "<V>LINE%05zu = %-78s\r\n", i, "text");
    app.vekPrintDEZMOReplayLog("%s", line);
    written += line;
  }
  return written;
}

TEST(ReplayStop, OffAnswersMinusOneAndTouchesNothing) {
  testsupport::TempDir root;
  tPublicEnv app;
  RootIn(app, root);
  EXPECT_EQ(app.DEZMOReplayStop(), -1);
  EXPECT_FALSE(std::ifstream(root / "dezmoreplay.trplay").good());
}

TEST(ReplayStop, TheTraceIsCompressedInChunks) {
  struct Case {
    const char* what;
    size_t lines;
    int chunks;
  } cases[] = {
      {"an empty record", 0, 0},
      {"one chunk", 10, 1},
      {"more than one chunk", 1000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir root;
    tPublicEnv app;
    RootIn(app, root);
    app.DEZMOReplayStart(nullptr, nullptr, nullptr, nullptr);
    const std::string written = Record(app, c.lines);
    const std::string record = app.DEZMOReplayFileName().Str();
    // No client takes the copy: the compressed file stays, the record goes.
    EXPECT_EQ(app.DEZMOReplayStop(), -2);
    EXPECT_FALSE(std::ifstream(record).good());
    EXPECT_FALSE(app.getDEZMOReplayProfiler());
    const std::string packed = ReadFile(root / "dezmoreplay.trplay");
    EXPECT_TRUE(std::ifstream(root / "dezmoreplay.trplay").good());
    std::string plain;
    int chunks = 0;
    EXPECT_TRUE(InflateTrace(packed, plain, chunks));
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(plain, written);
    if (c.chunks > 0) {
      EXPECT_TRUE(std::regex_search(packed.substr(0, 4), std::regex("^[0-9A-F]{4}$")));
    }
  }
}

// The stop hands the compressed trace to the thin client: copied to the
// client machine under the output name, or given to the browser client.
TEST(ReplayStop, TheTraceGoesToTheClient) {
  struct Case {
    const char* what;
    int remote;
    const char* outName;  // null: the start's default
    const char* failing;  // a client request that fails
    int answer;
    const char* clientName;  // where the client finds the trace
    const char* serverName;  // the compressed file left on the server
  } cases[] = {
      {"copied under the default name", 1, nullptr, "", 0, "replaykit.trplay", nullptr},
      {"copied under the given name", 1, "c:\\traces\\run.trplay", "", 0, "traces/run.trplay", nullptr},
      {"the copy fails", 1, nullptr, "FILECREATE", -2, nullptr, "dezmoreplay.trplay"},
      {"the browser gets the output name", 5, "trace.trplay", "", 0, "trace.trplay", nullptr},
      {"the browser without a name", 5, "", "", 0, "dezmoreplay.trplay", nullptr},
      {"the browser does not show it", 5, "trace.trplay", "SENDFILETOREMOTEHTML", -2, "trace.trplay",
       "trace.trplay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir server;
    ClientFiles client;
    client.folder.MakeDir("temp");
    client.folder.MakeDir("traces");
    FileSession app(client, server);
    app.remote = c.remote;
    if (*c.failing) client.failing.insert(c.failing);
    tStringList options = List({c.outName ? c.outName : ""});
    app.DEZMOReplayStart(nullptr, nullptr, nullptr, c.outName ? &options : nullptr);
    const std::string written = Record(app, 5);
    EXPECT_EQ(app.DEZMOReplayStop(), c.answer);
    if (c.clientName) {
      std::string plain;
      int chunks = 0;
      EXPECT_TRUE(InflateTrace(ReadFile(client.folder / c.clientName), plain, chunks));
      EXPECT_EQ(chunks, 1);
      EXPECT_EQ(plain, written);
    }
    // The compressed file stays on the server only when the copy failed.
    for (const char* name : {"dezmoreplay.trplay", "trace.trplay"})
      EXPECT_EQ(std::ifstream(server / (std::string("root/") + name)).good(), c.serverName && strcmp(c.serverName, name) == 0)
          << name;
  }
}

}  // namespace
