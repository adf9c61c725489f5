// The built-in registry: the sorted insertion of tIntFunctionList and the
// members each family registers.
#include "vm/server/builtinreg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Named : public tFunction {
 public:
  explicit Named(std::string name_) : fname(std::move(name_)) {}
  const char* name() override { return fname.c_str(); }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  std::string fname;
};

std::vector<std::string> Names(const tIntFunctionList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Items()[i]->name());
  return out;
}

TEST(FunctionListTest, AddKeepsTheFoldedOrder) {
  const struct {
    std::vector<const char*> added;
    std::vector<std::string> listed;
  } cases[] = {
      {{"ctod"}, {"ctod"}},
      // Bit 0x20 cleared: digits before letters, "_" after every letter,
      // a name that ends first before the longer one.
      {{"days", "day", "setcentury", "seconds"}, {"day", "days", "seconds", "setcentury"}},
      {{"_vtout", "year", "Zap", "ab", "a1"}, {"a1", "ab", "year", "Zap", "_vtout"}},
  };
  for (const auto& c : cases) {
    tIntFunctionList list(0);
    for (const char* name : c.added) list.Add(new Named(name));
    EXPECT_EQ(Names(list), c.listed);
  }
}

TEST(FunctionListTest, AnEqualNameGoesAheadOfTheOneTheSearchMet) {
  tIntFunctionList list(0);
  auto* upper = new Named("CTOD");
  list.Add(new Named("cdow"));
  list.Add(upper);
  list.Add(new Named("dtos"));
  auto* lower = new Named("ctod");
  list.Add(lower);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Items()[1], lower);
  EXPECT_EQ(list.Items()[2], upper);
  // Names that agree in their significant characters are equal.
  tIntFunctionList shortNames(0, 3);
  auto* first = new Named("abcX");
  shortNames.Add(first);
  auto* second = new Named("ABCY");
  shortNames.Add(second);
  EXPECT_EQ(shortNames.Items()[0], second);
  const std::string common(255, 'q');
  tIntFunctionList longNames(0);
  auto* a = new Named(common + "a");
  longNames.Add(a);
  auto* b = new Named(common + "b");
  longNames.Add(b);
  EXPECT_EQ(longNames.Items()[0], b) << "equal over the first 255 characters";
}

TEST(FunctionListTest, AFullListGrowsByTheArrayRule) {
  const struct {
    int count;
    int grown;
  } cases[] = {{0, 2}, {8, 10}, {64, 80}, {65, 81}, {200000, 220000}};
  Named shared("m");
  for (const auto& c : cases) {
    tIntFunctionList list(0);
    if (c.count > 0) {
      list.SetCapacity(c.count);
      list.SetCount(c.count);
      for (int i = 0; i < c.count; ++i) list.Items()[i] = &shared;
    }
    auto* added = new Named("z");
    list.Add(added);
    EXPECT_EQ(list.Capacity(), c.grown) << c.count;
    EXPECT_EQ(list.Items()[c.count], added);
    // The shared entries are not the list's to delete.
    list.SetCount(0);
    delete added;
  }
}

// Every member the families register, with its signature and id (base +
// offset); each later family adds its rows.
struct Member {
  void (*family)(int);
  const char* name;
  const char* signature;
  int id;
};

