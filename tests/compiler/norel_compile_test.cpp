// Sources compiled with messages on: the warnings of declarations and
// functions, the stopping errors of headings and references, implicit
// functions, INIT and EXIT hooks, NOERROR.
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/blocks.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/vars.h"

namespace {

using V = std::vector<std::string>;

TEST_F(NorelCompileTest, DeclarationWarnings) {
  struct Case {
    const char* source;
    V warnings;
  };
  const Case cases[] = {
      {"FUNCTION F()\nLOCAL a\nRETURN 1\n", {"(2) warning W0003 Local variable A never used"}},
      {"FUNCTION F(p)\nRETURN 1\n", {}},  // parameters never count as unused
      {"FUNCTION F()\nLOCAL a, a\nRETURN a\n", {"(2) warning W0011 Variable A redefined"}},
      {"FUNCTION F()\nLOCAL a := 1\nLOCAL a := 2\nRETURN a\n", {"(3) warning W0011 Variable A redefined"}},
      {"FUNCTION F()\nLOCAL a\nPRIVATE a\nRETURN a\n", {"(3) warning W0011 Variable A redefined"}},
      {"STATIC s\nFUNCTION F()\nPRIVATE s\nRETURN s\n", {"(3) warning W0011 Variable S redefined"}},
      {"FUNCTION F()\nPRIVATE p\nPRIVATE p\nRETURN 1\n", {"(3) warning W0011 Variable P redefined"}},
      {"FUNCTION F()\nPUBLIC q\nPUBLIC q\nRETURN 1\n", {}},
      {"FUNCTION F()\nLOCAL q\nPUBLIC q\nRETURN q\n", {"(3) warning W0011 Variable Q redefined"}},
      {"STATIC s1, s2\nFUNCTION F()\nRETURN s1\n",
       {"(1) warning W0009 Static variable S2 never used"}},
      {"STATIC s\nSTATIC s\n", {}},  // declared twice: counted twice
      {"FUNCTION F()\nRETURN 1\nFUNCTION G()\nx := 1\n",
       {"(3) warning W0019 Statement unbalanced function in G. This warning will be an error in future version."}},
      {"FUNCTION F()\nLOCAL := 1\nRETURN 1\n",
       {"(2) warning W0019 Statement unbalanced function in LOCAL. This warning will be an error in future version."}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Compile(c.source)) << c.source << message;
    EXPECT_EQ(Warnings(), c.warnings) << c.source;
  }
}

TEST_F(NorelCompileTest, LocalAsNameIsAnErrorInYelk) {
  ExpectError("FUNCTION F()\nx := local\nRETURN 1\n", "C9907 Invalid use of reserved word LOCAL", 2, true);
}

TEST_F(NorelCompileTest, ExpressionStatementsAndNoError) {
  // A value alone on a line has no effect; inside a function it builds nothing.
  ASSERT_TRUE(Compile("FUNCTION F()\nx\n1\nRETURN 1\n"));
  EXPECT_EQ(Warnings(), (V{"(2) warning W0001 Command has no effect ", "(3) warning W0001 Command has no effect "}));
  auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->Count(), 1);  // only the RETURN is left
  EXPECT_EQ((*body)[0]->eType(), 72);

  // NOERROR guards a statement only in namespace ABL (the functions take the namespace).
  ASSERT_TRUE(Compile("FUNCTION F()\nx := 1 NOERROR\nRETURN 1\n", "a.gdw", true, false, "ABL"));
  EXPECT_EQ(Warnings(), V{});
  auto* list = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("ABL.F"))->body);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ((*list)[0]->eType(), 122);
  ASSERT_TRUE(Compile("FUNCTION F()\nx := 1 NOERROR\nRETURN 1\n", "a.gdw", true, false, "ABLX"));
  EXPECT_EQ(Warnings(), V{"(2) warning W0001 Command has no effect NOERROR"});
  list = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("ABLX.F"))->body);
  EXPECT_EQ((*list)[0]->eType(), 36);
  // The statement form with "=" handles NOERROR the same way.
  ASSERT_TRUE(Compile("FUNCTION F()\nx = 1 NOERROR\nRETURN 1\n", "a.gdw", true, false, "ABL"));
  list = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("ABL.F"))->body);
  EXPECT_EQ((*list)[0]->eType(), 122);
}

