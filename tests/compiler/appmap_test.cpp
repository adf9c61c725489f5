#include "compiler/repository/appmap.h"

#include <gtest/gtest.h>

#include <functional>

#include "appmap_fixture.h"
#include "lib_base/memstream.h"
#include "vm/values/instrvar.h"
#include "vm/values/instrvarcache.h"
#include "vm/server/srvreports.h"

namespace {

using namespace maptest;
using Halvor::RPO::CompareFolded;
using Halvor::RPO::tFuncIndex;
using Halvor::RPO::tPrgFunctXRef;
using Halvor::RPO::tPrgFunctXRefEle;
using Halvor::RPO::tSrcIndex;

tPrgFunctXRefEle* Ele(const char* source, const char* name = nullptr) {
  auto* e = new tPrgFunctXRefEle;
  e->source = source;
  e->name = name;
  return e;
}

TEST(MapContainers, FoldedOrderEndsNamesAtSpaceAndComparesAtMostKeyLen) {
  const struct {
    const char* a;
    const char* b;
    int n;
    int sign;
  } cases[] = {
      {"abc", "ABC", 255, 0},          {"ABC", "ABC DEF", 255, 0},      {"AB", "ABC", 255, -1},
      {"ABCDEFGHIJK", "abcdefghijXY", 10, 0}, {"ABCDEFGHIJK", "abcdefghijXY", 255, -1},
      {"[", "{", 255, 0},              {"A1", "A2", 255, -1},           {"X", "Y", 0, 0},
  };
  for (const auto& c : cases) {
    const int r = CompareFolded(c.a, c.b, c.n);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b << " over " << c.n;
  }
}

TEST(MapContainers, SourceIndexKeepsByteOrderAndPutsAnEqualNameBeforeTheOneMet) {
  tSrcIndex index;
  tPrgFunctXRefEle* lower = index.Add(Ele("abc"));
  index.Add(Ele("Abc"));
  tPrgFunctXRefEle* again = index.Add(Ele("abc"));
  EXPECT_EQ(index.Add(nullptr), nullptr);
  ASSERT_EQ(index.Count(), 3);
  EXPECT_STREQ(index[0]->source, "Abc");
  EXPECT_EQ(index[1], again);
  EXPECT_EQ(index[2], lower);
}

TEST(MapContainers, NameIndexKeepsOneElementPerKey) {
  tFuncIndex index(10);
  tPrgFunctXRef owner(10);  // owns the elements
  tPrgFunctXRefEle* first = Ele("A.PRG", "ABCDEFGHIJK");
  owner.tSrcIndex::Add(first);
  EXPECT_EQ(index.Add(first), first);
  tPrgFunctXRefEle* same = Ele("B.PRG", "abcdefghijXY");
  owner.tSrcIndex::Add(same);
  EXPECT_EQ(index.Add(same), first);
  EXPECT_EQ(index.Count(), 1);
  tPrgFunctXRefEle* spaced = Ele("B.PRG", "ZED more");
  owner.tSrcIndex::Add(spaced);
  index.Add(spaced);

  int pos = -1;
  EXPECT_TRUE(index.Find("ABCDEFGHIJ", pos, -1));
  EXPECT_EQ(index[pos], first);
  EXPECT_TRUE(index.Find("zed", pos, -1));
  EXPECT_FALSE(index.Find("ZZZ", pos, -1));
  EXPECT_EQ(pos, index.Count());
  EXPECT_TRUE(index.Find("ABCxx", pos, 3));
  EXPECT_EQ(index[pos], first);

  tFuncIndex empty(10);
  EXPECT_FALSE(empty.Find("A", pos, -1));
  EXPECT_EQ(pos, 0);
  // An element not filed under its key leaves the key's element in place.
  index.RemoveFunc(same);
  EXPECT_EQ(index.Count(), 2);
  index.RemoveFunc(first);
  EXPECT_EQ(index.Count(), 1);
}

TEST(MapContainers, RemovingASourceFilesAnotherElementOfTheSameKey) {
  tPrgFunctXRef map(255);
  tPrgFunctXRefEle* a = Ele("A.4GL", "SHARED");
  map.AddBoth(a);
  map.AddBoth(Ele("B.GDW", "SHARED"));  // kept out of the index: the key is A's
  map.AddBoth(Ele("B.GDW", "OTHER"));
  ASSERT_EQ(map.nameIndex.Count(), 2);
  int pos = 0;
  ASSERT_TRUE(map.nameIndex.Find("SHARED", pos, -1));
  EXPECT_EQ(map.nameIndex[pos], a);

  map.RemoveSrc("A.4GL");
  ASSERT_TRUE(map.nameIndex.Find("SHARED", pos, -1));
  EXPECT_STREQ(map.nameIndex[pos]->source, "B.GDW");

  // Removing the element that was never filed keeps the filed one.
  map.AddBoth(Ele("A.4GL", "SHARED"));
  map.RemoveSrc("A.4GL");
  ASSERT_TRUE(map.nameIndex.Find("SHARED", pos, -1));
  EXPECT_STREQ(map.nameIndex[pos]->source, "B.GDW");
  map.RemoveSrc("B.GDW");
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.nameIndex.Count(), 0);
}

