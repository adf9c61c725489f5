#include <gtest/gtest.h>

#include <memory>

#include "stream_fixtures.h"
#include "vm/nodes/stacklinker.h"

namespace {

class StackLinkerTest : public HookedTest {};

TEST_F(StackLinkerTest, AStackHoldsItsCapacityAndNoMore) {
  tStackTree stack(256);
  for (int i = 0; i < 256; ++i) stack.push(i);
  EXPECT_EQ(Refusal([&] { stack.push(256); }), "Invalid stack position. Deep overflow.");
  EXPECT_EQ(stack.pop(), 255);
  tStackTree empty(4);
  EXPECT_EQ(Refusal([&] { empty.pop(); }), "Invalid stack position.");
  EXPECT_NE(testhooks::AllLogText().find("instrvar"), std::string::npos);
}

// A label that is the first statement of the second branch of the fourth
// statement: its compile-time path is 3, 2, 0.
TEST_F(StackLinkerTest, APathIsWrittenLastFirstAndPopsOutermostFirst) {
  tStackLinker linker;
  linker.current->push(3);
  linker.current->push(2);
  linker.current->push(0);
  EXPECT_EQ(linker.saveSymbolTree(tString("Done")), 1);
  linker.current->pop();
  EXPECT_EQ(linker.saveSymbolTree(tString("DONE")), 2);  // recorded twice: the first is found

  tInstrVarStream stream;
  linker.save(&stream);
  const Bytes bytes = StreamBytes(stream);
  EXPECT_EQ(bytes, (I32(2) + Txt("Done") + I32(3) + I32(0) + I32(2) + I32(3) + Txt("DONE") + I32(2) + I32(2) + I32(3)));

  tInstrVarStream in;
  Fill(in, bytes);
  tStackLinker read(&in);
  EXPECT_EQ(read.current, nullptr);
  tStackSymbolTree* path = read.getSymbolTree(tString("done"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path, read.paths[0]);
  EXPECT_EQ(path->path->prepare(), 3u);
  EXPECT_EQ(path->path->pop(), 3);
  EXPECT_EQ(path->path->pop(), 2);
  EXPECT_EQ(path->path->pop(), 0);
  // A second descent re-arms the path.
  EXPECT_EQ(path->path->prepare(), 3u);
  EXPECT_EQ(path->path->pop(), 3);
  EXPECT_EQ(read.getSymbolTree(tString("ELSEWHERE")), nullptr);
}

TEST_F(StackLinkerTest, AnEmptyLinkerWritesItsCountOnly) {
  tStackLinker linker;
  tInstrVarStream stream;
  linker.save(&stream);
  EXPECT_EQ(StreamBytes(stream), I32(0));
}

TEST_F(StackLinkerTest, ADepthTheDataCannotHoldIsRefused) {
  for (const Bytes& bytes : {I32(1) + Txt("L") + I32(1000), I32(1) + Txt("L") + I32(-1)}) {
    tInstrVarStream in;
    Fill(in, bytes);
    EXPECT_EQ(Refusal([&] { tStackLinker read(&in); }), "Invalid ReadVEKInt");
  }
}

}  // namespace
