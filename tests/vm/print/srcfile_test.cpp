// The printing target: its parts made on first use and lines moved in from
// another file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "vm/print/srcfile.h"

namespace {

std::vector<std::string> Lines(tSrcFileBase& file) {
  std::vector<std::string> out;
  for (int i = 0; i < file.Count(); ++i) out.push_back(file.Get(i)->Str());
  return out;
}

void Fill(tSrcFile& file, std::vector<const char*> texts) {
  for (const char* text : texts) *file.line(-1) += text;
}

TEST(SrcFileTest, AppendLinesMovesEveryLineInOrder) {
  const struct {
    int index;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"x", "y", "a", "b", "c"}},
      {2, {"a", "b", "x", "y", "c"}},
  };
  for (const auto& c : cases) {
    tSrcFile file, part;
    Fill(file, {"a", "b", "c"});
    Fill(part, {"x", "y"});
    file.appendLines(c.index, part);
    EXPECT_EQ(Lines(file), c.want) << c.index;
    EXPECT_EQ(part.Count(), 0);
  }
}

TEST(SrcFileTest, AnIndexPastTheLinesIsAnAssertion) {
  // Lines go in front of a line present, never after the last.
  for (int index : {-1, 3}) {
    tSrcFile file, part;
    Fill(file, {"a", "b", "c"});
    Fill(part, {"x"});
    bool raised = false;
    try {
      file.appendLines(index, part);
    } catch (tAssertException* e) {
      delete e;
      raised = true;
    }
    EXPECT_TRUE(raised) << index;
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"a", "b", "c"})) << index;
    EXPECT_EQ(part.Count(), 1) << index;
  }
}

TEST(SrcFileTest, PartsAreMadeOnceAndBelongToTheFile) {
  tSrcFile file;
  EXPECT_FALSE(file.HasHeader());
  *file.Header().line(-1) += "h";
  EXPECT_TRUE(file.HasHeader());
  EXPECT_EQ(&file.Header(), &file.Header());
  EXPECT_EQ(Lines(file.Header()), std::vector<std::string>{"h"});
  EXPECT_NE(&file.Declarations(), &file.Header());
  EXPECT_EQ(file.Count(), 0);
}

}  // namespace