TEST(ValueCache, SharesOneValuePerTextAndPerSmallNumber) {
  tInstrVarCache cache;
  tInstrVar* n255 = cache.GetInstrvarNumberCache(255);
  ASSERT_NE(n255, nullptr);
  EXPECT_EQ(cache.GetInstrvarNumberCache(255), n255);
  EXPECT_NE(cache.GetInstrvarNumberCache(0), n255);
  EXPECT_EQ(cache.GetInstrvarNumberCache(256), nullptr);
  EXPECT_EQ(cache.GetInstrvarNumberCache(-1), nullptr);

  tInstrVar* name = cache.GetInstrvarIdentifierCache("NAME");
  EXPECT_EQ(cache.GetInstrvarIdentifierCache("Alpha"), cache.GetInstrvarIdentifierCache("Alpha"));
  EXPECT_EQ(cache.GetInstrvarIdentifierCache("NAME"), name);
  EXPECT_NE(cache.GetInstrvarIdentifierCache("name"), name);
  const tString* text = name->Content()->data.str;
  EXPECT_STREQ(text->Str(), "NAME");
  EXPECT_TRUE(text->IsConst());
}

// ---- The map streams ------------------------------------------------------

TEST_F(MapTest, StreamsAreWrittenAsStoredAndReadBackByAFreshProcess) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tCompilation a = Unit("A.PRG", {Fn("ALPHA", "A.PRG", 3), Fn("BETA", "A.PRG", 9)}, {{"SHAPE", "", "A.PRG", false, true}},
                        {"ZETA", "ALPHA", "MISSING", nullptr});
  a.functions[0].annotated = true;
  tCompilation b = Unit("B.PRG", {Fn("GAMMA", "B.PRG", 5)}, {{"CIRCLE", "SHAPE", "B.PRG", true, false}});
  b.buildType = BUILD_PATCH;
  ASSERT_TRUE(BuildInto(map, {a, b}));
  {
    tString err;
    ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
    ASSERT_TRUE(map.replaceRes("LOGO.BMP", BUILD_USER));
    ASSERT_TRUE(map.addBadPrg(const_cast<char*>("BROKEN.PRG"), BUILD_FULL));
    map.initProgs.getConstTabRef(tString("START.PRG"));
    tString saveErr;
    ASSERT_TRUE(map.save(nullptr, saveErr));
    ASSERT_TRUE(map.EndBuild());
  }

  const std::string file = Path();
  const struct {
    const char* name;
    std::string bytes;
  } expected[] = {
      {"pelminit.map", Bytes().I(1).T("START.PRG").b},
      {"pelmexit.map", Bytes().I(0).b},
      // A second entry of a source goes before the one the search meets.
      {"pelm.map", Bytes().I(3).T("BETA").T("A.PRG").I(9).I(0).T("ALPHA").T("A.PRG").I(3).I(0).T("GAMMA").T("B.PRG").I(5).I(3).b},
      {"pelmcls.map", Bytes().I(2).T("SHAPE").T("A.PRG").I(0).T("CIRCLE").T("B.PRG").I(1).b},
      {"pelmpcls.map", Bytes().I(2).T(":SHAPE").T("A.PRG").I(0).T("SHAPE:CIRCLE").T("B.PRG").I(1).b},
      {"pelmfc.map", Bytes().I(2).T("A.PRG").I(3).T("ALPHA").T("MISSING").T("ZETA").T("B.PRG").I(0).b},
      {"pelmres.map", Bytes().I(1).T("LOGO.BMP").b},
      {"pelmbad.map", Bytes().I(1).T("BROKEN.PRG").b},
      {"pelmannot.map", Bytes().I(1).T("A.PRG").b},
      {"pelmsrcinfo.map", Bytes().I(0).b},
  };
  const int status = apotest::InChild([&] {
    for (const auto& e : expected)
      if (Load(file, e.name) != e.bytes) return 1;
    Map fresh("ENV", file.c_str(), eRpoDefault);
    if (!OpenForUse(fresh)) return 2;
    if (!fresh.loaded || fresh.functionMap.Count() != 3 || fresh.classMap.Count() != 2 ||
        fresh.callMap.Count() != 2 || fresh.resourceMap.Count() != 1 || !fresh.isBadPrg(const_cast<char*>("BROKEN.PRG")))
      return 3;
    if (strcmp(fresh.FunctSrc("gamma", -1), "B.PRG") != 0 || fresh.functionMap[0]->line != 3) return 4;
    // The resource's build type is that of its stored object.
    if (fresh.resourceMap[0]->buildType != BUILD_NONE || fresh.resourceMap[0]->name) return 5;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(MapTest, ConsecutiveEntriesOfOneSourceShareItsNameWhateverTheCase) {
  ASSERT_TRUE(StoreRaw(Path(), {{"pelm.map", Bytes().I(2).T("F1").T("src.prg").I(1).I(0).T("F2").T("SRC.PRG").I(2).I(0).b},
                                {"pelmcls.map", Bytes().I(0).b}}));
  Map map("ENV", Path().c_str(), eRpoDefault);
  ASSERT_TRUE(OpenForUse(map));
  ASSERT_EQ(map.functionMap.Count(), 2);
  EXPECT_EQ(map.functionMap[0]->source, map.functionMap[1]->source);
}

TEST_F(MapTest, LoadWithoutTheFunctionOrClassStreamFailsAndTriesAgainLater) {
  const std::string functions = Bytes().I(1).T("F").T("S.PRG").I(1).I(0).b;
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> streams;
  } cases[] = {
      {"no pelm.map", {{"pelmcls.map", Bytes().I(0).b}}},
      {"no pelmcls.map", {{"pelm.map", functions}}},
  };
  for (const auto& c : cases) {
    testsupport::TempDir own;
    const std::string path = own / "m.rpo";
    ASSERT_TRUE(StoreRaw(path, c.streams)) << c.what;
    Map map("ENV", path.c_str(), eRpoDefault);
    tString err;
    ASSERT_TRUE(map.OpenApo(0, 0, err, 0, 0) && map.ReadIndex(err, 0)) << c.what;
    EXPECT_FALSE(map.load(nullptr, 1, 1)) << c.what;
    EXPECT_FALSE(map.loaded) << c.what;
    EXPECT_EQ(map.functionMap.Count(), 0) << c.what;
    EXPECT_EQ(map.functionMap.nameIndex.Count(), 0) << c.what;
  }
}

TEST_F(MapTest, CountsBeyondTheStreamAreRefusedBeforeAnythingIsReserved) {
  const struct {
    const char* what;
    const char* stream;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"huge function count", "pelm.map", Bytes().I(0x7FFFFFFF).T("F").b, "Invalid map count"},
      {"huge call count", "pelmfc.map", Bytes().I(1).T("S").I(1000000).b, "Invalid map count"},
      {"text without its end", "pelmres.map", Bytes().I(1).b + "LOGO", "Invalid String Len"},
      {"negative count", "pelmcls.map", Bytes().I(-5).b, ""},
  };
  for (const auto& c : cases) {
    testsupport::TempDir own;
    const std::string path = own / "m.rpo";
    std::vector<std::pair<std::string, std::string>> streams = {{"pelm.map", Bytes().I(0).b},
                                                                 {"pelmcls.map", Bytes().I(0).b}};
    for (auto& s : streams)
      if (s.first == c.stream) s.second = c.bytes;
    if (std::string(c.stream) != "pelm.map" && std::string(c.stream) != "pelmcls.map") streams.push_back({c.stream, c.bytes});
    ASSERT_TRUE(StoreRaw(path, streams)) << c.what;
    Map map("ENV", path.c_str(), eRpoDefault);
    tString err;
    ASSERT_TRUE(map.OpenApo(0, 0, err, 0, 0) && map.ReadIndex(err, 0)) << c.what;
    auto e = CatchAssert([&] { map.load(nullptr, 1, 1); });
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_NE(apotest::Message(e).find(c.message), std::string::npos) << c.what << ": " << apotest::Message(e);
    EXPECT_FALSE(map.loaded) << c.what;
    EXPECT_LT(map.functionMap.tSrcIndex::Capacity(), 1000) << c.what;
  }
}

