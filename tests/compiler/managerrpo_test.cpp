#include "compiler/repository/managerrpo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appmap_fixture.h"
#include "lib_base/memstream.h"
#include "lib_base/pathname.h"
#include "compiler/norelparse/ayaccclass.h"
#include "vm/objects/classintf.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"
#include "vm/server/serverlog.h"

namespace {

using namespace maptest;
using Halvor::RPO::kYelkRpoEnv;
using Set = Halvor::RPO::tManagerRpo;

std::string Bin() {
  tString dir;
  getBinPath(&dir);
  return dir.Str();
}

class SetTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    strcpy(IniName(), "");
  }
  void TearDown() override {
    strcpy(IniName(), "");
    MapTest::TearDown();
  }

  // Writes the server INI file of the test (a new name each time, so that
  // no parsed copy of an earlier one is reused) and makes it the server's.
  void Ini(const std::string& text) {
    const std::string path = dir / ("server" + std::to_string(++inis) + ".ini");
    std::ofstream(path) << text;
    strcpy(IniName(), path.c_str());
  }
  // A section with the three repositories in the test's folder.
  std::string Section(const std::string& env, const std::string& extra = "") {
    std::filesystem::create_directories(dir / "Src");
    return "[" + env + "]\nSOURCEPATH=" + std::string(dir / "Src") + "\nRPOPREFIX=app\nRPOCUSTOM=" +
           std::string(dir / "custom.rpo") + "\nRPOYELK=" + std::string(dir / "yelk.rpo") + "\n" + extra;
  }
  int inis = 0;
};

TEST_F(SetTest, DefaultFileNamesAreComposedFromTheSection) {
  Ini("[ENV1]\nRIVUD=sqlite\nRPOVERSION=120\n[ENV2]\nRIVUD=ctree\nRPOVERSION=120\n[ENV3]\nRPOPREFIX=abc\n"
      "[ENV4]\nRIVUD=Sqlite\n[NORIVUD]\nRPOVERSION=1\n");
  const struct {
    const char* env;
    const char* name;
  } cases[] = {{"ENV1", "tttm120.RPO"}, {"ENV2", "ttcm120.RPO"}, {"ENV3", "abcm.RPO"}, {"ENV4", "tttm.RPO"}};
  for (const auto& c : cases) {
    tString env(c.env), out;
    Set::MountDefaultRpoName(env, out, nullptr);
    EXPECT_STREQ(out.Str(), c.name) << c.env;
  }
  tString env("ENV3"), moved;
  Set::MountDefaultRpoName(env, moved, "/some/Folder/x.rpo");
  EXPECT_STREQ(moved.Str(), "/some/Folder/abcm.RPO");

  const struct {
    const char* env;
    std::string message;
  } refused[] = {
      {"NORIVUD", std::string("Error in  session [NORIVUD] key RIVUD.")},
      {"MISSING", std::string("Session [MISSING] not found in . Verify the \"Environment in the Server\"")},
  };
  for (const auto& r : refused) {
    tString env(r.env), out;
    auto e = CatchAssert([&] { Set::MountDefaultRpoName(env, out, nullptr); });
    ASSERT_NE(e, nullptr) << r.env;
    EXPECT_EQ(apotest::Message(e), r.message);
  }
}

