// Queries over a map and the replacement of compiled programs in it.
#include <gtest/gtest.h>

#include <algorithm>

#include "appmap_fixture.h"
#include "lib_base/memstream.h"

namespace {

using namespace maptest;

std::string StreamBytes(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Data() + s.HeaderSize()), s.DataLength());
}

class ReplaceTest : public MapTest {
 protected:
  // A map in memory with the compilations in it (each must be accepted).
  void Fill(Map& map, const std::vector<tCompilation>& units) {
    for (const tCompilation& unit : units) {
      tString errors;
      ASSERT_TRUE(map.replacePrgs(unit, errors)) << errors.Str();
    }
  }
};

TEST_F(ReplaceTest, DuplicateFunctionsFollowTheRulesOfTheirSources) {
  const struct {
    const char* rule;
    const char* oldSource;
    const char* oldName;
    const char* newSource;
    const char* newName;
    bool longNames;
    const char* message;  // empty: accepted
  } cases[] = {
      {"C: ten positions", "OLD.PRG", "ABCDEFGHIJKLM", "NEW.PRG", "ABCDEFGHIJ", false,
       "Duplicated function ABCDEFGHIJ() on NEW.PRG line:7. found in OLD.PRG\n"},
      {"D: the shorter name ends first", "OLD.PRG", "ABCDEFGHIJ", "NEW.PRG", "ABCDEFGHIJKLM", true, ""},
      {"D: a short name", "OLD.PRG", "SHORT", "NEW.PRG", "short", true,
       "Duplicated function short() on NEW.PRG line:7. found in OLD.PRG\n"},
      {"D: a long name", "OLD.PRG", "LONGFUNCTIONNAME", "NEW.PRG", "LONGFUNCTIONNAME", true, ""},
      {"B: long names of a Yelk source", "X.YELK", "ABCDEFGHIJXY", "NEW.PRG", "ABCDEFGHIJKL", false, ""},
      {"B: a short name of a Yelk source", "X.YELK", "ABCDEFGHIJXY", "NEW.PRG", "ABCDEFGHIJ", false,
       "Duplicated function ABCDEFGHIJ() on NEW.PRG line:7. found in X.YELK\n"},
      {"A: a long-name program against a Yelk source", "X.YELK", "LONGFUNCTIONNAME", "NEW.PRG", "LONGFUNCTIONNAME",
       true, "Duplicated function LONGFUNCTIONNAME() on NEW.PRG line:7. found in X.YELK\n"},
      {"B: Yelk only at the start", ".YELKLIB", "LONGFUNCTIONNAME", "NEW.PRG", "LONGFUNCTIONNAME", true, ""},
      {"exempt: 4GL against GDW", "LIB.4GL", "REPORT", "NEW.GDW", "REPORT", false, ""},
      {"exempt: 4GL against YELK", "lib.4gl", "REPORT", "NEW.YELK", "REPORT", true, ""},
      {"no exemption for a PRG", "LIB.4GL", "REPORT", "NEW.PRG", "REPORT", false,
       "Duplicated function REPORT() on NEW.PRG line:7. found in LIB.4GL\n"},
      {"the same source in other case", "new.prg", "REPORT", "NEW.PRG", "REPORT", false, ""},
  };
  for (const auto& c : cases) {
    Map map("ENV", Path().c_str(), eRpoDefault);
    Fill(map, {Unit(c.oldSource, {Fn(c.oldName, c.oldSource)})});
    tString errors;
    const bool accepted = map.replacePrgs(Unit(c.newSource, {Fn(c.newName, c.newSource, 7, c.longNames)}), errors);
    EXPECT_EQ(accepted, !*c.message) << c.rule;
    EXPECT_EQ(std::string(errors.Str()), c.message) << c.rule;
  }
}

TEST_F(ReplaceTest, ARecompileFindsNoDuplicateAndKeepsOneEntryPerFunction) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  const tCompilation unit = Unit("A.PRG", {Fn("ALPHA", "A.PRG"), Fn("BETA", "A.PRG")});
  Fill(map, {unit, unit});
  EXPECT_EQ(map.functionMap.Count(), 2);
  EXPECT_EQ(map.functionMap.nameIndex.Count(), 2);
  // A function moved to another compile of the same source is no duplicate.
  Fill(map, {Unit("A.PRG", {Fn("GAMMA", "A.PRG")})});
  EXPECT_EQ(map.FunctSrc("ALPHA", -1), nullptr);
  EXPECT_STREQ(map.FunctSrc("GAMMA", -1), "A.PRG");
}