TEST_F(MapTest, SourceInformationIsReadPastAndSavedEmpty) {
  ASSERT_TRUE(StoreRaw(Path(), {{"pelm.map", Bytes().I(0).b},
                                {"pelmcls.map", Bytes().I(0).b},
                                {"pelmsrcinfo.map", Bytes().I(2).T("A.PRG").I(2).T("x").I(7).T("B.PRG").I(1).T("").I(0).b}}));
  Map map("ENV", Path().c_str(), eRpoDefault);
  ASSERT_TRUE(OpenForUse(map));
  EXPECT_EQ(map.srcInfoList.Count(), 0);
  EXPECT_EQ(map.GetMapCount("pelmsrcinfo.map"), 0);
  EXPECT_EQ(map.GetMapCount("pelm.map"), 0);
  auto e = CatchAssert([&] {
    TMemoryStream s;
    map.WritesrcInfoEle(&s, -1);
  });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(apotest::Message(e), "invalid patch or compilation");
}

TEST_F(MapTest, TheLoadWarningNamesAtMostSixtyOneBadPrograms) {
  for (int n : {61, 62}) {
    testsupport::TempDir own;
    const std::string path = own / "m.rpo";
    Bytes bad;
    bad.I(n);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      char name[16];
      snprintf(name, sizeof name, "P%03d.PRG", i);
      names.push_back(name);
      bad.T(name);
    }
    ASSERT_TRUE(StoreRaw(path, {{"pelm.map", Bytes().I(0).b}, {"pelmcls.map", Bytes().I(0).b}, {"pelmbad.map", bad.b}}));
    Map map("ENV", path.c_str(), eRpoDefault);
    tString err;
    ASSERT_TRUE(map.OpenApo(0, 0, err, 0, 0) && map.ReadIndex(err, 0));
    ASSERT_TRUE(map.load(nullptr, 1, 0, "SRV"));
    std::string expected = "[WARNING] RPO incomplete compilation. Some programs will not work.\nEnvironment ... SRV\nRPO ........... " +
                           path + "\nSource List ... ";
    for (int i = 0; i < std::min(n, 61); ++i) expected += names[static_cast<size_t>(i)] + " ";
    if (n > 61) expected += " and other programs ...";
    expected += "\n";
    EXPECT_EQ(std::string(map.lastWarning.Str()), expected) << n;
  }
}