TEST_F(SetTest, TheSetNamesItsFilesAndLowersOnlyTheFileName) {
  Ini("[ENV]\nSOURCEPATH=" + std::string(dir / "Src") + "\nRIVUD=sqlite\nRPOVERSION=120\n"
      "RPOCUSTOM=" + std::string(dir / "My.RPO") + "\n[BARE]\nRPOYELK=" + std::string(dir / "Yelk/Y.RPO") + "\n");
  {
    Set set("ENV");
    EXPECT_EQ(std::string(set.defaultRpoPath.Str()), std::string(dir / "Src/tttm120.rpo"));
    EXPECT_EQ(std::string(set.customRpoPath.Str()), std::string(dir / "My.RPO"));
    EXPECT_EQ(std::string(set.yelkRpoPath.Str()), Bin() + "/yelk.rpo");
    EXPECT_TRUE(set.hasSourcePath && set.hasCustomKey && !set.hasYelkKey);
    tString env("ENV"), custom;
    set.GetRpoNameByType(eRpoCustom, custom, env);
    EXPECT_EQ(std::string(custom.Str()), std::string(dir / "my.rpo"));
    EXPECT_EQ(testhooks::AllLogText().find("SourcePath"), std::string::npos);
  }
  testhooks::Clear();
  Set bare("BARE");
  EXPECT_EQ(std::string(bare.defaultRpoPath.Str()), Bin() + "/halvor.rpo");
  EXPECT_EQ(std::string(bare.customRpoPath.Str()), Bin() + "/custom.rpo");
  const std::string log = testhooks::AllLogText();
  EXPECT_NE(log.find("[WARN ][SERVER] SourcePath Key not defined in the ini file. Using default set to " + Bin() +
                     "/halvor.rpo"),
            std::string::npos);
  EXPECT_NE(log.find("[WARN ][SERVER] RpoCustom Key not defined"), std::string::npos);
  // Without SOURCEPATH but with RPOYELK, a build targets the Yelk file.
  tString env("BARE"), target;
  bare.GetRpoName(target, env, nullptr);
  EXPECT_EQ(std::string(target.Str()), std::string(dir / "Yelk/y.rpo"));
  EXPECT_EQ(bare.getMap(), bare.yelkMap);
  EXPECT_EQ(bare.GetRpoTypeByStatus(eRpoStatusProduction), eRpoYelk);
  EXPECT_EQ(bare.GetRpoTypeByStatus(eRpoStatusNone), eRpoCustom);
}

