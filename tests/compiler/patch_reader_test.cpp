// The patch reader: the description of a patch the writer made, and its
// refusal of damaged or foreign patches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "patch_fixture.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/staticenv.h"
#include "vm/values/varlist.h"

namespace {

using namespace patchtest;

// A value as text: arrays as {e1, e2}, dates as "D<day>".
std::string Shown(tInstrVar& value) {
  rContent* content = value.Content();
  if (!content) return "NIL";
  switch (content->type) {
    case 'A': {
      std::string out = "{";
      tVarList* list = content->data.arr;
      for (int i = 0; i < list->Count(); ++i) out += (i ? ", " : "") + Shown(*(*list)[i]);
      return out + "}";
    }
    case 'C':
      return content->data.str->Str();
    case 'N':
      return std::to_string(static_cast<long long>(content->data.d));
    case 'D':
      return "D" + std::to_string(static_cast<long long>(content->data.d));
    default:
      return std::string(1, content->type);
  }
}

// The patch stream written by hand: header, deletes, records.
struct PatchBytes {
  std::string b;
  PatchBytes& I(int32_t v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  PatchBytes& T(const std::string& s) {
    b += s;
    b += '\0';
    return *this;
  }
  PatchBytes& D(double d) {
    b.append(reinterpret_cast<const char*>(&d), 8);
    return *this;
  }
  PatchBytes& Header(const std::string& base = "tttm120", const std::string& signature = "QBNSRM0421") {
    T(base).D(45000).T("host1").I(1).I(0).T(signature).D(44000).T("");
    return *this;
  }
  // A record; `length` -1 gives the length of the bytes.
  PatchBytes& Record(const std::string& name, int plain, int packed, const std::string& bytes, int length = -1,
                     int binary = 1) {
    I(0).T("").I(0).T("").I(0).T(name).D(45000).I(0).I(binary).I(0).I(0).I(plain).I(packed);
    I(length < 0 ? static_cast<int>(bytes.size()) : length);
    b += bytes;
    return *this;
  }
};

class PatchReaderTest : public PatchTest {
 protected:
  // GetPatchInfo of the file: the result array and the error text, joined.
  std::string Info(const std::string& path, tPublicEnv* app = nullptr) {
    tPublicEnv& env = app ? *app : NewApp();
    tInstrVar result, error;
    result = new tVarList();
    const bool ok = Halvor::RPO::GetPatchInfo(&env, path.c_str(), &result, &error);
    return (ok ? "ok " : "failed ") + Shown(result) + (ok ? "" : " " + Shown(error));
  }
  // A patch container (the tag of a class-made patch) holding `stream`.
  std::string Container(const std::string& stream, eRpoType type = eRpoAux) {
    const std::string path = dir / "hand.upd";
    remove(path.c_str());
    Store(path, {{"patchinfo", stream, 45000, BUILD_FULL, 0, eBinNone}}, 44000, type);
    return path;
  }
};

// A program whose classes CLASS (parent PARENT) and SOLO each have a method
// METHOD; the methods' bodies call BAZ and QUX.
std::string ProgramWithMethods() {
  tPublicEnv app;
  tProgram program("M.PRG", &app);
  int line = 0, column = 0;
  tString error;
  if (!program.compile("FUNCTION U_A()\nRETURN BAZ()\n\nFUNCTION U_B()\nRETURN QUX()\n", &app, line, column,
                       error, 0, 0, 0)) {
    ADD_FAILURE() << error.Str();
    return "";
  }
  app.getProgramList().Destroy();
  tFunctionList& functions = program.staticEnv()->FunctionList();
  auto method = [&](const char* from) {
    auto* m = new tInterMethod();
    m->fname = tString("METHOD");
    for (int i = 0; i < functions.Count(); ++i)
      if (auto* f = dynamic_cast<tInterFunction*>(functions[i]); f && strcmp(f->name(), from) == 0) {
        // The function keeps no body, so it is listed nowhere.
        m->body = f->body;
        f->body = nullptr;
      }
    return m;
  };
  auto* child = new tClassInterface("class", "parent", 0, &program, 0, nullptr, nullptr);
  child->methodList.Add(method("U_A"));
  auto* solo = new tClassInterface("solo", "", 0, &program, 0, nullptr, nullptr);
  solo->methodList.Add(method("U_B"));
  program.staticEnv()->ClassList().Add(child);
  program.staticEnv()->ClassList().Add(solo);
  tInstrVarStream stream(&app, 256);
  program.save(&stream);
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.DataLength());
}

TEST_F(PatchReaderTest, MethodsAreLabelledWithTheirClassAndParent) {
  const std::string program = ProgramWithMethods();
  ASSERT_FALSE(program.empty());
  Store(Repository(), {{"M.PRG", program}});
  tPublicEnv& app = OpenForBuild();
  ASSERT_EQ(Patch(app, dir / "out/tttm120.gtm", 3, {"M.PRG"}), "");
  Close(app);
  const std::string info = Info(dir / "out/tttm120.gtm");
  EXPECT_NE(info.find(", NOREL, FULL, {}, {{:PARENT:CLASS:METHOD, {BAZ}}, {::SOLO:METHOD, {QUX}}}}}"),
            std::string::npos)
      << info;
  EXPECT_EQ(info.rfind("ok {GTM, ", 0), 0u) << info;
}

TEST_F(PatchReaderTest, APatchIsDescribedWithItsProgramsFunctionsAndCalls) {
  const std::string program = Compiled("A.PRG",
                                       "FUNCTION U_ONE()\nFOO()\nFOO()\nfoo()\nRETURN BAR()\n\n"
                                       "INIT FUNCTION U_START()\nRETURN NIL\n");
  ASSERT_FALSE(program.empty());
  Store(Repository(), {{"A.PRG", program, 45000.25},
                       {"IMG.BMP", std::string(3000, 'i'), 45001, BUILD_USER, 0, eBinImage},
                       {"X.PATCH.DATA", "data"}});
  tPublicEnv& app = OpenForBuild();
  ASSERT_EQ(Patch(app, dir / "out/tttm120.upd", 1, {"A.PRG", "IMG.BMP", "X.PATCH.DATA"}), "");
  Close(app);

  const std::string info = Info(dir / "out/tttm120.upd");
  int y = 0, m = 0, d = 0;
  DecodeDate(GetCurrentDateTime(), y, m, d, false);
  const std::string today = "D" + std::to_string(static_cast<long long>(EncodeDate(y, m, d, 0, false)));
  const std::string size = std::to_string(program.size());
  EXPECT_EQ(info, "ok {UPD, " + today + ", host1, QBNSRM0421, {A.PRG, " + size +
                      ", D45000, 00:00:00, NOREL, FULL, {{U_ONE, FUNCTION, {BAR, FOO}}, {U_START, INIT, {}}}, {}}, "
                      "{IMG.BMP, 3000, D45001, 00:00:00, IMAGE, USER, {}, {}}}");
}

TEST_F(PatchReaderTest, DamagedPatchesAreRefusedWithAClearText) {
  const std::string packed = [] {
    const std::string plain(4000, 'p');
    std::string out(plain.size() + 64, '\0');
    unsigned capacity = static_cast<unsigned>(out.size());
    qb_compress2(out.data(), &capacity, plain.data(), static_cast<unsigned>(plain.size()), -1);
    out.resize(capacity);
    return out;
  }();
  const int packedSize = static_cast<int>(packed.size());
  const std::string head = "{UPD, D45000, host1, QBNSRM0421";
  const struct {
    const char* what;
    std::string stream;
    std::string expected;
  } cases[] = {
      {"a record that inflates", PatchBytes().Header().I(0).I(1).Record("OK.BMP", 4000, packedSize, packed).b,
       "ok " + head + ", {OK.BMP, 4000, D45000, 00:00:00, IMAGE, FULL, {}, {}}}"},
      {"a header cut short", PatchBytes().Header().b.substr(0, 20), "failed {} Failed to read patch file."},
      {"a count beyond the bytes", PatchBytes().Header().I(0).I(1000000).b,
       "failed " + head + "} Failed to read patch file."},
      {"deletions beyond the bytes", PatchBytes().Header().I(2000000000).T("A").b,
       "failed " + head + "} Failed to read patch file."},
      {"a name without its terminator", PatchBytes().Header().I(3).T("a").b + "HH",
       "failed " + head + "} Failed to read patch file."},
      {"a delete count beyond the bytes over empty names", PatchBytes().Header().I(0x61640002).T("ta").T("").b + "H",
       "failed " + head + "} Failed to read patch file."},
      {"a record cut in its bytes", PatchBytes().Header().I(0).I(1).Record("CUT.BMP", 10, 0, "abc", 10).b,
       "failed " + head + "} Failed to read patch file."},
      {"plain bytes longer than plainSize", PatchBytes().Header().I(0).I(1).Record("LONG.BMP", 2, 0, "abcd").b,
       "failed " + head + "} Failed to read patch file."},
      {"packed bytes shorter than packedSize",
       PatchBytes().Header().I(0).I(1).Record("P.BMP", 4000, packedSize + 5, packed).b,
       "failed " + head + "} Failed to read patch file."},
      {"a plain size the packed bytes cannot hold",
       PatchBytes().Header().I(0).I(1).Record("BIG.BMP", 2000000000, packedSize, packed).b,
       "failed " + head + "} Failed to read patch file."},
      {"a plain size the packed bytes do not fill",
       PatchBytes().Header().I(0).I(1).Record("SHORT.BMP", 5000, packedSize, packed).b,
       "failed " + head + "} Failed to read patch file."},
      {"a negative plain size", PatchBytes().Header().I(0).I(1).Record("NEG.BMP", -1, 0, "", 0).b,
       "failed " + head + "} Failed to read patch file."},
      {"bytes that do not inflate", PatchBytes().Header().I(0).I(1).Record("BAD.BMP", 100, 5, "12345").b,
       "failed " + head + "} Impossible to uncompress buffer - Resource BAD.BMP"},
      {"a program that is no program", PatchBytes().Header().I(0).I(1).Record("P.PRG", 5, 0, "junk!", -1, 0).b,
       "failed " + head + ", {P.PRG, 5, D45000, 00:00:00, NOREL, FULL, {}, {}}} Failed to read patch file."},
      {"a base name not of seven characters", PatchBytes().Header("custom").I(0).I(0).b,
       "failed {} Incorrect patch file. Check the version and the environment used."},
      {"the Yelk repository's signature", PatchBytes().Header("tttm120", "QBNSRM0420").I(0).I(0).b,
       "failed " + std::string("{UPD, D45000, host1, QBNSRM0420} Incorrect update file. Invalid RPO Version "
                               "(signature).")},
      {"an empty name and patch data give no row",
       PatchBytes().Header().I(0).I(2).Record("", 1, 0, "x").Record("A.PATCH.DATA", 1, 0, "y").b,
       "ok " + head + "}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Info(Container(c.stream)), c.expected) << c.what;

  EXPECT_EQ(Info(dir / "none.upd"), "failed {} Patch file " + (dir / "none.upd") + " not found");
}

TEST_F(PatchReaderTest, TheContainerMustCarryTheTagOfTheEnvironmentsOwnKind) {
  const std::string stream = PatchBytes().Header().I(0).I(0).b;
  // A repository of status 0 reads the tag of class-made patches, not the
  // default repository's.
  EXPECT_EQ(Info(Container(stream, eRpoAux)), "ok {UPD, D45000, host1, QBNSRM0421}");
  EXPECT_EQ(Info(Container(stream, eRpoDefault)),
            "failed {} Failed to read patch file index -- Invalid RPO signature. Please update your RPO file.");
}

TEST_F(PatchReaderTest, AProductionRepositoryReadsOnlyItsOwnKindsTag) {
  const std::string stream = PatchBytes().Header().I(0).I(0).b;
  Store(Repository(), {{"A.PRG", "a"}}, 44000, eRpoDefault, eRpoStatusProduction);
  tPublicEnv& app = NewApp();
  auto* set = new Set("ENV");
  app.rpoManager = set;
  tString err;
  ASSERT_EQ(set->loadrpos(&app, err, 1, 0, 0, eRpoNone), 0) << err.Str();
  EXPECT_EQ(Info(Container(stream, eRpoDefault), &app), "ok {UPD, D45000, host1, QBNSRM0421}");
  EXPECT_EQ(Info(Container(stream, eRpoAux), &app),
            "failed {} Failed to read patch file index -- Invalid RPO signature. Please update your RPO file.");
}

}  // namespace
