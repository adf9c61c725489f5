// A function's body read from its program's stored object: once and kept,
// or as a fresh copy on request.
#include <gtest/gtest.h>

#include <memory>

#include "compiler/norelparse/ayaccclass.h"
#include "tests/support/memory_repository.h"
#include "vm/env/env.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"

namespace {

class FunctionBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    norelparse::RegisterNorelParser();
    MemoryRepository::Install();
  }
  void TearDown() override {
    loaded.reset();
    app.reset();
    MemoryRepository::Remove();
  }

  // Compiles and stores the program, then reads it into a fresh application
  // and answers its function G (its body left in the stored object).
  tInterFunctionAbs* StoredFunction(const char* source) {
    tPublicEnv compiling;
    tProgram program(&compiling);
    program.SrcName("src/b.gdw");
    int line = 0, column = 0;
    tString error;
    if (!program.compile(source, &compiling, line, column, error, 0, 0, 0)) return nullptr;
    tInstrVarStream stream;
    program.save(&stream);
    MemoryRepository::Objects()["src/b.gdw"] = Bytes(stream.Data(), stream.Data() + stream.DataLength());
    app = std::make_unique<tPublicEnv>();
    loaded.reset(app->loadProgram("src/b.gdw"));
    if (!loaded) return nullptr;
    return dynamic_cast<tInterFunctionAbs*>(app->baseFrame.func("G", 0, 0, 0));
  }

  std::unique_ptr<tPublicEnv> app;
  std::unique_ptr<tProgram> loaded;
};

TEST_F(FunctionBodyTest, ACopyOfTheBodyIsFreshAndNotKept) {
  tInterFunctionAbs* g = StoredFunction("FUNCTION G()\nLOCAL n := 1\nRETURN n + 1\n");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->body, nullptr);
  std::unique_ptr<tInstrVar> first(g->NewBlock(app.get()));
  std::unique_ptr<tInstrVar> second(g->NewBlock(app.get()));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->eType(), 2);
  EXPECT_EQ(static_cast<tStatList*>(first.get())->Count(), static_cast<tStatList*>(second.get())->Count());
  EXPECT_EQ(g->body, nullptr);
  tInstrVar* kept = g->Block(app.get());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(g->Block(app.get()), kept);
  EXPECT_NE(kept, first.get());
  // Without an application nothing can be read.
  EXPECT_EQ(g->NewBlock(nullptr), nullptr);
}

}  // namespace