TEST_F(SetTest, ASetThatCannotBeMadeLeavesNothingBehind) {
  Ini("[NORIVUD]\nSOURCEPATH=" + dir.path() + "\n" + Section("ENV"));
  const int before = tManagerRpo::allmaps.Count();
  const struct {
    const char* env;
    const char* message;
  } cases[] = {
      {"", "ManagerRpo is not inicialized correctly. Please contact TECH"},
      {"NORIVUD", "Error in  session [NORIVUD] key RIVUD."},
  };
  for (const auto& c : cases) {
    auto e = CatchAssert([&] { Set set(c.env); });
    ASSERT_NE(e, nullptr) << c.env;
    EXPECT_EQ(apotest::Message(e), c.message);
    EXPECT_EQ(tManagerRpo::allmaps.Count(), before) << c.env;
  }

  // A file opened exclusively by a build refuses a second set; the maps the
  // refused set had taken are given back.
  Set builder("ENV");
  tString err;
  ASSERT_EQ(builder.loadrpos(nullptr, err, 1, 1, 0, eRpoNone), 0) << err.Str();
  auto e = CatchAssert([&] { Set other("ENV"); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(apotest::Message(e), "RPO in use: Default RPO");
  EXPECT_EQ(builder.yelkMap->useCount, 1);
  EXPECT_EQ(builder.yelkMap->holderCount, 1);
}

TEST_F(SetTest, OpeningReportsTheRepositoryThatFailed) {
  const std::string missing = dir / "no/such/folder";
  Ini(Section("OK") + "[BADDEFAULT]\nSOURCEPATH=" + missing + "\nRPOPREFIX=a\nRPOCUSTOM=" + std::string(dir / "c1.rpo") +
      "\nRPOYELK=" + std::string(dir / "y1.rpo") + "\n" + "[BADYELK]\nSOURCEPATH=" + dir.path() +
      "\nRPOPREFIX=b\nRPOCUSTOM=" + std::string(dir / "c2.rpo") + "\nRPOYELK=" + missing + "/y.rpo\n" +
      "[BADCUSTOM]\nSOURCEPATH=" + dir.path() + "\nRPOPREFIX=c\nRPOCUSTOM=" + missing +
      "/c.rpo\nRPOYELK=" + std::string(dir / "y3.rpo") + "\n" + "[DAMAGEDCUSTOM]\nSOURCEPATH=" + dir.path() +
      "\nRPOPREFIX=d\nRPOCUSTOM=" + std::string(dir / "damaged.rpo") + "\nRPOYELK=" + std::string(dir / "y4.rpo") +
      "\n" + "[OFF]\nSOURCEPATH=" + dir.path() + "\nRPOPREFIX=e\nRPOCUSTOM=" + missing +
      "/c.rpo\nRPOYELK=" + std::string(dir / "y5.rpo") + "\nTURNOFFCUSTOMIZATION=1\n" +
      "[" + std::string(kYelkRpoEnv) + "]\nRPOYELK=" + std::string(dir / "y6.rpo") + "\nRPOCUSTOM=" + missing + "/c.rpo\n");
  apotest::WriteBytes(dir / "damaged.rpo", std::string(1000, 'x'));
  const struct {
    const char* env;
    int result;
    const char* text;  // the start of err
  } cases[] = {
      {"OK", 0, ""},
      {"BADDEFAULT", -1, "Error opening repository file"},
      {"BADYELK", -2, "Error opening repository file"},
      {"BADCUSTOM", -3, "Error opening repository file"},
      {"DAMAGEDCUSTOM", -3, "Invalid RPO signature. Please update your RPO file."},
      {"OFF", 0, ""},
      {kYelkRpoEnv, 0, ""},
  };
  for (const auto& c : cases) {
    Set set(c.env);
    tString err;
    EXPECT_EQ(set.loadrpos(nullptr, err, 1, 0, 0, eRpoNone), c.result) << c.env;
    EXPECT_EQ(std::string(err.Str()).rfind(c.text, 0), 0u) << c.env << ": " << err.Str();
    set.releaseMap();
  }
  Set yelkOnly(kYelkRpoEnv);
  EXPECT_TRUE(yelkOnly.yelkOnly);
  EXPECT_EQ(std::string(yelkOnly.yelkRpoPath.Str()), dir / "y6.rpo");
  EXPECT_EQ(yelkOnly.defaultMap, nullptr);
  EXPECT_EQ(yelkOnly.customMap, nullptr);
}

TEST_F(SetTest, EnvironmentsShareAMapAndTheLastReleaseRemovesIt) {
  Ini(Section("ENV"));
  const int before = tManagerRpo::allmaps.Count();
  auto* a = new Set("ENV");
  auto* b = new Set("ENV");
  Map* shared = a->DefaultAppMap();
  EXPECT_EQ(b->DefaultAppMap(), shared);
  EXPECT_EQ(shared->useCount, 2);
  EXPECT_EQ(shared->holderCount, 2);
  tString err;
  auto e = CatchAssert([&] { a->loadrpos(nullptr, err, 1, 1, 0, eRpoNone); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(apotest::Message(e), "SYMTAB in use for StartBuild");

  a->releaseMap();
  delete a;
  EXPECT_EQ(tManagerRpo::allmaps.Count(), before + 3);
  EXPECT_EQ(shared->useCount, 1);
  b->releaseMap();
  EXPECT_EQ(tManagerRpo::allmaps.Count(), before);
  delete b;

  // A set deleted without releasing its maps also gives them up.
  delete new Set("ENV");
  EXPECT_EQ(tManagerRpo::allmaps.Count(), before);
}

// A source and its functions, classes and calls in one program.
tCompilation Program(const char* source, std::vector<tCompiledFunction> functions,
                     std::vector<tCompiledClass> classes = {}, std::vector<const char*> calls = {}) {
  return Unit(source, std::move(functions), std::move(classes), std::move(calls));
}

TEST_F(SetTest, ABuildIsReadBackByAFreshProcessAcrossTheRepositories) {
  Ini(Section("ENV"));
  {
    Set set("ENV");
    tString err;
    ASSERT_EQ(set.loadrpos(nullptr, err, 1, 1, 0, eRpoNone), 0) << err.Str();
    struct Stored {
      Map* map;
      tCompilation unit;
      long double date;
    };
    const Stored stored[] = {
        {set.DefaultAppMap(),
         Program("MAIN.PRG", {Fn("MAIN", "MAIN.PRG", 2), Fn("U_HOOK", "MAIN.PRG", 8), Fn("ABCDEFGHIJKL", "MAIN.PRG", 12)},
                 {{"SHAPE", "", "MAIN.PRG", false, false}}, {"U_HOOK", "NOWHERE"}),
         45000},
        {set.DefaultAppMap(), Program("LIB.PRG", {Fn("LIBFN", "LIB.PRG", 1)}, {{"ROUND", "SHAPE", "LIB.PRG", false, false}}),
         45001},
        {set.CustomtAppMap(), Program("CUST.PRG", {Fn("U_HOOK", "CUST.PRG", 4), Fn("EXTRA", "CUST.PRG", 6)}), 45002},
    };
    for (const Stored& s : stored) {
      tString bytes("compiled ");
      bytes += s.unit.programs[0].source;
      ASSERT_TRUE(s.map->WriteApo(s.unit.programs[0].source, s.date, BUILD_FULL, eBinProgram, 0, bytes.Len(), 0,
                                  const_cast<char*>(bytes.Str())));
      tString errors;
      ASSERT_TRUE(s.map->replacePrgs(s.unit, errors)) << errors.Str();
    }
    for (Map* map : {set.DefaultAppMap(), set.CustomtAppMap()}) {
      ASSERT_TRUE(map->save(nullptr, err)) << err.Str();
      ASSERT_TRUE(map->EndBuild());
    }
    set.releaseMap();
  }

  const int status = apotest::InChild([&] {
    Set set("ENV");
    tString err;
    if (set.loadrpos(nullptr, err, 1, 0, 0, eRpoNone) != 0) return 1;
    Map* def = set.DefaultAppMap();
    glbFuncNameLen = 255;
    if (def->FunctSrc("ABCDEFGHIJ", 10) == nullptr || def->FunctSrc("ABCDEFGHIJ", -1) != nullptr) return 2;
    eRpoType kind = eRpoNone;
    const char* source = set.FindFunctionSource("U_HOOK", -1, &kind);
    if (!source || strcmp(source, "CUST.PRG") != 0 || kind != eRpoCustom) return 3;
    source = set.FindFunctionSource("u_hook", -1, &kind);
    if (!source || strcmp(source, "MAIN.PRG") != 0 || kind != eRpoDefault) return 4;
    kind = eRpoNone;
    if (set.FindFunctionSource("NOTHERE", -1, &kind) || kind != eRpoNone) return 5;
    tInstrVar sources;
    tStringArray children;
    def->GetSrcArray("", sources);
    if (Strings(sources) != std::vector<std::string>{"LIB.PRG", "MAIN.PRG"}) return 6;
    def->GetChildClassList("SHAPE", children);
    if (children.Count() != 1 || strcmp(children[0]->Str(), "ROUND") != 0) return 7;
    // The calls are loaded only when asked for.
    Map withCalls("ENV", def->rpoFileName.Str(), eRpoDefault);
    if (!OpenForUse(withCalls, true)) return 13;
    TMemoryStream xref, expectedXref;
    withCalls.buildXRef(xref);
    expectedXref.WriteVEKBoolean(1, -1);
    expectedXref.WriteVEKString("MAIN.PRG", -1);
    expectedXref.WriteVEKString("NOWHERE", -1);
    expectedXref.WriteVEKBoolean(0, -1);
    if (xref.DataLength() != expectedXref.DataLength() ||
        memcmp(xref.Data() + xref.HeaderSize(), expectedXref.Data() + expectedXref.HeaderSize(), xref.DataLength()))
      return 8;
    kind = eRpoCustom;
    long double date = 0;
    // Kind 3 skips the default repository.
    if (set.GetApoInfo("MAIN.PRG", &date, nullptr, nullptr, nullptr, nullptr, nullptr, &kind) || kind != eRpoNone)
      return 9;

    // The map's own listing, in source order.
    TMemoryStream own, expectedOwn;
    def->FillMap(own);
    expectedOwn.WriteVEKInt(2 + 4 + 0, -1);
    const struct {
      const char* name;
      const char* source;
      int line;
      long double date;
    } ownRecords[] = {{"LIBFN", "LIB.PRG", 1, 45001},        {"MAIN", "MAIN.PRG", 2, 45000},
                      {"U_HOOK", "MAIN.PRG", 8, 45000},      {"ABCDEFGHIJKL", "MAIN.PRG", 12, 45000},
                      {"ROUND", "LIB.PRG", 0, 45001},        {"SHAPE", "MAIN.PRG", 0, 45000}};
    for (const auto& r : ownRecords) {
      expectedOwn.WriteVEKString(r.name, -1);
      expectedOwn.WriteVEKString(r.source, -1);
      expectedOwn.WriteVEKInt(r.line, -1);
      expectedOwn.WriteVEKChar('T', -1);
      expectedOwn.WriteVEKDatetime(r.date, -1);
    }
    if (own.DataLength() != expectedOwn.DataLength() ||
        memcmp(own.Data() + own.HeaderSize(), expectedOwn.Data() + expectedOwn.HeaderSize(), own.DataLength()))
      return 10;

    // The merged listing: one record per name, custom winning over default.
    TMemoryStream merged, expectedMerged;
    tString filter;
    set.FillMap(merged, filter, 7, err, 1);
    const struct {
      const char* name;
      const char* source;
      int line;
      long double date;
      int kind;
    } records[] = {{"ABCDEFGHIJKL", "MAIN.PRG", 12, 45000, 1}, {"EXTRA", "CUST.PRG", 6, 45002, 3},
                   {"LIBFN", "LIB.PRG", 1, 45001, 1},          {"MAIN", "MAIN.PRG", 2, 45000, 1},
                   {"U_HOOK", "CUST.PRG", 4, 45002, 3},        {"ROUND", "LIB.PRG", 0, 45001, 1},
                   {"SHAPE", "MAIN.PRG", 0, 45000, 1}};
    expectedMerged.WriteVEKInt(7, -1);
    for (const auto& r : records) {
      expectedMerged.WriteVEKString(r.name, -1);
      expectedMerged.WriteVEKString(r.source, -1);
      expectedMerged.WriteVEKInt(r.line, -1);
      expectedMerged.WriteVEKChar('T', -1);
      expectedMerged.WriteVEKDatetime(r.date, -1);
      expectedMerged.WriteVEKInt(0, -1);
      expectedMerged.WriteVEKInt(r.kind, -1);
    }
    if (merged.DataLength() != expectedMerged.DataLength() ||
        memcmp(merged.Data() + merged.HeaderSize(), expectedMerged.Data() + expectedMerged.HeaderSize(),
               merged.DataLength()))
      return 11;
    // The filtered listing selects nothing while no source has information.
    TMemoryStream filtered;
    tString some("X");
    set.FillMap(filtered, some, 1, err, 0);
    if (filtered.DataLength() != 4) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(MergeKArrays, TheHighestListWinsAndADuplicateWithinOneListIsRefused) {
  using Halvor::RPO::CompareEqualToRPOFunctionName;
  using Halvor::RPO::CompareGreaterThanRPOFunctionName;
  using Halvor::RPO::CompareHeapNodeRPO;
  using Halvor::RPO::ElementListInputRPO;
  using Halvor::RPO::tFuncIndex;
  using Halvor::RPO::tMergeEntry;
  using Halvor::RPO::tPrgFunctXRefEle;
  using Merge = CompareHeapNodeRPO<CompareGreaterThanRPOFunctionName>;
  std::vector<std::unique_ptr<tPrgFunctXRefEle>> owned;
  auto list = [&](std::vector<const char*> names, int keyLen) {
    auto* index = new tFuncIndex(keyLen);
    for (const char* n : names) {
      owned.emplace_back(new tPrgFunctXRefEle);
      owned.back()->name = n;
      owned.back()->source = "S";
      index->tArray::Add(owned.back().get());  // as given: the test decides the order
    }
    return ElementListInputRPO{index, keyLen, std::shared_ptr<tArray<tPrgFunctXRefEle>>(index)};
  };
  const struct {
    const char* what;
    std::vector<std::vector<const char*>> lists;
    int keyLen;
    std::vector<std::pair<std::string, int>> out;  // name and list index
  } cases[] = {
      {"one list is copied as it is", {{"B", "A", "A"}}, 255, {{"B", 0}, {"A", 0}, {"A", 0}}},
      {"the later list wins", {{"FOO", "ZED"}, {"foo"}}, 255, {{"foo", 1}, {"ZED", 0}}},
      {"ten positions make one name", {{"ABCDEFGHIJK1"}, {"abcdefghijK2"}}, 10, {{"abcdefghijK2", 1}}},
      {"empty lists are skipped", {{}, {"A"}, {"B"}}, 255, {{"A", 1}, {"B", 2}}},
  };
  for (const auto& c : cases) {
    std::vector<ElementListInputRPO> in;
    for (const auto& l : c.lists) in.push_back(list(l, c.keyLen));
    std::vector<tMergeEntry> out;
    Set::MergeKArrays<Merge, CompareEqualToRPOFunctionName>(in, out);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& e : out) got.push_back({e.first->name, static_cast<int>(e.second.first)});
    EXPECT_EQ(got, c.out) << c.what;
  }
  std::vector<ElementListInputRPO> in = {list({"A", "A"}, 255), list({"B"}, 255)};
  std::vector<tMergeEntry> out;
  auto e = CatchAssert([&] { Set::MergeKArrays<Merge, CompareEqualToRPOFunctionName>(in, out); });
  ASSERT_NE(e, nullptr);
  EXPECT_NE(apotest::Message(e).find("] MergeKArrays - error merging RPOs [duplicate name] - RPO list index [0] - "
                                     "function name 1 [A] - source name 1 [S] - line number 1 [0] - function name 2 [A]"),
            std::string::npos)
      << apotest::Message(e);
}


// Programs compiled by one application, stored by a build and searched by
// another application whose repository set is made through the factory.
TEST_F(SetTest, AnApplicationFindsStoredAnnotatedFunctionsAndGivesBackItsMapsWhenItEnds) {
  Ini(Section("ENV"));
  norelparse::RegisterNorelParser();
  const tManagerRpoFactory savedFactory = glbManagerRpoFactory;
  Halvor::RPO::RegisterManagerRpoFactory();
  {
    tPublicEnv builder;
    Set set("ENV");
    tString err, errors;
    ASSERT_EQ(set.loadrpos(nullptr, err, 1, 1, 0, eRpoNone), 0) << err.Str();
    Map* map = set.DefaultAppMap();
    const struct {
      const char* source;
      const char* text;
      const char* annotated;  // the function that carries "Route", if any
    } sources[] = {{"A.PRG", "FUNCTION U_ONE()\nRETURN 1\nFUNCTION U_TWO()\nRETURN 2\n", "U_ONE"},
                   {"B.PRG", "FUNCTION U_THREE()\nRETURN 3\n", nullptr}};
    for (const auto& src : sources) {
      tProgram program(src.source, &builder);
      int line = 0, column = 0;
      ASSERT_TRUE(program.compile(src.text, &builder, line, column, errors, 0, 0, 0)) << errors.Str();
      tFunctionList& own = program.staticEnv()->FunctionList();
      for (int i = 0; src.annotated && i < own.Count(); ++i)
        if (strcmp(own.Items()[i]->name(), src.annotated) == 0)
          static_cast<tInterFunction*>(own.Items()[i])
              ->annotations.Add(new tAnnotation(new tIdentifier(0u, "Route", false)));
      tInstrVarStream stream(&builder, 256);
      program.save(&stream);
      ASSERT_TRUE(map->WriteApo(src.source, 45000, BUILD_FULL, eBinProgram, 0, static_cast<int>(stream.DataLength()),
                                0, stream.Data()));
      builder.getProgramList().Add(&program);
      ASSERT_TRUE(map->replacePrgs(&builder, errors)) << errors.Str();
    }
    ASSERT_TRUE(map->WriteApo("NOTPRG.PRG", 45000, BUILD_FULL, eBinProgram, 0, 4, 0, const_cast<char*>("junk")));
    ASSERT_TRUE(map->save(&builder, err)) << err.Str();
    ASSERT_TRUE(map->EndBuild());
    set.releaseMap();
  }

  auto app = std::make_unique<tPublicEnv>();
  app->serverName = "ENV";
  tString err;
  auto* set = static_cast<Set*>(glbManagerRpoFactory(app->EnvServer()));
  app->rpoManager = set;
  ASSERT_EQ(set->loadrpos(app.get(), err, 1, 0, 0, eRpoNone), 0) << err.Str();
  Map* map = set->DefaultAppMap();

  using Search = void (Map::*)(const char*, tAutoArray<tString>*, tAutoArray<tString>*, tPublicEnv*, const char*);
  const struct {
    const char* what;
    Search search;
    const char* annotation;
    const char* filter;
    std::vector<std::string> found;  // source, name, ...
  } cases[] = {
      {"by name", &Map::FunctionAnnotation, "route", "", {"A.PRG", "U_ONE"}},
      {"by name, filtered", &Map::FunctionAnnotation, "ROUTE", "*on*", {"A.PRG", "U_ONE"}},
      {"by name, filtered out", &Map::FunctionAnnotation, "Route", "TWO", {}},
      {"by name, other annotation", &Map::FunctionAnnotation, "Other", "", {}},
      {"annotated sources", &Map::QuickFunctionAnnotation, "route", "", {"A.PRG", "U_ONE"}},
      {"annotated sources, filtered out", &Map::QuickFunctionAnnotation, "route", "THREE", {}},
  };
  for (const auto& c : cases) {
    tAutoArray<tString> sources, names;
    (map->*c.search)(c.annotation, &sources, &names, app.get(), c.filter);
    std::vector<std::string> found;
    for (int i = 0; i < sources.Count() && i < names.Count(); ++i) {
      found.push_back(sources[i]->Str());
      found.push_back(names[i]->Str());
    }
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(sources.Count(), names.Count()) << c.what;
    // What the searches loaded is let go of again.
    EXPECT_EQ(app->getProgramList().Count(), 0) << c.what;
  }

  tString name("A.PRG"), text("unchanged");
  EXPECT_TRUE(map->GetSrcCode(app.get(), name, text));
  for (const char* missing : {"NOPE.PRG", "NOTPRG.PRG"}) {
    tString other(missing), kept("unchanged");
    EXPECT_FALSE(map->GetSrcCode(app.get(), other, kept)) << missing;
    EXPECT_STREQ(kept.Str(), "unchanged") << missing;
  }

  // The application's end gives back its use of the shared map.
  Set other("ENV");
  EXPECT_EQ(other.DefaultAppMap(), map);
  EXPECT_EQ(map->useCount, 2);
  app.reset();
  EXPECT_EQ(map->useCount, 1);
  glbManagerRpoFactory = savedFactory;
}

}  // namespace
