// The program map fed by an environment that really compiled its sources:
// what the compilation left in the environment becomes the map's entries,
// and stored programs are read back through the environment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appmap_fixture.h"
#include "compiler/norelparse/ayaccclass.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"

namespace {

using namespace maptest;

class EnvMapTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    norelparse::RegisterNorelParser();
  }

  // Compiles `text` as the program `source` of `app` and lists it with the
  // application, as a build does; it leaves the list when it goes.
  tProgram* Compile(tPublicEnv& app, const char* source, const std::string& text) {
    programs.push_back(std::make_unique<tProgram>(source, &app));
    int line = 0, column = 0;
    tString error;
    if (!programs.back()->compile(text.c_str(), &app, line, column, error, 0, 0, 0)) {
      ADD_FAILURE() << source << ":" << line << ": " << error.Str();
      return nullptr;
    }
    app.getProgramList().Add(programs.back().get());
    return programs.back().get();
  }

  // The bytes of a program as the build stores it.
  static std::string Stored(tPublicEnv& app, tProgram& program) {
    tInstrVarStream stream(&app, 256);
    program.save(&stream);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.DataLength());
  }

  std::vector<std::string> Calls(Map& map, const char* source) {
    int pos = 0;
    std::vector<std::string> out;
    if (!map.callMap.FindSource(source, pos)) return out;
    const tConstStrList& calls = map.callMap[pos]->calls;
    for (int i = 0; i < calls.Count(); ++i) out.push_back(calls[i]);
    return out;
  }

  // An application of the test; it outlives the programs compiled in it.
  tPublicEnv& NewEnv() { return *envs.emplace_back(std::make_unique<tPublicEnv>()); }

  std::vector<std::unique_ptr<tPublicEnv>> envs;
  std::vector<std::unique_ptr<tProgram>> programs;
};

TEST_F(EnvMapTest, ACompiledEnvironmentFillsTheMapsAndRefusesAnotherSourcesFunction) {
  tPublicEnv& first = NewEnv();
  ASSERT_TRUE(Compile(first, "A.PRG",
                      "FUNCTION U_ONE()\nRETURN U_TWO() + Helper()\n"
                      "STATIC FUNCTION Helper()\nRETURN 1\n"));
  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err, errors;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  ASSERT_TRUE(map.replacePrgs(&first, errors)) << errors.Str();
  EXPECT_STREQ(map.FunctSrc("U_ONE", 10), "A.PRG");
  // The program's own static function is no dependency on another source.
  EXPECT_EQ(Calls(map, "A.PRG"), std::vector<std::string>{"U_TWO"});

  // A recompile of the same source finds no duplicate.
  ASSERT_TRUE(map.replacePrgs(&first, errors)) << errors.Str();

  tPublicEnv& second = NewEnv();
  ASSERT_TRUE(Compile(second, "B.PRG", "x := 1\n\nFUNCTION U_ONE()\nRETURN 2\n"));
  EXPECT_FALSE(map.replacePrgs(&second, errors));
  EXPECT_EQ(std::string(errors.Str()), "Duplicated function U_ONE() on B.PRG line:3. found in A.PRG\n");
  EXPECT_STREQ(map.FunctSrc("U_ONE", 10), "A.PRG");
  ASSERT_TRUE(map.EndBuild());
}

