// The language class "RPO" called by method number, as the engine calls it:
// the argument list padded with nil values up to the declared parameters
// and the number of arguments the caller wrote recorded on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "compiler/repository/rponorel.h"
#include "patch_fixture.h"
#include "tests/support/engine_host.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace {

using patchtest::PatchTest;
using Set = Halvor::RPO::tManagerRpo;
using Map = Halvor::RPO::tAppMap;

tInstrVar* Text(const std::string& text) {
  auto* v = new tInstrVar();
  *v = tString(text.c_str(), 0, text.size());
  return v;
}
tInstrVar* Num(double n) {
  auto* v = new tInstrVar();
  *v = n;
  return v;
}
tInstrVar* Log(bool on) {
  auto* v = new tInstrVar();
  *v = static_cast<unsigned char>(on ? 1 : 0);
  return v;
}

class RpoClassTest : public PatchTest {
 protected:
  void SetUp() override {
    PatchTest::SetUp();
    app = &NewApp();
    cls = app->baseFrame.cls("RPO", 1);
    ASSERT_NE(dynamic_cast<tRPOInterface*>(cls), nullptr);
  }
  void TearDown() override {
    holders.clear();
    PatchTest::TearDown();
  }

  // Calls method `index` with the values given (owned by the list, which is
  // padded to the signature's parameters); `args` receives the list.
  tInstrVar Call(tRPONorel* object, int index, std::vector<tInstrVar*> values = {},
                 std::unique_ptr<tStatList>* args = nullptr) {
    auto list = std::make_unique<tStatList>(1u);
    for (tInstrVar* v : values) list->Add(v);
    list->passedCount = static_cast<int>(values.size());
    const int declared = static_cast<int>(strlen(Method(index)->Signature()) / 2);
    while (list->Count() < declared) list->Add(new tInstrVar());
    tInstrVar result;
    cls->MethodCall(&app->baseFrame, object, index, list.get(), &result);
    if (args) *args = std::move(list);
    return result;
  }
  tFunction* Method(int index) {
    for (int i = 0; i < cls->methods.Count(); ++i)
      if (cls->methods[i]->Id() == index) return cls->methods[i];
    ADD_FAILURE() << "no method " << index;
    return cls->methods[0];
  }
  bool True(tRPONorel* object, int index, std::vector<tInstrVar*> values = {}) {
    tInstrVar r = Call(object, index, std::move(values));
    return r.Type() == 'L' && static_cast<unsigned char>(r) != 0;
  }
  // A new object held by a variable, as a program holds it.
  tRPONorel* New(std::vector<tInstrVar*> values = {}) {
    tInstrVar made = Call(nullptr, tRPONorel::mNew, std::move(values));
    auto* object = dynamic_cast<tRPONorel*>(made.get_tClassInstance());
    holders.push_back(std::make_unique<tInstrVar>());
    holders.back()->assignObj(object);
    return object;
  }
  std::string Aux() const { return dir / "aux.rpo"; }

  // Compiles and stores each source in a build of `path`, through a
  // standalone object of its own.
  void Build(const std::string& path, const std::vector<std::pair<std::string, std::string>>& sources) {
    tRPONorel* o = New({Log(true)});
    ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(path)})) << o->errStr.Str();
    ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(false)})) << o->errStr.Str();
    for (const auto& [name, text] : sources)
      ASSERT_TRUE(True(o, tRPONorel::mCompile, {Text(name), Text(text), Num(45000), Num(77)})) << o->errStr.Str();
    ASSERT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();
    EXPECT_TRUE(True(o, tRPONorel::mClose));
  }
  std::vector<double> ApoInfo(tRPONorel* o, const std::string& name) {
    tInstrVar info = Call(o, tRPONorel::mGetApoInfo, {Text(name)});
    std::vector<double> out;
    if (info.currentLetter() != 'A') return out;
    tVarList* list = info.get_tVarList();
    for (int i = 0; i < list->Count(); ++i)
      out.push_back((*list)[i]->currentLetter() == 'D' ? static_cast<double>(static_cast<long double>(*(*list)[i]))
                                                        : (*list)[i]->get_vekdouble());
    return out;
  }

  tPublicEnv* app = nullptr;
  tClassInterface* cls = nullptr;
  std::vector<std::unique_ptr<tInstrVar>> holders;
};

