// Map tests that run environments over repository files: the Norel parser
// and the repository-set factory registered; afterwards the factory and the
// server INI name are given back.
#pragma once

#include <cstring>

#include "appmap_fixture.h"
#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/managerrpo.h"
#include "vm/server/serverlog.h"

namespace maptest {

class RepositorySetTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    norelparse::RegisterNorelParser();
    savedFactory = glbManagerRpoFactory;
    Halvor::RPO::RegisterManagerRpoFactory();
  }
  void TearDown() override {
    strcpy(IniName(), "");
    glbManagerRpoFactory = savedFactory;
    MapTest::TearDown();
  }

 private:
  tManagerRpoFactory savedFactory = nullptr;
};

}  // namespace maptest
