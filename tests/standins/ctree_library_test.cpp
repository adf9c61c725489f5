// The libraries as the loader finds them: which names each build exports,
// and that the three flavour files are three engines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/standins/ctree_lib.h"

namespace ctreetest {
namespace {

struct Name {
  const char* name;
  int kind;
};
const Name kNames[] = {
#define NAME_ROW(name, kind) {#name, kind},
    CTREE_ENTRY_POINTS(NAME_ROW)
#undef NAME_ROW
};

TEST(CtreeLibrary, TheLookupListHasTheLoadersNamesInOrder) {
  ASSERT_EQ(115u, std::size(kNames));
  EXPECT_STREQ("CREIFILX", kNames[0].name);
  EXPECT_STREQ("SETFLTR", kNames[71].name);  // the 72nd name tells an older engine
  EXPECT_STREQ("ctSNAPSHOT", kNames[114].name);
  std::set<std::string> unique;
  for (const Name& n : kNames) unique.insert(n.name);
  EXPECT_EQ(115u, unique.size());
}

// Every build exports what the program calls (and DELFIL, which the table
// driver calls), and leaves out the names nothing calls; a variant lacks its
// names and nothing else.
TEST(CtreeLibrary, NamesPerVariant) {
  struct Variant {
    std::string dir;
    std::set<std::string> lacks;
  };
  const Variant variants[] = {
      {LibDir(), {}},
      {VariantDir("no-setfltr"), {"SETFLTR"}},
      {VariantDir("no-creifilx"), {"CREIFILX"}},
      {VariantDir("no-codereaders"), {"ctGetUserErrorCode", "ctGetIsamErrorCode", "ctGetSystemErrorCode", "ctSNAPSHOT"}},
  };
  for (const Variant& v : variants) {
    for (const char* file : {"/libctreestd.so", "/libmtclient.so", "/libctreecsv.so"}) {
      CtreeLib& lib = Library(v.dir + file);
      ASSERT_NE(lib.handle, nullptr) << v.dir << file << ": " << dlerror();
      for (const Name& n : kNames) {
        const bool called = n.kind != CTEP_U || std::string(n.name) == "DELFIL";
        const bool expected = called && !v.lacks.count(n.name);
        EXPECT_EQ(expected, lib.Has(n.name)) << v.dir << file << " " << n.name;
      }
      EXPECT_TRUE(lib.Has("ctsiForce"));
      EXPECT_FALSE(lib.Has("_ZN4ctsi6Engine3GetEv")) << "the engine's insides stay inside";
    }
  }
}

TEST(CtreeLibrary, TheFlavourFilesAreSeparateEngines) {
  CtreeLib& std = Library(LibDir() + "/libctreestd.so");
  CtreeLib& mtc = Library(LibDir() + "/libmtclient.so");
  CtreeLib& csv = Library(LibDir() + "/libctreecsv.so");
  ASSERT_TRUE(std.handle && mtc.handle && csv.handle);
  EXPECT_NE(std.handle, mtc.handle);
  EXPECT_NE(reinterpret_cast<void*>(std.REGCTREE), reinterpret_cast<void*>(mtc.REGCTREE));

  ASSERT_EQ(0, mtc.REGCTREE("eRddCtreeCdx"));
  EXPECT_STREQ("eRddCtreeCdx", mtc.WCHCTREE());
  EXPECT_STRNE("eRddCtreeCdx", std.WCHCTREE()) << "an instance of one engine is not the other's";
  EXPECT_EQ(CTERR_NOINSTANCE, csv.SWTCTREE("eRddCtreeCdx"));
  EXPECT_EQ(0, mtc.UNRCTREE("eRddCtreeCdx"));

  // A forced answer and the call counts are one engine's.
  ASSERT_EQ(0, std.Force("SETNODE", 77, 1, 0));
  EXPECT_EQ(0, mtc.SETNODE("node"));
  EXPECT_EQ(77, std.SETNODE("node"));
  EXPECT_EQ(1, mtc.Calls("SETNODE"));
  EXPECT_EQ(1, std.Calls("SETNODE"));
  mtc.Reset();
  std.Reset();
}

}  // namespace
}  // namespace ctreetest