TEST_F(NorelCompileTest, StoppingErrors) {
  struct Case {
    const char* source;
    const char* message;
    int line;
  };
  const Case cases[] = {
      {"\n\nFUNCTION f(a, , b)\nRETURN 1\n", "C2001 Syntax error: missing parameter identifier", 3},
      {"FUNCTION StaticCall()\nRETURN 1\n", "C2003 Syntax Error - Use of reserved language word (STATICCALL)", 1},
      {"FUNCTION F()\nLOCAL u_staticcall := 1\nRETURN 1\n",
       "C2003 Syntax Error - Use of reserved language word (U_STATICCALL)", 2},
      {"\nSTATIC &cName := 1\n", "C2015 Illegal initializer", 2},
      {"FUNCTION ABCDEFGHIJ1()\nRETURN 1\nFUNCTION ABCDEFGHIJ2()\nRETURN 1\n",
       "C2021 Redefinition of function ABCDEFGHIJ", 3},
      {"FUNCTION F()\nRETURN 1\nPROCEDURE f\nRETURN\n", "C2021 Redefinition of function F", 3},
      {"FUNCTION F()\nx := cSenha\nRETURN 1\n", "Invalid use of variable CSENHA", 2},
      {"FUNCTION F()\nx := STR0001\nx := STR0002\nRETURN 1\n",
       "\n invalid constant STR0001\n invalid constant STR0002", 3},
      {"FUNCTION F()\nx := 1 := 2\n", "\nunsupported assign to constant at line 2\n", -1},
      {"FUNCTION F()\n1 += 2\n", "\nunsupported constant increment at line 2\n", -1},
      {"FUNCTION F()\n1 -= 2\n", "\nunsupported constant decrement at line 2\n", -1},
      {"FUNCTION F()\n1 *= 2\n", "\nunsupported constant assign at line 2\n", -1},
      {"_stkvardef(a + 1)\n", "invalid stack var declaration. use STACKVAR <identifier>.", -1},
  };
  for (const Case& c : cases) ExpectError(c.source, c.message, c.line);
}

TEST_F(NorelCompileTest, ReferencesOfUserFunctionsAndSuppressedMessages) {
  // cSenha is an ordinary name inside a user function, and without messages.
  EXPECT_TRUE(Compile("FUNCTION U_F()\nx := cSenha\nRETURN 1\n")) << message;
  EXPECT_TRUE(Compile("FUNCTION F()\nx := cMestra\nRETURN 1\n", "a.gdw", false)) << message;
  // STATIC STR0001 makes the constant valid.
  EXPECT_TRUE(Compile("STATIC STR0001 := 'x'\nFUNCTION F()\nx := STR0001\nRETURN 1\n")) << message;
}

TEST_F(NorelCompileTest, RedefinedBuiltIn) {
  struct Builtin : tFunction {
    const char* name() override { return "DATE"; }
    void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  };
  tIntFunctionList* engineList = glbIntFuncLst;
  tIntFunctionList builtins(4);
  glbIntFuncLst = &builtins;
  builtins.Add(new Builtin);
  ExpectError("FUNCTION f\nRETURN 1\nFUNCTION Date2()\nRETURN 1\nFUNCTION Date()\nRETURN 1\n",
              "C2022 Redefinition of language function DATE", 5);
  glbIntFuncLst = engineList;
}

TEST_F(NorelCompileTest, GtInternal) {
  ASSERT_FALSE(Compile("x := 1\nFUNCTION gtInternal()\nRETURN 1\n"));
  EXPECT_EQ(message, "Invalid function: GTINTERNAL.");
  EXPECT_NE(Function("GTINTERNAL"), nullptr);  // created and registered all the same
}

TEST_F(NorelCompileTest, LongNames) {
  const char* source = "FUNCTION ABCDEFGHIJ1()\nRETURN 1\nFUNCTION ABCDEFGHIJ2()\nRETURN 1\n";
  longNames = true;
  EXPECT_TRUE(Compile(source)) << message;
  EXPECT_NE(Function("ABCDEFGHIJ1"), nullptr);
  EXPECT_NE(Function("ABCDEFGHIJ2"), nullptr);
}