TEST_F(RpoClassTest, TheDeclarationItsPropertiesAndTheirTypes) {
  EXPECT_STREQ(cls->className.Str(), "RPO");
  const char* names[] = {"New",     "Open",   "Close",      "StartBuild", "EndBuild", "Compile",
                         "RemProg", "PreComp", "SaveApo",   "Chksum",     "GetRpoInfo", "GetApoInfo",
                         "BasicOpCB", "SaveRes", "GenPatch", "Compile4GL", "SaveApo4GL", "GenFunctionCall"};
  ASSERT_EQ(cls->methods.Count(), 18);
  for (int i = 0; i < 18; ++i) EXPECT_STRCASEEQ(Method(i)->name(), names[i]) << i;
  EXPECT_STREQ(Method(tRPONorel::mCompile)->Signature(), "CRCRNRNRLO*O");
  EXPECT_STREQ(Method(tRPONorel::mGenPatch)->Signature(), "CRCRNRCR*O");

  const char expected[] = "?CNNAACC?";
  for (int index = 0; index <= 8; ++index) {
    char type = '?';
    cls->GetValueType(nullptr, index, type);
    EXPECT_EQ(type, expected[index]) << index;
  }

  tRPONorel* o = New();
  EXPECT_FALSE(o->standalone);
  EXPECT_TRUE(New({Log(true)})->standalone);
  std::unique_ptr<tInstrVar> list(Text(""));
  list->setNil();
  list->ValueType('A');
  cls->SetProperty(o, 4, list.get());
  std::unique_ptr<tInstrVar> col(Num(7.9));
  cls->SetProperty(o, 3, col.get());
  EXPECT_EQ(o->errCol, 7);
  EXPECT_EQ(o->errLine, 0);
  std::unique_ptr<tInstrVar> header(Text("head"));
  cls->SetProperty(o, 6, header.get());
  tInstrVar out;
  cls->GetProperty(o, 6, &out);
  EXPECT_EQ(std::string(out.get_tString().Str()), "head");
  cls->GetProperty(o, 4, &out);
  EXPECT_EQ(out.currentLetter(), 'A');
}

TEST_F(RpoClassTest, ChecksumOfASourceText) {
  const struct {
    std::string text;
    double sum;
  } cases[] = {{"", 0}, {"abc", 2960003}, {"a", 1}, {std::string(10000, 'x'), -1}};
  for (const auto& c : cases) {
    tInstrVar r = Call(New(), tRPONorel::mChksum, {Text(c.text)});
    if (c.sum >= 0) {
      EXPECT_EQ(r.get_vekdouble(), c.sum) << c.text.size();
    } else {
      // Exactly 10,000 bytes contribute 0 for their length; the weighted sum
      // of 'x' (120) over positions 0..9999 is 120 * 49995000.
      const double s = 120.0 * 49995000.0;
      EXPECT_EQ(r.get_vekdouble(), std::floor(s - std::floor(s / 390539) * 390539) * 10000);
    }
  }
}

TEST_F(RpoClassTest, WithoutARepositoryFileOrABuild) {
  tRPONorel* o = New();
  tInstrVar info = Call(o, tRPONorel::mGetRpoInfo);
  EXPECT_EQ(info.currentLetter(), 'A');
  EXPECT_EQ(info.get_tVarList()->Count(), 0);
  EXPECT_STREQ(o->errStr.Str(), "auxiliar RPO not found");
  EXPECT_EQ(Call(o, tRPONorel::mGetApoInfo, {Text("X.GDW")}).currentLetter(), 'U');
  EXPECT_FALSE(True(o, tRPONorel::mEndBuild));
  EXPECT_STREQ(o->errStr.Str(), "auxiliar RPO not found");

  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())})) << o->errStr.Str();
  EXPECT_STREQ(o->rpoName.Str(), Aux().c_str());
  // Open again: already open, the text left as it was.
  o->errStr = "kept";
  EXPECT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())}));
  EXPECT_STREQ(o->errStr.Str(), "kept");
  const struct {
    int method;
    std::vector<tInstrVar*> args;
  } stores[] = {{tRPONorel::mEndBuild, {}},
                {tRPONorel::mRemProg, {Text("A.GDW")}},
                {tRPONorel::mSaveApo, {Text("A.GDW"), Num(1), Num(1), Text("x")}},
                {tRPONorel::mSaveRes, {Text("A.BMP"), Num(1), Num(1), Text("x")}},
                {tRPONorel::mCompile, {Text("A.GDW"), Text("RETURN 1\n"), Num(1), Num(1)}},
                {tRPONorel::mGenPatch, {Text("master/"), Text("out/"), Num(2), Text("")}}};
  for (const auto& s : stores) {
    EXPECT_FALSE(True(o, s.method, s.args)) << s.method;
    EXPECT_STREQ(o->errStr.Str(), "Missing StartBuild ") << s.method;
  }
  EXPECT_TRUE(True(o, tRPONorel::mClose));
  EXPECT_EQ(holders.back()->currentLetter(), 'U');
}

