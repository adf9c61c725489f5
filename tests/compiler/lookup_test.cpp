// Names that no frame declares are looked up in real repositories built in a
// temporary folder: the program that defines them is loaded into the
// application and the lookup repeated.
#include <gtest/gtest.h>
#include "../vm/error_answer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "repositoryset_fixture.h"
#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/managerrpo.h"
#include "lib_base/assertexp.h"
#include "vm/env/autoproglist.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/privateenv.h"
#include "vm/env/program.h"
#include "vm/env/proglist.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/env/staticenv.h"
#include "tests/support/engine_host.h"

namespace {

using namespace maptest;
using Set = Halvor::RPO::tManagerRpo;

// One stored program: its source name, the repository, the Norel text whose
// functions and classes the map files, and, when the stored object is to
// differ from what the map says, the text actually stored.
struct Unit {
  eRpoType kind;
  std::string source;
  std::string text;
  std::vector<std::string> classes = {};
  const char* stored = nullptr;
};

class LookupTest : public RepositorySetTest {
 protected:
  void SetUp() override {
    RepositorySetTest::SetUp();
    std::filesystem::create_directories(dir / "Src");
    const std::string ini = dir / "server.ini";
    std::ofstream(ini) << "[ENV]\nSOURCEPATH=" << std::string(dir / "Src") << "\nRPOPREFIX=app\nRPOCUSTOM="
                       << std::string(dir / "custom.rpo") << "\nRPOYELK=" << std::string(dir / "yelk.rpo") << "\n";
    strcpy(IniName(), ini.c_str());
  }
  void TearDown() override {
    local.reset();
    privates.reset();
    app.reset();
    RepositorySetTest::TearDown();
  }

  // Builds the default and custom repositories of the section.
  void Build(const std::vector<Unit>& units) {
    tPublicEnv builder;
    Set set("ENV");
    tString err, errors;
    ASSERT_EQ(set.loadrpos(nullptr, err, 1, 1, 0, eRpoNone), 0) << err.Str();
    for (const Unit& unit : units) {
      Map* map = set.MapByType(unit.kind);
      tProgram stored(unit.source.c_str(), &builder);
      ASSERT_TRUE(Compile(builder, stored, unit.stored ? unit.stored : unit.text.c_str()));
      tProgram filed(unit.source.c_str(), &builder);
      if (unit.stored) ASSERT_TRUE(Compile(builder, filed, unit.text.c_str()));
      tProgram& listed = unit.stored ? filed : stored;
      for (const std::string& name : unit.classes)
        listed.staticEnv()->ClassList().Add(
            new tClassInterface(name.c_str(), nullptr, 0, &listed, 0, nullptr, nullptr));
      tInstrVarStream stream(&builder, 256);
      stored.save(&stream);
      ASSERT_TRUE(map->WriteApo(unit.source.c_str(), 45000, BUILD_FULL, eBinProgram, 0,
                                static_cast<int>(stream.DataLength()), 0, stream.Data()));
      builder.getProgramList().Add(&listed);
      ASSERT_TRUE(map->replacePrgs(&builder, errors)) << errors.Str();
      vmlist::RemoveFirst(builder.getProgramList(), &listed);
    }
    for (eRpoType kind : {eRpoDefault, eRpoCustom}) {
      ASSERT_TRUE(set.MapByType(kind)->save(&builder, err)) << err.Str();
      ASSERT_TRUE(set.MapByType(kind)->EndBuild());
    }
    set.releaseMap();
  }

  static bool Compile(tPublicEnv& env, tProgram& program, const char* text) {
    int line = 0, column = 0;
    tString error;
    if (program.compile(text, &env, line, column, error, 0, 0, 0)) return true;
    ADD_FAILURE() << program.srcName.Str() << ":" << line << ": " << error.Str();
    return false;
  }

  // The application that looks names up, with its repository set opened,
  // and a call's frames to look from.
  tLocalEnv& Open() {
    app = std::make_unique<tPublicEnv>();
    app->serverName = "ENV";
    AnswerErrors(*app);
    tString err;
    EXPECT_EQ(app->RepositorySet() != nullptr, true);
    EXPECT_EQ(static_cast<Set*>(app->rpoManager)->loadrpos(app.get(), err, 1, 0, 0, eRpoNone), 0) << err.Str();
    privates = std::make_unique<tPrivateEnv>(&app->baseFrame, app.get(), nullptr);
    local = std::make_unique<tLocalEnv>(privates.get(), app.get(), nullptr);
    return *local;
  }

  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (int i = 0; i < app->getProgramList().Count(); ++i) names.push_back(app->getProgramList()[i]->srcName.Str());
    return names;
  }

  template <class F>
  static std::string Assertion(F&& f) {
    try {
      f();
    } catch (tAssertException* e) {
      std::string text = e->message ? e->message : "";
      delete e;
      return text;
    }
    return "";
  }

  std::unique_ptr<tPublicEnv> app;
  std::unique_ptr<tPrivateEnv> privates;
  std::unique_ptr<tLocalEnv> local;
};

