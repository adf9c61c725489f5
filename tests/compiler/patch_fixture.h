// Shared pieces of the patch and RPX tests: an environment whose server INI
// names one repository (tttm120.rpo below the test folder, ROOTPATH the
// test folder), objects stored into a repository file field by field, and
// a patch file made by the writer.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "repositoryset_fixture.h"
#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/apopatch.h"
#include "compiler/repository/managerrpo.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"

namespace patchtest {

using Set = Halvor::RPO::tManagerRpo;
using Map = Halvor::RPO::tAppMap;

// One stored object with the fields a comparison looks at.
struct Obj {
  std::string name;
  std::string bytes;
  long double date = 45000;
  eBuildType build = BUILD_FULL;
  int check = 0;
  eBinaryType binary = eBinProgram;
};

class PatchTest : public maptest::RepositorySetTest {
 protected:
  void SetUp() override {
    RepositorySetTest::SetUp();
    dir.MakeDir("src");
    dir.MakeDir("master");
    dir.MakeDir("out");
    Ini("");
  }
  void TearDown() override {
    apps.clear();
    RepositorySetTest::TearDown();
  }

  // The server INI file: a new name each time, since parsed files are kept by name.
  void Ini(const std::string& extra) {
    const std::string path = dir / ("server" + std::to_string(++inis) + ".ini");
    std::ofstream(path) << "[ENV]\nSOURCEPATH=" << (dir / "src") << "\nRPOPREFIX=ttt\nRPOVERSION=120\nROOTPATH="
                        << dir.path() << "\nTURNOFFCUSTOMIZATION=1\n"
                        << extra;
    strcpy(IniName(), path.c_str());
  }
  std::string Repository() const { return dir / "src/tttm120.rpo"; }
  // The master copy, named as the environment names its default file.
  std::string Master() const { return dir / "master/tttm120.rpo"; }

  // Writes the objects into a file (added to what it holds) with the
  // repository date given.
  static void Store(const std::string& path, const std::vector<Obj>& objects, long double rpoDate = 44000,
                    eRpoType type = eRpoDefault, eRpoStatusType status = eRpoStatusNone) {
    tApoFile file(status, type);
    tString error;
    ASSERT_TRUE(file.Open(path.c_str(), false) && file.ReadIndex(error) && file.StartBuild(1)) << error.Str();
    for (const Obj& o : objects)
      ASSERT_TRUE(file.WriteApo(o.name.c_str(), o.date, o.build, o.binary, 3, static_cast<int>(o.bytes.size()),
                                o.check, const_cast<char*>(o.bytes.data())));
    file.rpoDate = rpoDate;
    ASSERT_TRUE(file.EndBuild());
  }

  // An application of the environment with its repositories opened for a
  // build (the writer stores the update list into them).
  tPublicEnv& OpenForBuild() {
    tPublicEnv& app = NewApp();
    auto* set = new Set("ENV");
    app.rpoManager = set;
    tString err;
    EXPECT_EQ(set->loadrpos(&app, err, 1, 1, 0, eRpoNone), 0) << err.Str();
    return app;
  }
  static Map& MapOf(tPublicEnv& app) { return *static_cast<Set*>(app.rpoManager)->DefaultAppMap(); }
  // Ends the build the application holds and gives its maps back.
  void Close(tPublicEnv& app) {
    if (!app.rpoManager) return;
    Map& map = MapOf(app);
    if (map.openMode == 1) {
      tString err;
      map.save(nullptr, err);
      map.EndBuild();
    }
    app.rpoManager->releaseMap();
    delete app.rpoManager;
    app.rpoManager = nullptr;
  }
  tPublicEnv& NewApp() {
    apps.push_back(std::make_unique<tPublicEnv>());
    apps.back()->serverName = "ENV";
    return *apps.back();
  }

  // Writes a patch of the application's repository; "" or the writer's error.
  std::string Patch(tPublicEnv& app, const std::string& path, int kind, const std::vector<std::string>& programs = {},
                    const char* origin = "host1") {
    auto file = std::make_unique<tApoFile>(eRpoStatusNone, eRpoAux);
    remove(path.c_str());
    const int h = file->FileCreate(path.c_str(), 0x80, 0, false);
    if (h != -1) file->FileClose(h);
    tString error;
    if (!file->Open(path.c_str(), true) || !file->ReadIndex(error) || !file->StartBuild(1)) return "no patch file";
    tStringList list;
    for (const std::string& p : programs) list.AddString(p.c_str());
    tString name(path.c_str());
    const std::string master = dir / "master/";
    if (!MapOf(app).GenPatchFile(origin, &app, master.c_str(), name, list, file.get(), error, kind, eRpoStatusNone))
      return error.Str();
    if (!file->EndBuild()) return "patch build did not end";
    return "";
  }

  // A compiled program's stored bytes.
  static std::string Compiled(const char* source, const std::string& text) {
    tPublicEnv app;
    tProgram program(source, &app);
    int line = 0, column = 0;
    tString error;
    if (!program.compile(text.c_str(), &app, line, column, error, 0, 0, 0)) {
      ADD_FAILURE() << source << ":" << line << ": " << error.Str();
      return "";
    }
    app.getProgramList().Destroy();
    tInstrVarStream stream(&app, 256);
    program.save(&stream);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.DataLength());
  }

  int inis = 0;
  std::vector<std::unique_ptr<tPublicEnv>> apps;
};

}  // namespace patchtest