TEST_F(RpoClassTest, ABuildStoresTheObjectWithItsChecksum) {
  const std::string source = "FUNCTION U_TWICE(n)\nRETURN n * 2";
  tRPONorel* o = New({Log(true)});
  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())})) << o->errStr.Str();
  ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(true)})) << o->errStr.Str();
  tString text(source.c_str());
  const double sum = tRPONorel::GenCheckSum(text);
  std::unique_ptr<tStatList> args;
  tInstrVar r = Call(o, tRPONorel::mCompile, {Text("twice.gdw"), Text(source), Num(45000), Num(sum)}, &args);
  ASSERT_TRUE(r.Type() == 'L' && static_cast<unsigned char>(r)) << o->errStr.Str();
  // Argument 6 receives the compiled object, whatever the update.
  EXPECT_GT((*args)[5]->get_tString().Len(), 0);
  ASSERT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();
  EXPECT_FALSE(True(o, tRPONorel::mEndBuild));
  EXPECT_STREQ(o->errStr.Str(), "Missing StartBuild ");

  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())})) << o->errStr.Str();
  const std::vector<double> info = ApoInfo(o, "TWICE.GDW");
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[0], BUILD_FULL);
  EXPECT_EQ(info[1], eBinProgram);
  EXPECT_EQ(info[2], 45000);
  EXPECT_EQ(info[3], sum);
  EXPECT_EQ(info[4], 0);
  // The listing holds the object beside the map streams, with the same fields.
  tInstrVar all = Call(o, tRPONorel::mGetRpoInfo);
  int found = 0;
  for (int i = 0; i < all.get_tVarList()->Count(); ++i) {
    tVarList* row = (*all.get_tVarList())[i]->get_tVarList();
    ASSERT_EQ(row->Count(), 7);
    if (std::string((*row)[0]->get_tString().Str()) != "TWICE.GDW") continue;
    ++found;
    EXPECT_EQ((*row)[4]->get_vekdouble(), sum);
    EXPECT_EQ((*row)[5]->get_vekdouble(), 0);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(RpoClassTest, OpenRefusesAFunctionTheMainRepositoryHasUnlessStandalone) {
  Build(Repository(), {{"main.gdw", "FUNCTION U_SHARED()\nRETURN 1\n"}});
  Build(Aux(), {{"other.gdw", "FUNCTION U_SHARED()\nRETURN 2\n"}});
  // The builder's own set gives its maps back: the reader's set reads them.
  Close(*app);
  tPublicEnv& reader = NewApp();
  auto* set = new Set("ENV");
  reader.rpoManager = set;
  tString err;
  ASSERT_EQ(set->loadrpos(&reader, err, 1, 0, 0, eRpoNone), 0) << err.Str();
  app = &reader;
  cls = reader.baseFrame.cls("RPO", 1);
  tRPONorel* o = New();
  EXPECT_FALSE(True(o, tRPONorel::mOpen, {Text(Aux())}));
  EXPECT_STREQ(o->errStr.Str(), "function U_SHARED already exist in main RPO");
  tRPONorel* free = New({Log(true)});
  EXPECT_TRUE(True(free, tRPONorel::mOpen, {Text(Aux())})) << free->errStr.Str();
  EXPECT_TRUE(True(free, tRPONorel::mClose));
  Close(reader);
}

TEST_F(RpoClassTest, CompileFailuresNameTheFileAndLine) {
  tRPONorel* o = New({Log(true)});
  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())}));
  ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(false)}));
  EXPECT_FALSE(True(o, tRPONorel::mCompile, {Text("test.gdw"), Text("FUNCTION U_A()\nRETURN 1 +* 2\n"), Num(1),
                                             Num(1)}));
  // The parser engine's own message becomes the fixed syntax error text.
  EXPECT_STREQ(o->errStr.Str(), "TEST.GDW(2)   C2003 Syntax Error");
  EXPECT_EQ(o->errLine, 2);
  auto* map = static_cast<Map*>(app->auxiliaryEnv->auxMapSlot);
  EXPECT_TRUE(map->isBadPrg("TEST.GDW"));
  EXPECT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();
}