TEST_F(ReplaceTest, ARefusedCompileKeepsThePreviousBuildOfTheSource) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tCompilation first = Unit("A.PRG", {Fn("ALPHA", "A.PRG", 4)}, {{"SHAPE", "", "A.PRG", false, false}}, {"ZETA"});
  first.functions[0].annotated = true;
  Fill(map, {first, Unit("B.PRG", {Fn("TAKEN", "B.PRG"), Fn("ALSO", "B.PRG")})});

  tString errors;
  EXPECT_FALSE(map.replacePrgs(
      Unit("A.PRG", {Fn("TAKEN", "A.PRG", 1), Fn("ALSO", "A.PRG", 2), Fn("NEWONE", "A.PRG", 3)},
           {{"TAKENCLS", "", "A.PRG", false, false}}),
      errors));
  // Both duplicates are reported; the classes are not checked then.
  EXPECT_EQ(std::string(errors.Str()),
            "Duplicated function TAKEN() on A.PRG line:1. found in B.PRG\n"
            "Duplicated function ALSO() on A.PRG line:2. found in B.PRG\n");
  EXPECT_STREQ(map.FunctSrc("ALPHA", -1), "A.PRG");
  EXPECT_EQ(map.FunctSrc("NEWONE", -1), nullptr);
  EXPECT_STREQ(map.FunctSrc("TAKEN", -1), "B.PRG");
  EXPECT_STREQ(map.ClassSrc("SHAPE"), "A.PRG");
  EXPECT_EQ(map.ClassSrc("TAKENCLS"), nullptr);
  int pos = 0;
  ASSERT_TRUE(map.callMap.FindSource("A.PRG", pos));
  EXPECT_EQ(map.callMap[pos]->calls.Count(), 1);
  EXPECT_TRUE(map.annotationMap.FindSource("A.PRG", pos));
  tStringArray children;
  map.GetChildClassList(nullptr, children);
  EXPECT_EQ(Strings(children), std::vector<std::string>{"SHAPE"});
}

TEST_F(ReplaceTest, ARefusedCompileKeepsThePreviouslyStoredObject) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  const auto store = [&](const char* source, const char* function, std::string bytes) {
    tString errors;
    return map.StoreProgram(source, 45000, static_cast<int>(bytes.size()), bytes.data(),
                            Unit(source, {Fn(function, source)}), errors);
  };
  ASSERT_TRUE(store("B.PRG", "TAKEN", "b1"));
  ASSERT_TRUE(store("A.PRG", "ALPHA", "a1"));
  EXPECT_FALSE(store("A.PRG", "TAKEN", "a2"));
  EXPECT_TRUE(map.isBadPrg("A.PRG"));
  EXPECT_FALSE(store("NEW.PRG", "TAKEN", "n1"));
  ASSERT_TRUE(map.save(nullptr, err) && map.EndBuild());
  EXPECT_EQ(Load(Path(), "A.PRG"), "a1");
  EXPECT_EQ(Load(Path(), "NEW.PRG"), "<missing>");
  EXPECT_STREQ(map.FunctSrc("ALPHA", -1), "A.PRG");

  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  EXPECT_TRUE(store("A.PRG", "ALPHA2", "a3"));
  EXPECT_FALSE(map.isBadPrg("A.PRG"));
  ASSERT_TRUE(map.save(nullptr, err) && map.EndBuild());
  EXPECT_EQ(Load(Path(), "A.PRG"), "a3");
}

TEST_F(ReplaceTest, ADuplicateClassIsRefusedWithItsText) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  Fill(map, {Unit("A.PRG", {}, {{"SHAPE", "", "A.PRG", false, false}})});
  tString errors;
  EXPECT_FALSE(map.replacePrgs(Unit("B.PRG", {Fn("F", "B.PRG")}, {{"SHAPE", "", "B.PRG", false, false}}), errors));
  EXPECT_EQ(std::string(errors.Str()), "C2022 Duplicated class SHAPE on B.PRG. found in A.PRG\n");
  EXPECT_EQ(map.FunctSrc("F", -1), nullptr);
}