TEST_F(LookupTest, ARepositoryOnlyFunctionIsLoadedOnceAndFound) {
  Build({{eRpoDefault, "TOOLS.PRG", "FUNCTION Twice(n)\nRETURN n * 2\n"}});
  tLocalEnv& frame = Open();
  // With the check-only flag nothing is read.
  EXPECT_EQ(frame.func("TWICE", -1, 1, 1), CheckOnlyFunctionMark());
  EXPECT_TRUE(Listed().empty());
  EXPECT_TRUE(app->findFunction("twice", -1));
  EXPECT_FALSE(app->findFunction("THRICE", -1));

  tFunction* found = frame.func("twice", -1, 0, 1);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name(), "TWICE");
  EXPECT_EQ(Listed(), std::vector<std::string>{"TOOLS.PRG"});
  tProgram* program = app->getProgramList()[0];
  EXPECT_EQ(program->rpoKind, eRpoDefault);
  EXPECT_EQ(program->buildType, BUILD_FULL);
  EXPECT_EQ(program->objectDate, 45000);
  // The second lookup never reaches the repository: the program stays listed.
  EXPECT_EQ(frame.func("TWICE", -1, 0, 1), found);
  EXPECT_EQ(Listed().size(), 1u);
  // The application frame itself never loads.
  EXPECT_EQ(app->baseFrame.func("NOWHERE", -1, 0, 1), nullptr);
}

TEST_F(LookupTest, LoadProgramListsOnceAndRereadsWhenForced) {
  Build({{eRpoCustom, "ONE.PRG", "FUNCTION U_ONE()\nRETURN 1\n"}});
  Open();
  eRpoType kind = eRpoNone;
  EXPECT_EQ(app->loadProgram("ONE.PRG", false, 1, &kind), CheckOnlyProgramMark());
  EXPECT_EQ(kind, eRpoCustom);
  EXPECT_TRUE(Listed().empty());
  tProgram* first = app->loadProgram("one.prg");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(app->loadProgram("ONE.PRG"), first);
  tProgram* again = app->loadProgram("ONE.PRG", true);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"ONE.PRG", "ONE.PRG"}));
  EXPECT_EQ(app->loadProgram("NONE.PRG"), nullptr);
  EXPECT_EQ(app->loadProgram("NONE.PRG", false, 1), nullptr);
}

// A source in two repositories: the program first read from the default
// one lacks what the custom one's has; the custom one is read as well.
TEST_F(LookupTest, ASourceInTwoRepositoriesIsReloadedFromTheOneThatAnswered) {
  Build({{eRpoDefault, "SHARED.PRG", "FUNCTION Plain()\nRETURN 1\n"},
         {eRpoCustom, "SHARED.PRG", "FUNCTION U_Extra()\nRETURN 2\n"}});
  tLocalEnv& frame = Open();
  ASSERT_NE(frame.func("PLAIN", -1, 0, 1), nullptr);
  ASSERT_EQ(app->getProgramList()[0]->rpoKind, eRpoDefault);
  testhooks::Clear();
  tFunction* extra = frame.func("U_EXTRA", -1, 0, 1);
  ASSERT_NE(extra, nullptr);
  EXPECT_STREQ(extra->name(), "U_EXTRA");
  EXPECT_NE(testhooks::AllLogText().find("] Two or more RPOs with same source name. Rename your source to avoid "
                                         "performance issues. Source: SHARED.PRG\n"),
            std::string::npos)
      << testhooks::AllLogText();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"SHARED.PRG", "SHARED.PRG"}));
}

// What the repository names but the stored program does not declare ends
// the lookup: an assertion for a function, null for a class or 4GL
// function, after one load.
TEST_F(LookupTest, ANameItsStoredProgramLacksEndsAfterOneLoad) {
  Build({{eRpoDefault, "LOST.PRG", "FUNCTION Missing()\nRETURN 1\n", {"GHOST"}, "FUNCTION Spare()\nRETURN 2\n"}});
  tLocalEnv& frame = Open();
  EXPECT_EQ(Assertion([&] { frame.func("MISSING", -1, 0, 1); }), "Failed to load function MISSING at program LOST.PRG");
  EXPECT_EQ(Listed(), std::vector<std::string>{"LOST.PRG"});
  // (from a frame whose owner is the application frame: an owner that is
  // not would look the name up in full and end in the assertion above)
  EXPECT_EQ(privates->func4GL("MISSING"), nullptr);
  EXPECT_EQ(frame.cls("GHOST", 1), nullptr);
  EXPECT_EQ(Listed(), std::vector<std::string>{"LOST.PRG"});
}