TEST_F(EnvMapTest, TheEnvironmentsStartAndEndProgramsSurviveSaveAndLoad) {
  tPublicEnv& app = NewEnv();
  ASSERT_TRUE(Compile(app, "A.PRG", "FUNCTION U_ONE()\nRETURN 1\n"));
  app.getInitProgs().getConstTabRef(tString("A.PRG"));
  app.getExitProgs().getConstTabRef(tString("Z.PRG"));
  {
    Map map("ENV", Path().c_str(), eRpoDefault);
    tString err, errors;
    ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.load(&app, 1, 1));
    ASSERT_TRUE(map.StartBuild(0) && map.replacePrgs(&app, errors));
    ASSERT_TRUE(map.save(&app, err)) << err.Str();
    ASSERT_TRUE(map.EndBuild());
  }
  tPublicEnv& fresh = NewEnv();
  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err;
  ASSERT_TRUE(map.OpenApo(0, 0, err, 0, 0) && map.ReadIndex(err, 0));
  ASSERT_TRUE(map.load(&fresh, 1, 1));
  EXPECT_STREQ(map.FunctSrc("U_ONE", 10), "A.PRG");
  ASSERT_EQ(map.initProgs.Count(), 1);
  EXPECT_STREQ(map.initProgs[0], "A.PRG");
  ASSERT_EQ(map.exitProgs.Count(), 1);
  EXPECT_STREQ(map.exitProgs[0], "Z.PRG");
}

TEST_F(EnvMapTest, PackReadsEachStoredProgramBackThroughTheEnvironment) {
  tPublicEnv& app = NewEnv();
  tProgram* good = Compile(app, "GOOD.PRG", "FUNCTION U_ONE()\nRETURN 1\n");
  ASSERT_TRUE(good);
  const std::string bytes = Stored(app, *good);
  ASSERT_TRUE(Build(Path(), {{"GOOD.PRG", bytes}, {"BAD.PRG", "not a program"}, {"CUT.PRG", bytes.substr(0, 9)}},
                    true));

  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err, report;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  map.Pack(&app, 0, 1, report);
  EXPECT_EQ(std::string(report.Str()), "\r\nBAD.PRG has problems \r\nCUT.PRG has problems \r\n");
  // The check let go of the programs the environment listed.
  EXPECT_EQ(app.getProgramList().Count(), 0);
  ASSERT_TRUE(map.EndBuild());
}


TEST_F(EnvMapTest, CompiledClassesAreFiledWithTheirParentsAndFoundByAnnotation) {
  tPublicEnv& app = NewEnv();
  tProgram* program = Compile(app, "SHAPES.PRG", "FUNCTION U_AREA()\nRETURN 1\n");
  ASSERT_TRUE(program);
  tAutoArray<tAnnotationRT> notes;
  notes.Add(new tAnnotation(new tIdentifier(0u, "Entity", false)));
  program->staticEnv()->ClassList().Add(new tClassInterface("circle", "shape", 0, program, 0, nullptr, &notes));
  program->staticEnv()->ClassList().Add(new tClassInterface("square", "", 0, program, 0, nullptr, nullptr));

  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err, errors;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  ASSERT_TRUE(map.replacePrgs(&app, errors)) << errors.Str();
  EXPECT_STREQ(map.ClassSrc("CIRCLE"), "SHAPES.PRG");
  tStringArray children, roots;
  map.GetChildClassList("SHAPE", children);
  map.GetChildClassList("", roots);
  EXPECT_EQ(Strings(children), std::vector<std::string>{"CIRCLE"});
  EXPECT_EQ(Strings(roots), std::vector<std::string>{"SQUARE"});

  const struct {
    const char* annotation;
    const char* filter;
    std::vector<std::string> found;  // class, source, ...
  } cases[] = {
      {"entity", "", {"CIRCLE", "SHAPES.PRG"}},
      {"ENTITY", "*CIR*", {"CIRCLE", "SHAPES.PRG"}},
      // The filter picks the sources to look through, whose annotated classes all answer.
      {"Entity", "SQ", {"CIRCLE", "SHAPES.PRG"}},
      {"Entity", "TRIANGLE", {}},
      {"Other", "", {}},
  };
  for (const auto& c : cases) {
    tAutoArray<tString> out;
    map.ClassAnnotation(c.annotation, &out, &app, c.filter);
    std::vector<std::string> found;
    for (int i = 0; i < out.Count(); ++i) found.push_back(out[i]->Str());
    EXPECT_EQ(found, c.found) << c.annotation << " " << c.filter;
  }
  // A program the application had loaded stays with it.
  EXPECT_EQ(app.getProgramList().Count(), 1);
  ASSERT_TRUE(map.EndBuild());
}

}  // namespace