const Member kMembers[] = {
    {glbAddDateFunctions, "ctod", "CRCO", 0x0},
    {glbAddDateFunctions, "dtoc", "DRCO", 0x1},
    {glbAddDateFunctions, "dtos", "DR", 0x2},
    {glbAddDateFunctions, "dt2dbl", "CR", 0x3},
    {glbAddDateFunctions, "dbl2dt", "NR", 0x4},
    {glbAddDateFunctions, "day", "DR", 0x5},
    {glbAddDateFunctions, "month", "DR", 0x6},
    {glbAddDateFunctions, "cmonth", "DR", 0x7},
    {glbAddDateFunctions, "year", "DR", 0x8},
    {glbAddDateFunctions, "date", "", 0x9},
    {glbAddDateFunctions, "dow", "DR", 0xA},
    {glbAddDateFunctions, "cdow", "DR", 0xB},
    {glbAddDateFunctions, "time", "", 0xC},
    {glbAddDateFunctions, "timefull", "AO", 0xD},
    {glbAddDateFunctions, "gettimestamp", "DRAO", 0xE},
    {glbAddDateFunctions, "timecounter", "", 0xF},
    {glbAddDateFunctions, "seconds", "", 0x10},
    {glbAddDateFunctions, "microseconds", "", 0x11},
    {glbAddDateFunctions, "elaptime", "CRCR", 0x12},
    {glbAddDateFunctions, "__SetCentury", "CO", 0x13},
    {glbAddDateFunctions, "_Inkey", "NO", 0x14},
    {glbAddDateFunctions, "datetimeutc", "AO", 0x15},
    {glbAddPirskConnFunctions, "PXSpExec", "CR*O", 0x800},
    {glbAddPirskConnFunctions, "PXSrvType", "", 0x801},
    {glbAddPirskConnFunctions, "PXInternal", "NRCONO", 0x802},
    {glbAddPirskConnFunctions, "PXConfig", "CR", 0x803},
    {glbAddPirskConnFunctions, "PXAPICache", "CR", 0x804},
    {glbAddPirskConnFunctions, "PXCommit", "NR*O", 0x805},
    {glbAddPirskConnFunctions, "PXSysExe", "CR", 0x806},
    {glbAddPirskConnFunctions, "PXSetDummy", "LR", 0x807},
    {glbAddPirskConnFunctions, "PXSetVIdx", "LR", 0x808},
    {glbAddPirskConnFunctions, "PXSpExist", "CR", 0x809},
    {glbAddPirskConnFunctions, "PXGenQry", "*O*OCR", 0x80A},
    {glbAddPirskConnFunctions, "PXGenQry2", "*O*OCRAR", 0x80B},
    {glbAddPirskConnFunctions, "PXGetDB", "", 0x80C},
    {glbAddPirskConnFunctions, "PXCanOpen", "CRCO", 0x80D},
    {glbAddPirskConnFunctions, "PXIsView", "CR", 0x80E},
    {glbAddPirskConnFunctions, "PXHasView", "CR", 0x80F},
    {glbAddPirskConnFunctions, "PXViewOne", "CRCR", 0x810},
    {glbAddPirskConnFunctions, "PXViewMulti", "CRCRCR", 0x811},
    {glbAddPirskConnFunctions, "PXViewStruct", "CRCRCR", 0x812},
    {glbAddPirskConnFunctions, "PXView2DB", "CRCR", 0x813},
    {glbAddPirskConnFunctions, "PXViewRen", "CRCR", 0x814},
    {glbAddPirskConnFunctions, "PXStruct", "CR", 0x815},
    {glbAddPirskConnFunctions, "PXDrivers", "", 0x816},
    {glbAddPirskConnFunctions, "PXObject", "CRCO", 0x817},
    {glbAddPirskConnFunctions, "PXConType", "CR", 0x818},
    {glbAddPirskConnFunctions, "PXLink", "COCONO", 0x819},
    {glbAddPirskConnFunctions, "PXUnLink", "NOLO", 0x81A},
    {glbAddPirskConnFunctions, "PXSetPool", "CRLO", 0x81B},
    {glbAddPirskConnFunctions, "PXGetPool", "CR", 0x81C},
    {glbAddPirskConnFunctions, "PXPoolInfo", "", 0x81D},
    {glbAddPirskConnFunctions, "PXSetBuff", "CRNOLO", 0x81E},
    {glbAddPirskConnFunctions, "PXDelFile", "CRLO", 0x81F},
    {glbAddPirskConnFunctions, "PXDelIndex", "CRCR", 0x820},
    {glbAddPirskConnFunctions, "PXRowCount", "", 0x821},
    {glbAddPirskConnFunctions, "PXSqlExec", "CRNO", 0x822},
    {glbAddPirskConnFunctions, "PXSqlExec2", "CRAR", 0x823},
    {glbAddPirskConnFunctions, "PXDBInsert", "CRCRAR", 0x824},
    {glbAddPirskConnFunctions, "PXRefresh", "CR", 0x825},
    {glbAddPirskConnFunctions, "PXQuit", "", 0x826},
    {glbAddPirskConnFunctions, "PXSetField", "CRCRCRNONO", 0x827},
    {glbAddPirskConnFunctions, "PXMultLock", "*RCO", 0x828},
    {glbAddPirskConnFunctions, "PXSoftLock", "NONO", 0x829},
    {glbAddPirskConnFunctions, "PXSoftFlush", "NONOCO", 0x82A},
    {glbAddPirskConnFunctions, "PXSoftFree", "NO", 0x82B},
    {glbAddPirskConnFunctions, "PXSoftList", "", 0x82C},
    {glbAddPirskConnFunctions, "PXSrvBuff", "CR*R", 0x82D},
    {glbAddPirskConnFunctions, "PXSrvMap", "CRCOLO", 0x82E},
    {glbAddPirskConnFunctions, "PXMaxMap", "NR", 0x82F},
    {glbAddPirskConnFunctions, "PXSqlError", "", 0x830},
    {glbAddPirskConnFunctions, "PXSetConn", "NR", 0x831},
    {glbAddPirskConnFunctions, "PXGetConn", "", 0x832},
    {glbAddPirskConnFunctions, "OrderBy", "*O", 0x833},
    {glbAddPirskConnFunctions, "PXIsvLock", "", 0x834},
    {glbAddPirskConnFunctions, "PXvLock", "CR", 0x835},
    {glbAddPirskConnFunctions, "PXvUnLock", "CO", 0x836},
    {glbAddPirskConnFunctions, "PXIsConnected", "NO", 0x837},
    {glbAddPirskConnFunctions, "PXSetParam", "CRCR", 0x838},
    {glbAddPirskConnFunctions, "PXAlter", "CRARARNO", 0x839},
    {glbAddPirskConnFunctions, "PXUnique", "CRCO", 0x83A},
    {glbAddPirskConnFunctions, "PXSqlFilter", "", 0x83B},
    {glbAddPirskConnFunctions, "PXSqlSetFilter", "CR", 0x83C},
    {glbAddPirskConnFunctions, "PXFilterEx", "CRNR", 0x83D},
    {glbAddPirskConnFunctions, "PXSQLReplay", "NRCR", 0x83E},
    {glbAddPirskConnFunctions, "PXGetInfo", "NRCO", 0x83F},
    {glbAddPirskConnFunctions, "PXPing", "NO", 0x840},
    {glbAddPirskConnFunctions, "Ping", "NO", 0x841},
    {glbAddPirskConnFunctions, "PXGetIO", "NR", 0x842},
    {glbAddPirskConnFunctions, "PXCheckup", "CO", 0x843},
    {glbAddPirskConnFunctions, "PXSqlPlan", "CRARNO", 0x844},
    {glbAddPirskConnFunctions, "PXSqlToArr", "CRARAOAOAO", 0x845},
    {glbAddPirskConnFunctions, "PXGetBuild", "LO", 0x846},
    {glbAddPirskConnFunctions, "PXApiBuild", "", 0x847},
    {glbAddPirskConnFunctions, "PXApiVersion", "", 0x848},
    {glbAddPirskConnFunctions, "PXVersion", "", 0x849},
    {glbAddPirskConnFunctions, "PXStmtPrep", "CR", 0x84A},
    {glbAddPirskConnFunctions, "PXStmtQry", "NRAR", 0x84B},
    {glbAddPirskConnFunctions, "PXStmtFree", "NR", 0x84C},
    {glbAddPirskConnFunctions, "PXGetSID", "", 0x84D},
    {glbAddPirskConnFunctions, "PXGetDBSID", "", 0x84E},
    {glbAddPirskConnFunctions, "Connect4GLYELK", "CRCRNR", 0x84F},
    {glbAddPirskConnFunctions, "Disconnect4GLYELK", "", 0x850},
    {glbAddBtvFunctions, "BTVCanOpen", "CRCO", 0x1100},
    {glbAddBtvFunctions, "BTVTables", "", 0x1101},
    {glbAddBtvFunctions, "BTVCreateDDFs", "ARCR", 0x1102},
    {glbAddBtvFunctions, "BTVDropIdxs", "", 0x1103},
    {glbAddBtvFunctions, "BTVDropFileIdxs", "CR", 0x1104},
    {glbAddMQFunctions, "mqconnect", "CRCRCRNRNRNR", 0x1200},
    {glbAddMQFunctions, "mqdisconnect", "NRNRNR", 0x1201},
    {glbAddMQFunctions, "mqopen", "NRCRNRNRNRNRCO", 0x1202},
    {glbAddMQFunctions, "mqclose", "NRNRNRNRNR", 0x1203},
    {glbAddMQFunctions, "mqget", "NRNRNRNRNRCRNRCO", 0x1204},
    {glbAddMQFunctions, "mqput", "NRNRNRNRNRCRCO", 0x1205},
    {glbAddLogFunctions, "GTMessage", "NRNRCR", 0x3400},
    {glbAddVTFunctions, "_VTOut", "CR", 0x3500},
    {glbAddVTFunctions, "_VTGetByte", "", 0x3501},
    {glbAddVTFunctions, "_VTReadBytes", "NRNRNR", 0x3502},
    {glbAddVTFunctions, "_VTClearBuffer", "", 0x3503},
};