TEST_F(RpoClassTest, CompileWithoutUpdateThenSaveApo) {
  tRPONorel* o = New({Log(true)});
  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())}));
  ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(false)}));
  std::unique_ptr<tStatList> args;
  tInstrVar r = Call(o, tRPONorel::mCompile,
                     {Text("late.gdw"), Text("FUNCTION U_LATE()\nRETURN 3"), Num(1), Num(1), Log(false)}, &args);
  ASSERT_TRUE(static_cast<unsigned char>(r)) << o->errStr.Str();
  // The caller's source is not changed by the call; the object came back.
  const tString object = (*args)[5]->get_tString();
  ASSERT_GT(object.Len(), 0);
  EXPECT_TRUE(ApoInfo(o, "LATE.GDW").empty());
  std::string bytes(object.Str(), object.Len());
  EXPECT_TRUE(True(o, tRPONorel::mSaveApo, {Text("late.gdw"), Num(45001), Num(99), Text(bytes)})) << o->errStr.Str();
  const std::vector<double> info = ApoInfo(o, "LATE.GDW");
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[3], 99);
  EXPECT_EQ(info[5], static_cast<double>(bytes.size()));

  EXPECT_FALSE(True(o, tRPONorel::mSaveApo, {Text("junk.gdw"), Num(1), Num(1), Text("not an object")}));
  EXPECT_STREQ(o->errStr.Str(), "Fail in the source compilation.");
  EXPECT_TRUE(static_cast<Map*>(app->auxiliaryEnv->auxMapSlot)->isBadPrg("JUNK.GDW"));
  EXPECT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();
}

TEST_F(RpoClassTest, RemProgAndSaveResAndTheCallListing) {
  tRPONorel* o = New({Log(true)});
  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())}));
  ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(false)}));
  ASSERT_TRUE(True(o, tRPONorel::mCompile, {Text("a.gdw"), Text("FUNCTION U_A()\nU_C()\nU_B()\nU_B()\nRETURN 1"),
                                            Num(1), Num(1)}))
      << o->errStr.Str();
  ASSERT_TRUE(True(o, tRPONorel::mCompile, {Text("b.gdw"), Text("FUNCTION U_B()\nU_C()\nRETURN U_C()"), Num(1),
                                            Num(1)}))
      << o->errStr.Str();
  tInstrVar calls = Call(o, tRPONorel::mGenFunctionCall);
  ASSERT_EQ(calls.currentLetter(), 'A');
  std::vector<std::string> rows;
  for (int i = 0; i < calls.get_tVarList()->Count(); ++i) {
    tVarList* row = (*calls.get_tVarList())[i]->get_tVarList();
    std::string line = (*row)[0]->get_tString().Str();
    for (const std::string& callee : maptest::Strings(*(*row)[1])) line += " " + callee;
    rows.push_back(line);
  }
  // Each row lists its callees once; U_C opens the second row although it
  // closed the first.
  EXPECT_EQ(rows, (std::vector<std::string>{"A.GDW U_B U_C", "B.GDW U_C"}));

  EXPECT_TRUE(True(o, tRPONorel::mSaveRes, {Text(" logo.bmp "), Num(45000), Num(5), Text(std::string("a\0b", 3))}));
  const std::vector<double> info = ApoInfo(o, "LOGO.BMP");
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[1], eBinImage);
  EXPECT_EQ(info[5], 3);

  EXPECT_TRUE(True(o, tRPONorel::mRemProg, {Text("B.GDW")})) << o->errStr.Str();
  EXPECT_TRUE(ApoInfo(o, "B.GDW").empty());
  EXPECT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();
}