TEST_F(NorelCompileTest, ImplicitFunctionAndUserFunctions) {
  ASSERT_TRUE(Compile("x := 1\ny := 2\nFUNCTION U_G()\nRETURN 1\nSTATIC FUNCTION U_S()\nRETURN 1\n"));
  tFunction* implicit = Function("Report");
  ASSERT_NE(implicit, nullptr);
  EXPECT_EQ(static_cast<tInterFunction*>(implicit)->body->eType(), 2);  // the two statements
  EXPECT_EQ(env.baseFrame.func("Report", -1, 0, 0), implicit);
  EXPECT_EQ(program->userFunctionCount, 1);  // a STATIC user function does not count
  EXPECT_NE(env.baseFrame.func("U_G", 10, 0, 0), nullptr);
  EXPECT_EQ(env.baseFrame.func("U_S", 10, 0, 0), nullptr);  // STATIC: not callable from outside
  EXPECT_EQ(env.getCountCompiledDefs(), 2);

  // A source that starts with a heading gets no implicit function.
  ASSERT_TRUE(Compile("FUNCTION G()\nRETURN 1\n", "other/Sub.gdw"));
  EXPECT_EQ(Function("Sub"), nullptr);
}

TEST_F(NorelCompileTest, InitAndExitHooks) {
  ASSERT_TRUE(Compile("INIT FUNCTION A()\nRETURN 1\nINIT FUNCTION B()\nRETURN 1\nEXIT PROCEDURE C\nRETURN\n",
                      "hooks.gdw"));
  ASSERT_NE(program->initCall, nullptr);
  EXPECT_STREQ(program->initCall->funcName, "A");  // only the first
  EXPECT_EQ(program->initCall->function, Function("A"));
  ASSERT_NE(program->exitCall, nullptr);
  EXPECT_STREQ(program->exitCall->funcName, "C");
  ASSERT_EQ(env.getInitProgs().Count(), 1);
  EXPECT_STREQ(env.getInitProgs()[0], "hooks.gdw");
  ASSERT_EQ(env.getExitProgs().Count(), 1);
  // The kinds of the headings.
  EXPECT_EQ(static_cast<tInterFunction*>(Function("A"))->kind, eFuncInit);
  EXPECT_EQ(static_cast<tInterFunction*>(Function("C"))->kind, eFuncExit);
}

TEST_F(NorelCompileTest, MethodImplementations) {
  // No class FOO: an ordinary function under the coded name.
  ASSERT_TRUE(Compile("METHOD Show() CLASS Foo\nRETURN 1\n")) << message;
  EXPECT_NE(Function("___FOO____SHOW"), nullptr);

  tClassInterface foo("FOO");
  env.ClassList().Add(&foo);
  ExpectError("\nMETHOD Show() CLASS Foo\nRETURN 1\n", "C2021 Missing class prototype definition of method SHOW", 2);
  auto* prototype = new tInterMethod();
  prototype->fname = tString("SHOW");
  foo.AddMethod(prototype);
  ASSERT_TRUE(Compile("METHOD Show(a, b) CLASS Foo\nRETURN a\n")) << message;
  EXPECT_EQ(prototype->Count(), 2);  // the prototype took the parameters
  ASSERT_NE(prototype->body, nullptr);
  ExpectError("METHOD Show() CLASS Foo\nRETURN 1\nMETHOD Show() CLASS Foo\nRETURN 1\n",
              "C2021 Redefinition of method SHOW on class FOO", 3);
  env.ClassList().Destroy();
}