TEST_F(MapTest, OpeningCreatesAMissingFileAndRefusesTheOtherMode) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err;
  ASSERT_TRUE(map.OpenApo(0, 44000, err, 0, 0));
  EXPECT_NE(testhooks::Prints().front().find("not found. Creating..."), std::string::npos);
  EXPECT_TRUE(map.apoFile->newFile);
  EXPECT_EQ(map.ApoDtTm(), 44000);
  EXPECT_TRUE(map.OpenApo(0, 0, err, 0, 0));
  EXPECT_FALSE(map.OpenApo(1, 0, err, 0, 0));
  EXPECT_EQ(err.Len(), 0);
  ASSERT_TRUE(map.ReadIndex(err, 0));
  EXPECT_TRUE(map.load(nullptr, 1, 1));  // a new repository holds no maps
  EXPECT_FALSE(map.loaded);

  Map exclusive("ENV", Path("x.rpo").c_str(), eRpoDefault);
  ASSERT_TRUE(exclusive.OpenApo(1, 0, err, 0, 0));
  EXPECT_FALSE(exclusive.OpenApo(0, 0, err, 0, 0));
  EXPECT_EQ(std::string(err.Str()), "Cannot open file in exclusive mode. File is in use.");
}

// Counts the cached values destroyed, so that a value freed twice or never shows.
struct CountedValue : tFuncConstValue {
  explicit CountedValue(int& destroyed_) : destroyed(destroyed_) {}
  ~CountedValue() override { ++destroyed; }
  int& destroyed;
};