TEST_F(ReplaceTest, ASourceWithoutFunctionsKeepsAPlaceholderUntilItDefinesSome) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  Fill(map, {Unit("EMPTY.PRG", {})});
  ASSERT_EQ(map.functionMap.Count(), 1);
  EXPECT_STREQ(map.functionMap[0]->name, "#NONE#EMPTY.PRG#NONE#");
  EXPECT_TRUE(map.FindSrc("EMPTY.PRG"));
  tInstrVar sources;
  map.GetSrcArray("", sources);
  EXPECT_EQ(Strings(sources), std::vector<std::string>{"EMPTY.PRG"});
  Fill(map, {Unit("EMPTY.PRG", {Fn("NOW", "EMPTY.PRG")})});
  ASSERT_EQ(map.functionMap.Count(), 1);
  EXPECT_STREQ(map.functionMap[0]->name, "NOW");
}

TEST_F(ReplaceTest, CallsToTheProgramsOwnHiddenFunctionsAreNotRecorded) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tCompilation unit = Unit("A.PRG", {Fn("PUBLICFN", "A.PRG")}, {}, {"HELPER", "PUBLICFN", "OTHER", nullptr, "OTHER"});
  unit.programs[0].callsOwnHidden = {true, false, false, false, false};
  Fill(map, {unit});
  int pos = 0;
  ASSERT_TRUE(map.callMap.FindSource("A.PRG", pos));
  const tConstStrList& calls = map.callMap[pos]->calls;
  ASSERT_EQ(calls.Count(), 2);
  EXPECT_STREQ(calls[0], "OTHER");
  EXPECT_STREQ(calls[1], "PUBLICFN");
}

TEST_F(ReplaceTest, RemovePrgWithAPendingErrorChangesNothing) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  Fill(map, {Unit("A.PRG", {Fn("ALPHA", "A.PRG")})});
  tString errors("earlier\n");
  EXPECT_FALSE(map.removePrg("A.PRG", errors));
  EXPECT_STREQ(map.FunctSrc("ALPHA", -1), "A.PRG");
  errors = "";
  EXPECT_TRUE(map.removePrg("A.PRG", errors));
  EXPECT_FALSE(map.FindSrc("A.PRG"));
}

TEST_F(ReplaceTest, ResourcesAndBadProgramsAreKeptOncePerName) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  map.replaceRes("LOGO.BMP", BUILD_USER);
  map.replaceRes("LOGO.BMP", BUILD_PATCH);
  ASSERT_EQ(map.resourceMap.Count(), 1);
  EXPECT_EQ(map.resourceMap[0]->buildType, BUILD_PATCH);
  map.removeRes("LOGO.BMP");
  EXPECT_EQ(map.resourceMap.Count(), 0);
  map.addBadPrg("X.PRG", BUILD_FULL);
  map.addBadPrg("X.PRG", BUILD_FULL);
  EXPECT_EQ(map.badPrgList.Count(), 1);
  EXPECT_FALSE(map.isBadPrg("x.prg"));
  map.removeBadPrg("X.PRG");
  EXPECT_FALSE(map.isBadPrg("X.PRG"));
}

// ---- Queries ------------------------------------------------------------------

TEST_F(ReplaceTest, FunctionLookupComparesTheGivenNumberOfPositions) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  Fill(map, {Unit("A.PRG", {Fn("ABCDEFGHIJKL", "A.PRG")})});
  EXPECT_STREQ(map.FunctSrc("ABCDEFGHIJ", 10), "A.PRG");
  EXPECT_EQ(map.FunctSrc("ABCDEFGHIJ", -1), nullptr);
  EXPECT_EQ(map.FunctSrc(nullptr, -1), nullptr);
  EXPECT_STREQ(map.GetFuncName(0), "ABCDEFGHIJKL");
  EXPECT_EQ(map.GetFuncName(-1), nullptr);
  EXPECT_EQ(map.GetFuncName(1), nullptr);
}