// A method the engine implements.
struct NativeMethod : tFunction {
  explicit NativeMethod(const char* name_) : methodName(name_) {}
  const char* name() override { return methodName; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  const char* methodName;
};

tInterMethod* Prototype(const char* name) {
  auto* method = new tInterMethod();
  method->fname = tString(name);
  return method;
}

TEST_F(NorelCompileTest, MethodsAndTheirParents) {
  tClassInterface lang("LANG");  // a language class: its methods are the engine's
  lang.AddMethod(new NativeMethod("SHOW"));
  lang.AddMethod(new NativeMethod("NEW"));
  tClassInterface foo("FOO");  // no parent
  foo.AddMethod(Prototype("SHOW"));
  foo.AddMethod(new NativeMethod("NATIVE"));
  tClassInterface bar("BAR");  // parent not known
  bar.parentName = tString("GONE");
  bar.AddMethod(Prototype("SHOW"));
  tClassInterface sub("SUB");  // a language parent
  sub.parentName = tString("LANG");
  sub.AddMethod(Prototype("SHOW"));
  sub.AddMethod(Prototype("NEW"));
  sub.AddMethod(Prototype("EXTRA"));
  for (tClassInterface* cls : {&lang, &foo, &bar, &sub}) env.ClassList().Add(cls);

  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"METHOD Native() CLASS Foo\n", "C2021 Redefinition of method NATIVE on language class FOO"},
      {"METHOD Show() CLASS Foo\n:Parent(1)\n", "C2021 Unsupported inherited call to :PARENT() without parent class."},
      {"METHOD Show() CLASS Bar\n:Show()\n",
       "C2021 Unsupported inherited call to parent class GONE:SHOW - use \"_Super:\" instead."},
      {"METHOD Show() CLASS Sub\n:Hide()\n", "C2021 Undefined inherited parent method LANG:HIDE"},
      {"METHOD New() CLASS Sub\n", "C2021 Constructor of class SUB must initialize the parent class LANG"},
  };
  for (const Case& c : cases) ExpectError(c.source, c.message, 1);

  // Calling the parent's constructor is fine; redefining one of its other methods warns.
  ASSERT_TRUE(Compile("METHOD New() CLASS Sub\n:New(1)\nRETURN SELF\nMETHOD Show() CLASS Sub\nRETURN 1\n"))
      << message;
  EXPECT_EQ(Warnings(), V{"(4) warning W0014 Redefinition of language parent method LANG:SHOW"});
  ASSERT_TRUE(Compile("METHOD Extra() CLASS Sub\nRETURN 1\n")) << message;
  EXPECT_EQ(Warnings(), V{});
  env.ClassList().Destroy();
}

TEST_F(NorelCompileTest, MacroNames) {
  struct Case {
    const char* statement;
    int kind;
  };
  const Case cases[] = {
      {"&cVar", 53},             // tMacro
      {"&cVar.Suffix", 58},      // tIdentMacroRight
      {"Prefix&cVar", 57},       // tIdentMacroLeft
      {"&cFunc.(1, 2)", 48},     // tMacroFunctionCall
      {"&(cName)", 54},          // tMacroExpr
      {"&cVar.", 54},            // tMacroExpr over the reference
      {"x := &cVar", 36},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Compile(std::string("FUNCTION F()\n") + c.statement + "\nRETURN 1\n")) << c.statement << message;
    auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
    ASSERT_EQ(body->Count(), 2) << c.statement;
    EXPECT_EQ((*body)[0]->eType(), c.kind) << c.statement;
  }
  ASSERT_TRUE(Compile("FUNCTION F()\n&cFunc.(1, 2)\nRETURN 1\n"));
  auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  auto* call = static_cast<tMacroFunctionCall*>((*body)[0]);
  ASSERT_EQ(call->args->eType(), 93);
  EXPECT_EQ(static_cast<tStatList*>(call->args)->Count(), 2);
  EXPECT_EQ(call->nameExpr->eType(), 54);
  ASSERT_TRUE(Compile("FUNCTION F()\nPrefix&cVar\nRETURN 1\n"));
  body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  auto* name = static_cast<tIdentMacroLeft*>((*body)[0]);
  EXPECT_STREQ(name->second->name(), "PREFIX");
  EXPECT_STREQ(static_cast<tMacro*>(name->first)->varName, "CVAR");
}