// Fills the cache of the map's file object with `n` counted values.
void CacheValues(Map& map, int n, int& destroyed) {
  tApoFile* file = map.PelmApo();
  ASSERT_NE(file, nullptr);
  for (int i = 0; i < n; ++i)
    ASSERT_TRUE(file->constCache.Insert({1, static_cast<uint64_t>(i)}, new CountedValue(destroyed)));
}

TEST_F(MapTest, TheFunctionConstantCacheDestroysEachValueOnceWithItsFile) {
  int destroyed = 0;
  {
    Map map("ENV", Path().c_str(), eRpoDefault);
    CacheValues(map, 100, destroyed);
    const size_t grown = map.apoFile->constCache.BucketCount();
    Map::clearConstApo(map.apoFile);
    EXPECT_EQ(destroyed, 100);
    EXPECT_EQ(map.apoFile->constCache.Count(), 0u);
    EXPECT_LT(map.apoFile->constCache.BucketCount(), grown);
    Map::clearConstApo(nullptr);  // no file object: nothing to empty

    // The emptied cache takes values again; the map's end destroys them.
    CacheValues(map, 3, destroyed);
  }
  EXPECT_EQ(destroyed, 103);

  // A build's end deletes the file object, and its cached values with it.
  Map map("ENV", Path("built.rpo").c_str(), eRpoDefault);
  tString err;
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.StartBuild(0));
  CacheValues(map, 2, destroyed);
  ASSERT_TRUE(map.EndBuild());
  EXPECT_EQ(destroyed, 105);
}

TEST_F(MapTest, ABuildRefusesToChangeAMapThatTwoEnvironmentsUse) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  ASSERT_TRUE(BuildInto(map, {Unit("A.PRG", {Fn("ALPHA", "A.PRG")})}));
  map.useCount = 2;
  tString err;
  const struct {
    const char* text;
    std::function<void()> run;
  } cases[] = {
      {"SYMTAB in use for StartBuild", [&] { map.StartBuild(0); }},
      {"SYMTAB in use for EndBuild", [&] { map.EndBuild(); }},
      {"SYMTAB in use for save", [&] { map.save(nullptr, err); }},
      {"SYMTAB in use for replacePrgs", [&] { map.replacePrgs(Unit("A.PRG", {}), err); }},
      {"SYMTAB in use for removePrg", [&] { map.removePrg("A.PRG", err); }},
      {"SYMTAB in use for addAnnotationMap", [&] { map.addAnnotationMap("A.PRG"); }},
      {"SYMTAB in use for replaceRes", [&] { map.replaceRes("R", BUILD_FULL); }},
      {"SYMTAB in use for removeRes", [&] { map.removeRes("R"); }},
      {"SYMTAB in use for addBadPrg", [&] { map.addBadPrg("R", BUILD_FULL); }},
      {"SYMTAB in use for removeBadPrg", [&] { map.removeBadPrg("R"); }},
  };
  for (const auto& c : cases) {
    auto e = CatchAssert(c.run);
    ASSERT_NE(e, nullptr) << c.text;
    EXPECT_EQ(apotest::Message(e), c.text);
  }
  EXPECT_STREQ(map.FunctSrc("ALPHA", -1), "A.PRG");
  map.useCount = 0;
}

TEST_F(MapTest, TheStatusReportShowsAListedMapWithItsUsersAndFile) {
  auto* map = new Map("ENV", Path().c_str(), eRpoDefault);
  ASSERT_TRUE(BuildInto(*map, {Unit("A.PRG", {Fn("ALPHA", "A.PRG")})}));
  map->useCount = 3;
  ASSERT_EQ(tManagerRpo::allmaps.Add(map), map);
  tString report;
  EXPECT_TRUE(getAllMapsInfo(report));
  const std::string text = report.Str();
  EXPECT_NE(text.find("Users [03]"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("[") + map->rpoFileName.Str() + "]"), std::string::npos) << text;
  map->useCount = 0;
  tManagerRpo::allmaps.RemoveMap(map);
  tString none;
  EXPECT_FALSE(getAllMapsInfo(none));
}

TEST_F(MapTest, SaveReportsAStreamThatWasNotStored) {
  Map map("ENV", Path().c_str(), eRpoDefault);
  tString err;
  // No index was read, so the file refuses every write.
  ASSERT_TRUE(map.OpenApo(1, 0, err, 0, 0));
  EXPECT_FALSE(map.save(nullptr, err));
  EXPECT_NE(std::string(err.Str()).find("pelm.map\n"), std::string::npos);
}

}  // namespace