TEST_F(LookupTest, ClassesAreFoundInTheRepositoriesAndUnderUsedNamespaces) {
  Build({{eRpoDefault, "SHAPES.PRG", "x := 1\n", {"NS.POINT", "SQUARE"}},
         {eRpoCustom, "MYSHAPES.PRG", "x := 2\n", {"SQUARE"}}});
  tLocalEnv& frame = Open();
  Set* set = static_cast<Set*>(app->rpoManager);
  const struct {
    const char* name;
    int kindIn;  // -1: none given
    const char* source;
    int kindOut;
  } cases[] = {
      {"SQUARE", -1, "SHAPES.PRG", -1}, {"SQUARE", 0, "SHAPES.PRG", 1}, {"SQUARE", 3, "MYSHAPES.PRG", 3},
      {"SQUARE", 2, nullptr, 2},        {"SQUARE", 9, "SHAPES.PRG", 9}, {"CIRCLE", 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    eRpoType kind = static_cast<eRpoType>(c.kindIn);
    const char* source = set->FindClassSource(c.name, c.kindIn < 0 ? nullptr : &kind);
    EXPECT_STREQ(source, c.source) << c.name << " " << c.kindIn;
    if (c.kindIn >= 0) EXPECT_EQ(kind, c.kindOut) << c.name << " " << c.kindIn;
  }

  // The program being read declares the namespaces it uses.
  tProgram reading(app.get());
  reading.usingNamespaces.Add(new tString("OTHER"));
  reading.usingNamespaces.Add(new tString("NS"));
  app->getInstrVarStream().curProgram = &reading;
  tString name("POINT");
  tProgram* loaded = tLocalEnv::clsFindAndLoad(app.get(), name, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->srcName.Str(), "SHAPES.PRG");
  EXPECT_STREQ(name.Str(), "NS.POINT");
  // (reading the program moved the stream on)
  app->getInstrVarStream().curProgram = &reading;
  tClassInterface* point = frame.cls("POINT", 1);
  ASSERT_NE(point, nullptr);
  EXPECT_STREQ(point->ShortClassName(), "NS.POINT");
  app->getInstrVarStream().curProgram = nullptr;
  tString plain("POINT");
  EXPECT_EQ(tLocalEnv::clsFindAndLoad(app.get(), plain, 0), nullptr);
  EXPECT_STREQ(plain.Str(), "POINT");

  // The custom repository overrides a class of another one.
  tClassInterface* square = frame.cls("SQUARE", 1);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->program->rpoKind, eRpoDefault);
  tClassInterface* custom = frame.clsFindCustom(square);
  ASSERT_NE(custom, nullptr);
  EXPECT_NE(custom, square);
  EXPECT_EQ(custom->program->rpoKind, eRpoCustom);
  EXPECT_EQ(frame.clsFindCustom(custom), nullptr);
}

TEST_F(LookupTest, ATemporaryListLetsGoOnlyOfWhatItLoaded) {
  Build({{eRpoDefault, "KEPT.PRG", "FUNCTION Kept()\nRETURN 1\n"},
         {eRpoDefault, "BRIEF.PRG", "FUNCTION Brief()\nRETURN 2\n"}});
  Open();
  tProgram* kept = app->loadProgram("KEPT.PRG");
  ASSERT_NE(kept, nullptr);
  {
    tAutoProgramEnvList temporary(app.get());
    EXPECT_EQ(temporary.loadProgram("kept.prg"), kept);
    tProgram* brief = temporary.loadProgram("BRIEF.PRG");
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(temporary.loadProgram("NONE.PRG"), nullptr);
    EXPECT_EQ(temporary.Count(), 2);  // the load and the failed one
    EXPECT_EQ(Listed(), (std::vector<std::string>{"BRIEF.PRG", "KEPT.PRG"}));
  }
  EXPECT_EQ(Listed(), std::vector<std::string>{"KEPT.PRG"});
  EXPECT_TRUE(app->findFunction("KEPT", -1));
  EXPECT_EQ(app->baseFrame.func("BRIEF", -1, 0, 1), nullptr);  // its functions left with it
}

TEST_F(LookupTest, NoLoadWhileTheApplicationIsDeleted) {
  Build({{eRpoDefault, "ONE.PRG", "FUNCTION One()\nRETURN 1\n"}});
  Open();
  app->deleting = 1;
  testhooks::Clear();
  EXPECT_EQ(app->loadProgram("ONE.PRG"), nullptr);
  EXPECT_NE(testhooks::AllLogText().find("\n[WARN ][SERVER] [Thread "), std::string::npos);
  EXPECT_NE(testhooks::AllLogText().find("] Cannot load program  ONE.PRG on PublicEnv destructor.\n"),
            std::string::npos)
      << testhooks::AllLogText();
  app->deleting = 0;
}

// Through the engine test host: a program calls a function that only the
// repository has.
TEST(MemoryRepositoryHostTest, ARepositoryOnlyFunctionRunsAndPrints) {
  EngineHost host(true);
  ASSERT_EQ(host.Store("FUNCTION Twice(n)\nRETURN n * 2\n", "TOOLS.PRG"), "");
  EXPECT_EQ(host.Run("FUNCTION Main(n)\nRETURN Twice(n) + 1\n", "MAIN.PRG", "MAIN", {20}), "41");
  EXPECT_EQ(host.Run("FUNCTION Main(n)\nRETURN Thrice(n)\n", "MAIN.PRG", "MAIN", {20}),
            "error 12: InterFunctionCall: cannot find function THRICE in AppMap");
}

}  // namespace
