// A program translated back to Norel source and to a C++ class skeleton.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/nodes/blocks.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/env/staticenv.h"
#include "vm/nodes/vars.h"
#include "vm_fixtures.h"

namespace {

class TransProgramTest : public HookedTest {};

std::vector<std::string> Lines(tSrcFileBase& file) {
  std::vector<std::string> out;
  for (int i = 0; i < file.Count(); ++i) out.push_back(file.Get(i)->Str());
  return out;
}

// A class with two data members and a method of two named parameters and
// one unnamed one.
tClassInterface* Shape(tProgram& program, const char* name) {
  auto* c = new tClassInterface(name, nullptr, 0, &program, 0, nullptr, nullptr);
  c->dataMembers.Add(new tString("WIDTH"));
  c->dataMembers.Add(new tString("HEIGHT"));
  auto* method = new tInterMethod();
  method->fname = "RESIZE";
  for (const char* parameter : {"DX", "", "DY"}) method->Add(new tParmDefDet(parameter, 'U', nullptr));
  // Printed far below the lines the class section uses.
  method->line = 40;
  method->body = new tStatList(41u);
  c->methodList.Add(method);
  return c;
}

// The class section goes into the empty lines in front of the first
// statement, as far as they reach.
TEST_F(TransProgramTest, ClassesAreDeclaredInTheLeadingEmptyLines) {
  // The builder's indentation two levels deeper.
  tSrcFile probe;
  probe.identLevel() = 2;
  const std::string in = probe.line(1)->Str();
  const struct {
    int firstStatement;  // the body's statement line
    int classes;
    std::vector<std::string> leading;  // the lines before it
  } cases[] = {
      {11, 1, {"", "class SHAPE", in + "data WIDTH", in + "data HEIGHT", in + "method RESIZE(DX,DY)", "end class", "", "",
               "", ""}},
      {6, 1, {"", "class SHAPE", in + "data WIDTH", in + "data HEIGHT", ""}},
      // A text is written only while the counter is below the number of
      // empty lines: the last of the twelve stays empty.
      {13, 2, {"", "class BOX", in + "data WIDTH", in + "data HEIGHT", in + "method RESIZE(DX,DY)", "end class", "",
               "class SHAPE", in + "data WIDTH", in + "data HEIGHT", in + "method RESIZE(DX,DY)", ""}},
      // No leading empty line: no class text, still translated.
      {1, 1, {}},
  };
  for (const auto& c : cases) {
    tPublicEnv app;
    tProgram program(&app);
    program.SrcName("SHAPES.PRG");
    program.Add(new tLoop(static_cast<unsigned>(c.firstStatement)));
    program.staticEnv()->ClassList().Add(Shape(program, "SHAPE"));
    if (c.classes == 2) program.staticEnv()->ClassList().Add(Shape(program, "BOX"));
    tSrcFile file;
    ASSERT_TRUE(program.transNorel(&app.baseFrame, file)) << c.firstStatement;
    std::vector<std::string> lines = Lines(file);
    ASSERT_GE(static_cast<int>(lines.size()), c.firstStatement) << c.firstStatement;
    lines.resize(static_cast<size_t>(c.firstStatement - 1));
    for (std::string& line : lines)
      if (line.find_first_not_of(' ') == std::string::npos) line.clear();
    EXPECT_EQ(lines, c.leading) << c.firstStatement;
    EXPECT_EQ(app.baseFrame.translatingDefinitions, 0);
  }
}

TEST_F(TransProgramTest, AProgramWithoutClassesWritesNoClassText) {
  tPublicEnv app;
  tProgram program(&app);
  program.SrcName("PLAIN.PRG");
  program.Add(new tLoop(4u));
  tSrcFile file;
  ASSERT_TRUE(program.transNorel(&app.baseFrame, file));
  EXPECT_EQ(std::string(file.sprintf().Str()).find("class"), std::string::npos);
  tString unused;
  EXPECT_FALSE(program.translate(&app.baseFrame, eLanguage{}, "", unused));
}

TEST_F(TransProgramTest, TheCppSkeletonIsNamedAfterTheFileAndItsExtension) {
  tPublicEnv app;
  tProgram program(&app);
  program.SrcName("src/orders.GDW");
  tSrcFile file;
  ASSERT_TRUE(program.transCpp(&app.baseFrame, file));
  EXPECT_STREQ(file.name.Str(), "torders_GDW");
  EXPECT_EQ(Lines(file.Header()),
            (std::vector<std::string>{"", "class torders_GDW : public tProgram ", "{", "};", ""}));
  EXPECT_EQ(Lines(file), std::vector<std::string>{""});
}

}  // namespace