// The id base the family table gives a routine.
int BaseOf(void (*family)(int)) {
  for (const tFuncFamily& f : glbFuncFamilies)
    if (f.routine == family) return f.base;
  ADD_FAILURE() << "a routine outside the family table";
  return -1;
}

std::string Cased(const char* name, int (*change)(int)) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return out;
}

TEST(FamilyTableTest, EachFamilyRegistersItsMembersFoundInAnyCase) {
  tIntFunctionList* saved = glbIntFuncLst;
  std::vector<void (*)(int)> families;
  for (const Member& m : kMembers)
    if (families.empty() || families.back() != m.family) families.push_back(m.family);
  for (void (*family)(int) : families) {
    tIntFunctionList list(1024);
    glbIntFuncLst = &list;
    family(BaseOf(family));
    int rows = 0;
    for (const Member& m : kMembers) {
      if (m.family != family) continue;
      ++rows;
      SCOPED_TRACE(m.name);
      tFunction* f = list.Find(m.name);
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->name(), m.name);
      EXPECT_STREQ(f->Signature(), m.signature);
      EXPECT_EQ(f->Id(), m.id);
      EXPECT_EQ(f->returnKind, eQBReturnDefault);
      EXPECT_EQ(f->callKind, eQBCallBuiltin);
      EXPECT_EQ(f->eType(), 65);
      EXPECT_EQ(list.Find(Cased(m.name, toupper).c_str()), f);
      EXPECT_EQ(list.Find(Cased(m.name, tolower).c_str()), f);
      // Only the gateway's two take arguments beyond their signatures.
      const std::string name(m.name);
      EXPECT_EQ(f->isVariadic(), name == "PXSpExec" || name == "OrderBy");
      EXPECT_FALSE(f->canOptimize());
    }
    EXPECT_EQ(list.Count(), rows) << "members beyond the table";
    glbIntFuncLst = saved;
  }
}

}  // namespace
