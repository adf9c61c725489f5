// Class and interface declarations as the parser reads them: scopes, data
// members and their initial values, method prototypes, interfaces and their
// conformance, namespaces, the lines they mark and the per-line complexity
// guard.
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/env/localenv.h"

namespace {

using V = std::vector<std::string>;

class ClassDefsTest : public NorelCompileTest {
 protected:
  bool CompileYelk(const std::string& text, const char* nameSpace = "") {
    return Compile(text, "src/dir/Report.yelk", true, true, nameSpace);
  }
  // The class that the last compile registered under that name, or none.
  tClassInterface* Class(const char* name) {
    tArray<tClassInterface>& classes = env.ClassList();
    for (int i = 0; i < classes.Count(); ++i)
      if (std::string(classes[i]->className.Str()) == name) return classes[i];
    return nullptr;
  }
  tClassData* Member(const char* cls, int i = 0) {
    tClassInterface* found = Class(cls);
    return found && i < found->members.Count() ? found->members[i] : nullptr;
  }
  tInterMethod* Method(tClassInterface* cls, int i = 0) {
    return cls && i < cls->methodList.Count() ? dynamic_cast<tInterMethod*>(cls->methodList[i]) : nullptr;
  }
};

// The members' scopes: the word or string written, and the default of the dialect.
TEST_F(ClassDefsTest, DataScopes) {
  struct Case {
    const char* scope;
    bool yelk;
    int code;  // -1: refused
    const char* warning;
  };
  const Case cases[] = {
      {"", false, 0, nullptr},
      {"", true, 8, nullptr},
      {"PROTECTED", false, 4, nullptr},
      {"\"protected\"", true, 4, nullptr},
      {"public", true, 0, nullptr},
      {"private", false, 8, nullptr},
      {"\"Public\"", false, 0, nullptr},
      {"HIDDEN", false, 8, "(2) warning W0017 Argument  HIDDEN data scope is deprecated"},
      {"READONLY", false, -1, nullptr},
      {"static", true, -1, nullptr},
      {"\"friend\"", false, -1, nullptr},
  };
  for (const Case& c : cases) {
    const std::string source = std::string("_ObjNewClass(Foo, )\n_ObjClassData(nVal, , ") + c.scope + ", )\n_ObjEndClass()\n";
    const bool ok = Compile(source, c.yelk ? "a.yelk" : "a.gdw", true, c.yelk);
    if (c.code < 0) {
      EXPECT_FALSE(ok) << c.scope;
      EXPECT_EQ(message, "Not supported data scope") << c.scope;
      EXPECT_EQ(line, 2) << c.scope;
      continue;
    }
    ASSERT_TRUE(ok) << c.scope << ": " << message;
    ASSERT_NE(Member("FOO"), nullptr) << c.scope;
    EXPECT_EQ(Member("FOO")->scope, c.code) << c.scope;
    EXPECT_EQ(Warnings(), c.warning ? V{c.warning} : V{}) << c.scope;
  }
}

TEST_F(ClassDefsTest, MethodScopes) {
  struct Case {
    const char* declaration;
    bool yelk;
    int code;  // -1: refused
  };
  const Case cases[] = {
      {"_ObjClassMethod(Show, , )", false, 0},
      {"_ObjClassMethod(Show, , )", true, 8},
      {"_ObjClassMethod(Show, (a, b), PROTECTED)", false, 4},
      {"_ObjClassMethod(Show, , \"private\")", false, 8},
      {"_ObjClassMethod(Show, , static, Foo)", true, 22},
      {"_ObjClassMethod(Show, , public)", true, 0},
      {"_ObjClassMethod(Show, , HIDDEN)", false, -1},
      {"_ObjClassMethod(Show, , local)", false, -1},
      {"METHOD Show()", false, 0},
      {"METHOD Show", true, 8},
      {"PUBLIC METHOD Show(a)", true, 0},
      {"PRIVATE METHOD Show()", false, 8},
      {"PROTECTED METHOD Show()", false, 4},
      {"STATIC METHOD Show()", false, 22},
  };
  for (const Case& c : cases) {
    const std::string source = std::string("_ObjNewClass(Foo, )\n") + c.declaration + "\n_ObjEndClass()\n";
    const bool ok = Compile(source, c.yelk ? "a.yelk" : "a.gdw", true, c.yelk);
    if (c.code < 0) {
      EXPECT_FALSE(ok) << c.declaration;
      EXPECT_EQ(message, "Not supported method scope") << c.declaration;
      EXPECT_EQ(line, 2) << c.declaration;
      continue;
    }
    ASSERT_TRUE(ok) << c.declaration << ": " << message;
    tInterMethod* method = Method(Class("FOO"));
    ASSERT_NE(method, nullptr) << c.declaration;
    EXPECT_EQ(method->scope(), c.code) << c.declaration;
    EXPECT_STREQ(method->name(), "SHOW");
    EXPECT_EQ(method->cls, Class("FOO"));
    // The sorted table finds the prototype the list holds.
    EXPECT_EQ(FindSortedMethod(Class("FOO"), "show"), method);
  }
  ASSERT_TRUE(Compile("_ObjNewClass(Foo, )\nMETHOD Show(a, b)\n_ObjEndClass()\n"));
  EXPECT_EQ(Method(Class("FOO"))->Count(), 2);  // the prototype holds the parameters
  EXPECT_STREQ((*Method(Class("FOO")))[1]->name.Str(), "B");
}

TEST_F(ClassDefsTest, MethodReturnTypes) {
  struct Case {
    const char* declaration;
    bool yelk;
    char letter;
  };
  const Case cases[] = {
      {"PUBLIC METHOD Init() AS Numeric", true, 'N'},
      {"METHOD Init() AS character", true, 'C'},
      {"PROTECTED METHOD Init() <logical>", true, 'L'},
      {"PUBLIC METHOD Init()", true, 'U'},
      {"_ObjClassMethod(Init, , public)", true, 'U'},
      {"PUBLIC METHOD Init() AS Numeric", false, 'U'},
  };
  for (const Case& c : cases) {
    const std::string source = std::string("_ObjNewClass(Foo, )\n") + c.declaration + "\n_ObjEndClass()\n";
    ASSERT_TRUE(Compile(source, c.yelk ? "a.yelk" : "a.gdw", true, c.yelk)) << c.declaration << ": " << message;
    ASSERT_NE(Method(Class("FOO")), nullptr);
    EXPECT_EQ(Method(Class("FOO"))->returnLetter, c.letter) << c.declaration;
  }
}

// Each refusal stops the compile at the line of the offending declaration.
TEST_F(ClassDefsTest, Refusals) {
  struct Case {
    const char* source;
    bool yelk;
    const char* message;
    int line;
  };
  const Case cases[] = {
      {"_ObjNewClass(Foo, )\n_ObjNewClass(Bar, )\n", false,
       "C2021 Invalid definition inside CLASS...ENDCLASS definition.", 2},
      {"_ObjNewClass(Foo, )\n_ObjEndClass()\n_ObjNewClass(Foo, )\n", false, "C2022 Redefinition of APO class FOO", 3},
      {"_ObjNewClass(Lang, )\n", false, "C2022 Redefinition of language class LANG", 1},
      // Names only known when the program runs are one empty name to the program.
      {"_ObjNewClass(X&cA, )\n_ObjEndClass()\n_ObjNewClass(Y&cB, )\n", false, "C2022 Redefinition of APO class ", 3},
      {"_ObjNewInterface(IA)\n\n_ObjNewInterface(IB)\n", false,
       "C2021 Invalid definition inside INTERFACE...ENDINTERFACE definition.", 3},
      {"_ObjClassData(nVal, , , )\n", false, "C2021 Missing CLASS definition.", 1},
      {"_ObjNewInterface(IA)\n_ObjClassData(nVal, , , )\n", false, "C2021 ERROR: Data inside INTERFACE definition.", 2},
      {"\nMETHOD Show()\n", false, "C2021 Missing CLASS definition.", 2},
      {"_ObjEndClass()\n", false, "C2021 Invalid ENDCLASS without CLASS definition.", 1},
      {"\n_ObjEndInterface()\n", false, "C2021 Invalid ENDINTERFACE without CLASS definition.", 2},
      // Names compare without regard to case (the parser upper-cases them anyway).
      {"_ObjNewClass(Foo, )\n_ObjClassData(cName, , , )\n_ObjClassData(CNAME, , , )\n", false,
       "Data CNAME is redefined on class FOO", 3},
      {"_ObjNewClass(Foo, )\nMETHOD Show()\nMETHOD show(a)\n", false, "Method SHOW is redefined on class FOO", 3},
      {"_ObjNewInterface(IA)\nMETHOD Show()\nMETHOD Show()\n", false, "Method SHOW is redefined on interface IA", 3},
      // Ten significant characters outside long-name classes.
      {"_ObjNewClass(Foo, )\nMETHOD GetCustomerA()\nMETHOD GetCustomerB()\n", false,
       "Method GETCUSTOMERB is redefined on class FOO", 3},
      {"_ObjNewClass(Foo, )\nMETHOD Show(a, , b)\n", false, "C2001 Syntax error: missing parameter identifier", 2},
      {"_ObjNewClass(Foo, )\nMETHOD OperatorAdd(x)\n", false, "C9907 Invalid use of operator in NOREL source file", -1},
      {"_ObjNewClass(Foo, )\nMETHOD OperatorFoo(x)\n", true, "C9907 Invalid use of operator.", -1},
      {"_ObjNewClass(Foo, , IGone, , , , )\n_ObjEndClass()\n", false, "C9908 Definition of interface IGONE not found", 2},
      {"_ObjNewInterface(IShow)\nMETHOD Show()\nMETHOD Hide()\n_ObjEndInterface()\n"
       "_ObjNewClass(Foo, , IShow, , , , )\nMETHOD Show()\n_ObjEndClass()\n",
       false, "C9907 Method HIDE defined in interface and not defined in class FOO", 7},
      // Typed members of Yelk classes: primitive types only, initial values of the declared type.
      {"_ObjNewClass(Foo, )\n_ObjClassData(oVal, Shape, , nil)\n", true,
       "(2) Error: Invalid Type SHAPE\r\n(2) Error: Property must be of primitive type.\r\n", -1},
      {"_ObjNewClass(Foo, )\n_ObjClassData(nVal, numeric, , \"x\")\n", true,
       "(2) Error: Incompatible types between N and C\r\n", -1},
  };
  env.baseFrame.cls(new tClassInterface("LANG"));
  for (const Case& c : cases) {
    EXPECT_FALSE(Compile(c.source, c.yelk ? "a.yelk" : "a.gdw", true, c.yelk)) << c.source;
    EXPECT_EQ(message, c.message) << c.source;
    if (c.line >= 0) EXPECT_EQ(line, c.line) << c.source;
  }
}

TEST_F(ClassDefsTest, AcceptedNames) {
  // The operator methods are Yelk's; outside Yelk sources any other OPERATOR name is a plain name.
  ASSERT_TRUE(CompileYelk("_ObjNewClass(Foo, )\nPUBLIC METHOD OperatorAdd(x)\nMETHOD operatortostring()\n_ObjEndClass()\n"))
      << message;
  EXPECT_EQ(Class("FOO")->methodList.Count(), 2);
  ASSERT_TRUE(Compile("_ObjNewClass(Foo, )\nMETHOD OperatorFoo(x)\n_ObjEndClass()\n")) << message;
  // A long-name source counts method names to 255 characters.
  longNames = true;
  ASSERT_TRUE(Compile("_ObjNewClass(Foo, )\nMETHOD GetCustomerA()\nMETHOD GetCustomerB()\n_ObjEndClass()\n")) << message;
  EXPECT_EQ(Class("FOO")->methodList.Count(), 2);
  longNames = false;
  // N_ in front of a class name is dropped.
  ASSERT_TRUE(Compile("_ObjNewClass(N_Foo, Base)\n_ObjEndClass()\n")) << message;
  ASSERT_NE(Class("FOO"), nullptr);
  EXPECT_STREQ(Class("FOO")->parentName.Str(), "BASE");
  EXPECT_EQ(Class("FOO")->program, program.get());
}

// A class implements the interfaces it names; interfaces stay known to later compiles of the parser.
TEST_F(ClassDefsTest, Interfaces) {
  ASSERT_TRUE(Compile("_ObjNewInterface(IShow)\nMETHOD Show()\nMETHOD Hide(a)\n_ObjEndInterface()\n")) << message;
  EXPECT_EQ(env.ClassList().Count(), 0);  // no class list has interfaces
  ASSERT_EQ(parser().interfaces.Count(), 1);
  EXPECT_EQ(parser().interfaces[0]->methodList.Count(), 2);
  const std::string cls =
      "_ObjNewClass(Foo, , , IShow, , , )\nMETHOD hide()\nMETHOD Extra()\nMETHOD SHOW(x, y)\n_ObjEndClass()\n";
  ASSERT_TRUE(Compile(cls)) << message;
  ASSERT_EQ(Class("FOO")->interfaces->Count(), 1);
  // Only the names count: parameters and scopes may differ.
  ASSERT_TRUE(Compile("_ObjNewClass(Bar, , IShow, , , , )\nPRIVATE METHOD Show\nMETHOD Hide\n_ObjEndClass()\n")) << message;
  // While an interface is open, a method goes to it and closes the class.
  ASSERT_TRUE(Compile("_ObjNewClass(Baz, )\n_ObjNewInterface(IOther)\nMETHOD Run()\n_ObjEndInterface()\n")) << message;
  EXPECT_EQ(Class("BAZ")->methodList.Count(), 0);
  EXPECT_EQ(parser().interfaces.Count(), 2);
  EXPECT_FALSE(Compile("_ObjNewClass(Baz, )\n_ObjNewInterface(IThird)\nMETHOD Run()\n_ObjEndInterface()\n_ObjEndClass()\n"));
  EXPECT_EQ(message, "C2021 Invalid ENDCLASS without CLASS definition.");
}

// Data members: the type letter of Yelk sources and the initial values of every form.
TEST_F(ClassDefsTest, DataMembers) {
  struct Case {
    const char* declaration;
    bool yelk;
    char letter;
    const char* typeName;
    const char* initializer;  // the kept node as norel_dump writes it
    const char* initialValue;
  };
  const Case cases[] = {
      {"_ObjClassData(nVal, numeric, public, 10)", true, 'N', "NUMERIC", "25 10", ""},
      {"_ObjClassData(cVal, character, , (\"ab\" + \"cd\"))", true, 'C', "CHARACTER", "25 'abcd'", ""},
      {"_ObjClassData(cVal, , , (\"ab\"))", true, 'U', "", "25 'ab'", ""},
      {"_ObjClassData(cVal, , , \"\")", true, 'U', "", "25 ''", ""},
      {"_ObjClassData(lVal, logical, , .t.)", true, 'L', "LOGICAL", "25 .T.", ""},
      {"_ObjClassData(aVal, array, , {1, 2})", true, 'A', "ARRAY", "59(93 0(25 1, 25 2))", ""},
      {"_ObjClassData(oVal, object, , nil)", true, 'O', "OBJECT", "", ""},
      {"_ObjClassData(xVal, , , Extra)", true, 'U', "", "27 EXTRA", ""},
      {"_ObjClassData(xVal, , , F(1))", true, 'U', "", "", ""},
      // Outside Yelk sources only a DESCRIPTION_ member keeps a text, as its value.
      {"_ObjClassData(cDESCRIPTION_X, , , \"Customer\")", false, 'U', "", "", "Customer"},
      {"_ObjClassData(cDESCRIPTION_X, , , (\"Cust\" + \"omer\"))", false, 'U', "", "", "Customer"},
      {"_ObjClassData(cDESCRIPTION_X, , , 10)", false, 'U', "", "", ""},
      {"_ObjClassData(cName, numeric, , \"Customer\")", false, 'U', "NUMERIC", "", ""},
  };
  for (const Case& c : cases) {
    const std::string source = std::string("_ObjNewClass(Foo, )\n") + c.declaration + "\n_ObjEndClass()\n";
    ASSERT_TRUE(Compile(source, c.yelk ? "a.yelk" : "a.gdw", true, c.yelk)) << c.declaration << ": " << message;
    tClassData* member = Member("FOO");
    ASSERT_NE(member, nullptr) << c.declaration;
    EXPECT_EQ(member->typeLetter, c.letter) << c.declaration;
    EXPECT_STREQ(member->typeName.Str(), c.typeName) << c.declaration;
    EXPECT_EQ(member->initializer ? norel_dump::Dump(member->initializer) : "", c.initializer) << c.declaration;
    EXPECT_EQ(std::string(member->initialValue.Type() == 'C' ? member->initialValue.get_tString().Str() : ""),
              c.initialValue)
        << c.declaration;
  }
  // The members are kept in name order, whatever the order of the lines.
  ASSERT_TRUE(Compile("_ObjNewClass(Foo, )\n_ObjClassData(zeta, , , )\n_ObjClassData(alpha, , , )\n_ObjEndClass()\n"));
  EXPECT_STREQ(Member("FOO", 0)->name.Str(), "ALPHA");
  EXPECT_STREQ(Member("FOO", 1)->name.Str(), "ZETA");
}

// Declarations are no code: their lines stay 255 in the executable-line map.
TEST_F(ClassDefsTest, DeclarationLinesAreNoCode) {
  ASSERT_TRUE(CompileYelk("NAMESPACE app\n_ObjNewInterface(IShow)\n_ObjClassMethod(Show, (a), )\n_ObjEndInterface()\n"
                          "_ObjNewClass(Foo, , IShow, , , , )\n_ObjClassData(nVal, numeric, , 10)\n"
                          "PUBLIC METHOD Show() AS numeric\n_ObjEndClass()\nUSING NAMESPACE lib\n"
                          "FUNCTION F()\nRETURN 1\n"))
      << message;
  const std::vector<unsigned char>& map = program->lineMap;
  ASSERT_GE(map.size(), 12u);
  for (int declaration = 1; declaration <= 9; ++declaration) EXPECT_EQ(map[declaration], 255) << declaration;
  EXPECT_EQ(map[11], 0);  // RETURN 1
}

TEST_F(ClassDefsTest, Namespaces) {
  tClassInterface base("APP.BASE", nullptr, 0, nullptr, 0, nullptr, nullptr);
  tClassInterface plain("PLAIN", nullptr, 0, nullptr, 0, nullptr, nullptr);
  env.ClassList().Add(&base);
  env.ClassList().Add(&plain);
  // A function the application knows already, which sorts between the source's functions before and after renaming.
  tInterFunction known;
  known.fname = "B";
  env.baseFrame.func(&known, 10);
  ASSERT_TRUE(CompileYelk("NAMESPACE app\n_ObjNewClass(Foo, Base)\n_ObjEndClass()\n_ObjNewClass(N_Bar, Plain)\n"
                          "_ObjEndClass()\n_ObjNewClass(Baz, lib.Base)\n_ObjEndClass()\n"
                          "FUNCTION F()\nRETURN G()\nFUNCTION G()\nRETURN 1\n"))
      << message;
  EXPECT_STREQ(program->namespaceName.Str(), "APP");
  ASSERT_EQ(program->usingNamespaces.Count(), 1);
  EXPECT_STREQ(program->usingNamespaces[0]->Str(), "APP");
  // Classes and known parents take the namespace; a qualified parent stays as written.
  ASSERT_NE(Class("APP.FOO"), nullptr);
  EXPECT_STREQ(Class("APP.FOO")->parentName.Str(), "APP.BASE");
  ASSERT_NE(Class("APP.BAR"), nullptr);
  EXPECT_STREQ(Class("APP.BAR")->parentName.Str(), "PLAIN");
  EXPECT_STREQ(Class("APP.BAZ")->parentName.Str(), "LIB.BASE");
  // So do the functions, and the calls of the source's own functions.
  EXPECT_EQ(Function("F"), nullptr);
  ASSERT_NE(Function("APP.F"), nullptr);
  EXPECT_EQ(Body("APP.F"), "2(72(50 APP.G(-, 92)))");
  // The application finds them under their new names.
  for (const char* name : {"APP.F", "APP.G"}) EXPECT_EQ(env.baseFrame.func(name, 10, 0, 0), Function(name)) << name;
  EXPECT_EQ(env.baseFrame.func("B", 10, 0, 0), &known);
  env.baseFrame.unregister(&known);
  // An interface in a namespace is found under its short name too.
  ASSERT_TRUE(CompileYelk("NAMESPACE app\n_ObjNewInterface(IShow)\nMETHOD Show()\n_ObjEndInterface()\n"
                          "_ObjNewClass(Foo, , IShow, , , , )\nMETHOD Show()\n_ObjEndClass()\n"))
      << message;
  EXPECT_STREQ(parser().interfaces[0]->className.Str(), "APP.ISHOW");
  EXPECT_NE(parser().getClassInterface(tString("ISHOW")), nullptr);

  ASSERT_TRUE(CompileYelk("USING NAMESPACE lib\nUSING NAMESPACE tools\nFUNCTION F()\nRETURN 1\n")) << message;
  EXPECT_STREQ(program->namespaceName.Str(), "");
  ASSERT_EQ(program->usingNamespaces.Count(), 2);
  EXPECT_STREQ(program->usingNamespaces[1]->Str(), "TOOLS");
  ASSERT_NE(Function("F"), nullptr);

  struct Refusal {
    const char* source;
    bool yelk;
    const char* message;
  };
  const Refusal refusals[] = {
      {"NAMESPACE app\n", false, "C9905 Invalid use of NAMESPACE command"},
      {"USING NAMESPACE app\n", false, "C9905 Invalid use of NAMESPACE command"},
      {"NAMESPACE app\nNAMESPACE tools\n", true, "C9906 Only one NAMESPACE is permitted"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(Compile(r.source, r.yelk ? "a.yelk" : "a.gdw", true, r.yelk)) << r.source;
    EXPECT_EQ(message, r.message) << r.source;
    EXPECT_EQ(line, 0) << r.source;
  }
  env.ClassList().Destroy();
}

TEST_F(ClassDefsTest, DatatypeNames) {
  const std::string letters = "CNNNFLDDOACNUUUUUUUUNBHEIJ";
  for (int type = 1; type <= 26; ++type) EXPECT_EQ(norelparse::getDatatypeName(type), letters[type - 1]) << type;
  for (int type : {0, 27, 255, -1}) EXPECT_EQ(norelparse::getDatatypeName(type), 'U') << type;
  EXPECT_EQ(norelparse::getDatatypeName(256 + 22), 'B');  // only the low byte counts
}

// A line that builds too many nodes stops the compile, unless the guard is off.
TEST_F(ClassDefsTest, ComplexityGuard) {
  tInstrVar onLine3(0), onLine4(0);
  onLine3.line = 3;
  onLine4.line = 4;
  parser().showProgress(&onLine4);  // the line changes: the counter starts over
  for (int i = 0; i < 7000; ++i) parser().showProgress(&onLine4);
  try {
    parser().showProgress(&onLine4);
    ADD_FAILURE() << "the 7002nd node of the line passed";
  } catch (SSException& e) {
    EXPECT_STREQ(e.Text(), "C3033 Expression too complex");
    EXPECT_EQ(parser().currentLine(), 4);
  }
  parser().showProgress(&onLine3);
  for (int i = 0; i < 7000; ++i) parser().showProgress(&onLine3);
  parser().showProgress(nullptr);  // no node: not counted

  // Through a compile: a literal of 3000 elements on one line.
  std::string items;
  for (int i = 0; i < 3000; ++i) items += i ? ", 1" : "1";
  const std::string source = "FUNCTION F()\nRETURN 1\nFUNCTION G()\nx := {" + items + "}\nRETURN x\n";
  EXPECT_FALSE(Compile(source));
  EXPECT_EQ(message, "C3033 Expression too complex");
  EXPECT_EQ(line, 4);
  // Once a compile switches the guard off, the parser object keeps it off.
  program = std::make_unique<tProgram>(&env);
  program->SrcName("a.gdw");
  tString error;
  EXPECT_TRUE(program->compile(source.c_str(), &env, line, column, error, 0, 0, 1)) << error.Str();
  EXPECT_TRUE(Compile(source)) << message;
  parser().showProgress(&onLine3);
  for (int i = 0; i < 8000; ++i) parser().showProgress(&onLine3);
}

}  // namespace