TEST_F(NorelCompileTest, Aliases) {
  struct Case {
    const char* value;
    int kind;
  };
  const Case cases[] = {
      {"HTTPGET->cPar", 95},      // a value of the web request
      {"httpSession->cPar", 95},
      {"HTTPFOO->cPar", 99},      // any other alias: a constant alias node
      {"Clients->Name", 99},
      {"(cAlias)->cField", 62},   // an alias computed at run time
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Compile(std::string("FUNCTION F()\nx := ") + c.value + "\nRETURN 1\n")) << c.value << message;
    auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
    auto* assignment = static_cast<tAssign*>((*body)[0]);
    EXPECT_EQ(assignment->value->eType(), c.kind) << c.value;
  }
  ASSERT_TRUE(Compile("FUNCTION F()\nx := HTTPPOST->cPar\nx := Clients->Name\nRETURN 1\n"));
  auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  auto* http = static_cast<tHttpVarRefIdConst*>(static_cast<tAssign*>((*body)[0])->value);
  EXPECT_EQ(http->kind, 1);
  EXPECT_STREQ(http->varName, "CPAR");
  auto* alias = static_cast<tConstSelectAlias*>(static_cast<tAssign*>((*body)[1])->value);
  EXPECT_STREQ(alias->names[0], "CLIENTS");
  EXPECT_STREQ(alias->names[1], "NAME");
  EXPECT_STREQ(alias->names[2], "CLIENTS->NAME");
  ExpectError("FUNCTION F()\n\nx := (cAlias)->name&suffix\n", "\n unsupported macro of type xx->yy&zz at line 3\n");
}

TEST_F(NorelCompileTest, DeclarationNodes) {
  ASSERT_TRUE(Compile("FUNCTION F(p AS Character)\nLOCAL n AS Numeric, a := b := 0, c\nRETURN n + a + c\n"))
      << message;
  auto* function = static_cast<tInterFunction*>(Function("F"));
  ASSERT_EQ(function->Count(), 1);
  EXPECT_EQ((*function)[0]->type, 'C');  // the typed parameter
  auto* defs = static_cast<tStatList*>((*static_cast<tStatList*>(function->body))[0]);
  ASSERT_EQ(defs->eType(), 6);  // LOCAL
  ASSERT_EQ(defs->Count(), 3);
  EXPECT_EQ((*defs)[0]->eType(), 500);
  EXPECT_EQ(static_cast<tCreateVarAbs*>((*defs)[0])->typeLetter, 'N');
  ASSERT_EQ((*defs)[1]->eType(), 37);  // a := b := 0: one chain of two targets
  EXPECT_EQ(static_cast<tStatList*>((*defs)[1])->Count(), 2);
  EXPECT_EQ((*defs)[2]->eType(), 29);
  // STATIC declarations go to the program's list and build no statement.
  ASSERT_TRUE(Compile("STATIC s1 := 1, s2\nSTATIC s3\nFUNCTION F()\nRETURN s1 + s2 + s3\n")) << message;
  ASSERT_NE(program->staticDefs, nullptr);
  EXPECT_EQ(program->staticDefs->Count(), 2);
}

}  // namespace

TEST_F(NorelCompileTest, ReferencesInsideDiscardedNames) {
  // Some reductions keep only a name's text and free the name's node, macro
  // arguments and all. The references made inside it must leave the list the
  // constant check reads at the end of the function, and only those: the
  // constants before and after are still reported.
  const char* const discarded[] = {
      "FUZZ.YELKF&(STR0002)\n",
      "FUZZ.YELKF&(q + STR0002)\n",
      "_stkvardef(v&(STR0002))\n",
      "x := A->B&(STR0002)\n",
      "BEGIN SEQUENCE\nRECOVER USING e&(STR0002)\nEND SEQUENCE\n",
      "x := {|p&(STR0002)| 1}\n",
      "x := {|p&(STR0002), q| 1}\n",
  };
  for (const char* middle : discarded) {
    const std::string source = std::string("FUNCTION F()\nx := STR0001\n") + middle + "x := STR0003\nRETURN 1\n";
    EXPECT_FALSE(Compile(source)) << source;
    EXPECT_EQ(message, "\n invalid constant STR0001\n invalid constant STR0003") << source;
  }
  // A method's class name is folded into the function's name.
  EXPECT_FALSE(Compile("METHOD M() CLASS C&(STR0002)\nx := STR0001\nRETURN 1\n"));
  EXPECT_EQ(message, "\n invalid constant STR0001");
}