TEST_F(ReplaceTest, ListingsByMaskCompareInUpperCase) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  Fill(map, {Unit("B.PRG", {Fn("Able", "B.PRG"), Fn("X", "B.PRG")}), Unit("A.PRG", {Fn("ALPHA", "A.PRG")}),
             Unit("CLS.PRG", {}, {{"SHAPE", "", "CLS.PRG", false, false}}),
             Unit("A.PRG", {Fn("ALPHA", "A.PRG")}, {{"ROUND", "SHAPE", "A.PRG", false, false}})});
  // CLS.PRG defines no function: its placeholder entry is left out below.
  const struct {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"*", {"Able", "ALPHA", "X"}},
      {"", {"Able", "ALPHA", "X"}},
      {"a*", {"Able", "ALPHA"}},
      {"?", {"X"}},
  };
  for (const auto& c : cases) {
    tInstrVar names;
    map.GetFuncArray(c.mask, names);
    std::vector<std::string> got = Strings(names);
    got.erase(std::remove_if(got.begin(), got.end(), [](const std::string& s) { return s[0] == '#'; }), got.end());
    EXPECT_EQ(got, c.names) << c.mask;
  }
  TMemoryStream stream;
  int count = 0;
  map.GetFuncArray("A*", stream, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(StreamBytes(stream), std::string("ABLE\0ALPHA\0", 11));

  map.replaceRes("LOGO.BMP", BUILD_USER);
  tInstrVar logos, none;
  map.GetResArray("l*", logos);
  EXPECT_EQ(Strings(logos), std::vector<std::string>{"LOGO.BMP"});
  map.GetResArray("X*", none);
  ASSERT_NE(none.Content(), nullptr);
  EXPECT_EQ(none.Content()->type, 'A');  // an array also without hits

  tInstrVar sources, classSources;
  tStringArray children;
  map.GetSrcArray("*", sources);
  EXPECT_EQ(Strings(sources), (std::vector<std::string>{"A.PRG", "B.PRG", "CLS.PRG"}));
  map.GetClsArray("", classSources);
  EXPECT_EQ(Strings(classSources), (std::vector<std::string>{"A.PRG", "CLS.PRG"}));
  map.GetChildClassList("SHAPE", children);
  EXPECT_EQ(Strings(children), std::vector<std::string>{"ROUND"});
  children.Destroy();
  map.GetChildClassList("SHA", children);
  EXPECT_EQ(children.Count(), 0);
}

TEST_F(ReplaceTest, TheLongListingTellsTheStoredObjectOfEachFunction) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  std::string bytes = "compiled";
  tCompilation stored = Unit("a.prg", {Fn("alpha", "a.prg", 12)});
  stored.buildType = BUILD_PATCH;
  ASSERT_TRUE(map.StoreProgram("a.prg", 45000.75L, static_cast<int>(bytes.size()), bytes.data(), stored, err));
  Fill(map, {Unit("B.PRG", {Fn("BETA", "B.PRG", 3)})});  // nothing stored for B.PRG

  tInstrVar names, builds, sources, dates, lines, times;
  map.GetFuncArray("*", names, builds, sources, dates, lines, times);
  EXPECT_EQ(Strings(names), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_EQ(Strings(builds), (std::vector<std::string>{"PATCH", "NONE"}));
  EXPECT_EQ(Strings(sources), (std::vector<std::string>{"A.PRG", "B.PRG"}));
  EXPECT_EQ(Strings(lines), (std::vector<std::string>{"12", "3"}));
  EXPECT_EQ(Strings(times), (std::vector<std::string>{"18:00:00", "00:00:00"}));
  tVarList* days = dates.Content()->data.arr;
  ASSERT_EQ(days->Count(), 2);
  EXPECT_EQ((*days)[0]->Content()->type, 'D');
  EXPECT_EQ((*days)[0]->Content()->data.d, 45000);
  EXPECT_EQ((*days)[1]->Content()->data.d, 0);
  ASSERT_TRUE(map.EndBuild());
}

TEST_F(ReplaceTest, SourcesDefiningOnlyClassesAreListedAfterTheOthers) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tCompilation classOnly = Unit("A.PRG", {}, {{"SHAPE", "", "A.PRG", false, false}});
  classOnly.programs.clear();  // no program: no placeholder either
  Fill(map, {classOnly, Unit("Z.PRG", {Fn("F", "Z.PRG")})});
  tInstrVar sources;
  map.GetSrcArray("", sources);
  EXPECT_EQ(Strings(sources), (std::vector<std::string>{"Z.PRG", "A.PRG"}));
}