TEST_F(RpoClassTest, Compile4GLChoosesByExtensionAndRefuses) {
  tRPONorel* o = New();
  const struct {
    std::vector<tInstrVar*> args;
    const char* text;
  } cases[] = {
      {{Text("x.4gl"), Text("MAIN END MAIN"), Num(1), Num(1)},
       "Compile4GL with RPO update operation not implemented."},
      {{Text("x.4gl"), Text("  "), Num(1), Num(1), Log(false)}, "Invalid 4GL Empty Program"},
      {{Text(".4gl"), Text("MAIN"), Num(1), Num(1), Log(false)}, ".4GL - Invalid 4GL File Extension."},
      {{Text("x.txt"), Text("MAIN"), Num(1), Num(1), Log(false)}, "X.TXT - Invalid 4GL File Extension."},
      {{Text("x.4gl"), Text("MAIN"), Num(1), Num(1), Log(false)}, "4GL compiler not available"},
      {{Text("a.per.msg"), Text("x"), Num(1), Num(1), Log(false)}, "4GL compiler not available"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(True(o, tRPONorel::mCompile4GL, c.args));
    EXPECT_STREQ(o->errStr.Str(), c.text);
  }
}

TEST_F(RpoClassTest, GenPatchWritesBelowRootPath) {
  // The master of the same repository date (a new auxiliary file has date 0).
  Store(Master(), {{"OLD.GDW", "old"}}, 0);
  tRPONorel* o = New({Log(true)});
  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Aux())}));
  ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(false)}));
  ASSERT_TRUE(True(o, tRPONorel::mCompile, {Text("p.gdw"), Text("FUNCTION U_P()\nRETURN 1"), Num(1), Num(1)}));
  const struct {
    const char* dest;
    int type;
    const char* error;
    std::string file;
  } cases[] = {
      {"out/", 2, "", dir / "out/tttm120.pak"},
      {"out", 1, "", dir / "outtttm120.upd"},
      {"C:\\tmp", 2, "Invalid Path for Unix", ""},
      {"../x/", 2, "Invalid Path for Unix", ""},
      {"/tmp/", 2, "Invalid Path for Unix", ""},
  };
  for (const auto& c : cases) {
    const bool done = True(o, tRPONorel::mGenPatch, {Text("master/"), Text(c.dest), Num(c.type), Text("")});
    EXPECT_EQ(done, !*c.error) << c.dest << ": " << o->errStr.Str();
    if (*c.error) {
      EXPECT_STREQ(o->errStr.Str(), c.error);
    }
    if (!c.file.empty()) {
      EXPECT_TRUE(std::ifstream(c.file).good()) << c.file;
    }
  }
  EXPECT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();

  // A class-made patch is read by an environment of status 0, with the
  // program only the auxiliary repository has.
  tInstrVar result, error;
  result = new tVarList();
  ASSERT_TRUE(Halvor::RPO::GetPatchInfo(&NewApp(), (dir / "out/tttm120.pak").c_str(), &result, &error))
      << error.get_tString().Str();
  bool listed = false;
  for (int i = 0; i < result.get_tVarList()->Count(); ++i) {
    tInstrVar* row = (*result.get_tVarList())[i];
    if (row->currentLetter() == 'A' && row->get_tVarList()->Count() > 0)
      listed |= std::string((*row->get_tVarList())[0]->get_tString().Str()) == "P.GDW";
  }
  EXPECT_TRUE(listed);
}

// The end of the path: what the class compiled into a repository, in one
// step or through SaveApo, an application loads and runs as the engine runs
// the program compiled directly.
TEST_F(RpoClassTest, StoredProgramsRunAsCompiledDirectly) {
  const std::string calc = "FUNCTION U_CALC(n)\nLOCAL i, s := 0\nFOR i := 1 TO n\ns += i * i\nNEXT\nRETURN s\n";
  const std::string flow = "FUNCTION U_FLOW(n)\nBEGIN SEQUENCE\nBREAK(n)\nRECOVER USING e\nRETURN e + 1\nEND SEQUENCE\n"
                           "RETURN 0\n";
  const std::string direct[] = {EngineHost().Run(calc, "calc.gdw", "U_CALC", {4}),
                                EngineHost().Run(flow, "flow.gdw", "U_FLOW", {6})};
  EXPECT_EQ(direct[0], "30");
  EXPECT_EQ(direct[1], "7");

  tRPONorel* o = New({Log(true)});
  ASSERT_TRUE(True(o, tRPONorel::mOpen, {Text(Repository())})) << o->errStr.Str();
  ASSERT_TRUE(True(o, tRPONorel::mStartBuild, {Log(false)})) << o->errStr.Str();
  ASSERT_TRUE(True(o, tRPONorel::mCompile, {Text("calc.gdw"), Text(calc), Num(45000), Num(1)})) << o->errStr.Str();
  std::unique_ptr<tStatList> args;
  Call(o, tRPONorel::mCompile, {Text("flow.gdw"), Text(flow), Num(45000), Num(1), Log(false)}, &args);
  const tString object = (*args)[5]->get_tString();
  ASSERT_TRUE(True(o, tRPONorel::mSaveApo, {Text("flow.gdw"), Num(45000), Num(2), Text(std::string(object.Str(),
                                                                                                      object.Len()))}))
      << o->errStr.Str();
  ASSERT_TRUE(True(o, tRPONorel::mEndBuild)) << o->errStr.Str();
  EXPECT_TRUE(True(o, tRPONorel::mClose));
  Close(*app);

  EngineHost host(EngineHost::Repository{dir / ("server" + std::to_string(inis) + ".ini"), "ENV"});
  EXPECT_EQ(host.RunStored("CALC.GDW", "U_CALC", {4}), direct[0]);
  EXPECT_EQ(host.RunStored("FLOW.GDW", "U_FLOW", {6}), direct[1]);
}

}  // namespace