TEST_F(ReplaceTest, TheCrossReferenceListsCallsToMissingFunctions) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  Fill(map, {Unit("A.PRG", {Fn("ALPHA", "A.PRG")}, {}, {"ALPHA"})});
  TMemoryStream complete;
  map.buildXRef(complete);
  EXPECT_EQ(complete.DataLength(), 1u);

  Fill(map, {Unit("B.PRG", {Fn("BETA", "B.PRG")}, {}, {"GONE", "ALPHA", "LOST"})});
  TMemoryStream missing;
  map.buildXRef(missing);
  TMemoryStream expected;
  for (const char* name : {"GONE", "LOST"}) {
    expected.WriteVEKBoolean(1, -1);
    expected.WriteVEKString("B.PRG", -1);
    expected.WriteVEKString(name, -1);
  }
  expected.WriteVEKBoolean(0, -1);
  EXPECT_EQ(StreamBytes(missing), StreamBytes(expected));
}

TEST_F(ReplaceTest, TheListOfMapsKeepsOneMapPerFileWhateverTheCase) {
  tAppMapArray list;
  auto* a = new Map("ENV", "/data/App.rpo", eRpoDefault);
  auto* b = new Map("ENV", "/data/b.rpo", eRpoDefault);
  EXPECT_EQ(list.Add(a, 0), a);
  EXPECT_EQ(list.Add(b, 0), b);
  Map other("ENV", "/DATA/APP.RPO", eRpoCustom);
  EXPECT_EQ(list.Add(&other, 0), a);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Add(nullptr, 0), nullptr);
  int pos = -1;
  EXPECT_FALSE(list.Find("/data/c.rpo", pos));
  EXPECT_EQ(pos, 2);
  list.RemoveMap(&other);  // deletes the listed map of that path
  EXPECT_EQ(list.Count(), 1);
  list.RemoveMap(b);
  EXPECT_EQ(list.Count(), 0);
}

// ---- Pack --------------------------------------------------------------------

TEST_F(ReplaceTest, PackDeletesPatchDataAndDebugInformationAndChecksThePrograms) {
  Bytes patchInfo;
  patchInfo.I(3);
  std::vector<std::pair<std::string, std::string>> objects = {
      {"patch.info", patchInfo.b}, {"A.PDB", "a"}, {"B.PDB", "b"}, {"PDB", "p"}, {"X.PDBX", "x"},
      {"GOOD.PRG", "GOOD"},         {"BAD.PRG", "BAD"}};
  for (int i = 0; i <= 4; ++i) {
    objects.push_back({"PATCH.DATA." + std::to_string(i), "d"});
    objects.push_back({"patch.info." + std::to_string(i), "i"});
  }
  ASSERT_TRUE(Build(Path(), objects, true));

  const auto names = [&] {
    Map map("ENV", Path().c_str(), eRpoDefault);
    tString err;
    std::vector<std::string> out;
    if (!map.OpenApo(0, 0, err, 0, 0) || !map.ReadIndex(err, 0)) return out;
    tInstrVar all;
    map.GetAllApoInfo(&all);
    return Strings(all);
  };
  auto readable = [](const unsigned char* bytes, int size, void*) {
    return !(size >= 3 && memcmp(bytes, "BAD", 3) == 0);
  };
  {
    Map map("ENV", Path().c_str(), eRpoDefault);
    tString err, report;
    ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
    map.Pack(nullptr, 1, 1, report, readable);
    EXPECT_EQ(std::string(report.Str()), "\r\nBAD.PRG has problems \r\n");
    ASSERT_TRUE(map.EndBuild());
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"BAD.PRG", "GOOD.PRG", "PATCH.DATA.4", "PATCH.INFO.4", "PDB", "X.PDBX"}));

  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err, report;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  map.DeleteApo("BAD.PRG");
  map.Pack(nullptr, 0, 1, report, readable);
  EXPECT_EQ(std::string(report.Str()), "\r\n");
  ASSERT_TRUE(map.EndBuild());
  // Without patch.info every patch-data name from 0 to 999 goes.
  EXPECT_EQ(names(), (std::vector<std::string>{"GOOD.PRG", "PATCH.INFO.4", "PDB", "X.PDBX"}));
}

}  // namespace
