// Expression texts compiled in running programs and printed in the query and
// filter dialects: variable references, array elements, built-in and user
// calls, with the variables the running function made.
#include <gtest/gtest.h>

#include <string>

#include "host_builtin.h"
#include "tests/support/engine_host.h"
#include "vm/objects/classinst.h"
#include "vm/env/dbenvabs.h"
#include "vm/env/localenv.h"
#include "vm/values/namedvar.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

tString TextArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'C' ? (*args)[i]->get_tString() : tString();
}

int NumberArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'N' ? static_cast<int>((*args)[i]->get_vekdouble())
                                                                          : 0;
}

// A numeric work-area field as generated code sees it.
class CountField : public tFld {
 public:
  tString Name() override { return tString("NCOUNT"); }
  ABSTRACT_TYPE AType() override { return static_cast<ABSTRACT_TYPE>(2); }
  int Decimals() override { return 2; }
  int Size() override { return 9; }
  CPP_TYPE CType() override { return static_cast<CPP_TYPE>(7); }
  int OffSet(int) override { return 40; }
  tString& toStr() override { return shown = tString("5"); }
  double toDbl() override { return 5; }
  int toLong() override { return 5; }
  bool toNull() override { return false; }
  aFld& operator=(tString&) override { return *this; }
  aFld& operator=(double) override { return *this; }
  aFld& operator=(int) override { return *this; }
  tString shown;
};

// The text compiled apart into a list (empty when it does not compile).
void CompileApart(tPublicEnv* a, const tString& text, tStatList& list) {
  tProgramAbs program(a);
  int errorLine = 0, errorColumn = 0;
  tString message;
  if (program.compile(text.Str(), a, errorLine, errorColumn, message, 0, 0, 0)) list.moveInstr(&program);
}

void RegisterBuiltins(tPublicEnv* app) {
  static HostBuiltin* all[] = {
      // TR(code, text[, separator]): "<result>|<output>" of the text compiled
      // apart and translated in the caller's frame; "compile" when it does
      // not compile.
      new HostBuiltin("TR", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        tProgramAbs program(a);
        int errorLine = 0, errorColumn = 0;
        tString message;
        if (!program.compile(TextArg(args, 1).Str(), a, errorLine, errorColumn, message, 0, 0, 0)) {
          *r = tString("compile");
          return;
        }
        tStatList list(0u);
        list.moveInstr(&program);
        const tString separator = TextArg(args, 2);
        tString out("=");
        const bool ok = list.translate(f, static_cast<eLanguage>(NumberArg(args, 0)),
                                          args->Count() > 2 ? separator.Str() : nullptr, out);
        *r = tString(ok ? "1|" : "0|") + tString(out.Str() + 1);
      }, true),
      // The number of values bound for the statement being translated.
      new HostBuiltin("TBOUND", [](tPublicEnv* a, tStatList*, tInstrVar* r) {
        tString text;
        text.sprintf("/%d", a->get4GLValueList()->Count());
        *r = text;
      }),
      // Sets the 4GL database dialect, or with a second argument the strict flag.
      new HostBuiltin("TDB", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        if (args->Count() > 1)
          a->strictTranslation = static_cast<unsigned char>(NumberArg(args, 1));
        else
          a->dbLanguage4GL = NumberArg(args, 0);
        *r = tString("");
      }, true),
      // TN(text): the text compiled apart and printed back as Norel source,
      // lines joined by "/", after "<result>|".
      new HostBuiltin("TN", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        tStatList list(0u);
        CompileApart(a, TextArg(args, 0), list);
        tSrcFile file;
        bool ok = true;
        for (int i = 0; i < list.Count() && ok; ++i) ok = list[i]->transNorel(f, file);
        std::string joined;
        for (const char c : std::string(file.sprintf().Str())) joined += c == '\n' ? '/' : c;
        while (!joined.empty() && (joined.back() == '/' || joined.back() == ' ')) joined.pop_back();
        *r = tString(ok ? "1|" : "0|") + tString(joined.c_str());
      }, true),
      // TC(text): the C++ lines joined by "/", then "=" and the pending value.
      new HostBuiltin("TC", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        tStatList list(0u);
        CompileApart(a, TextArg(args, 0), list);
        tSrcFile file;
        bool ok = list.Count() > 0 && list[0]->transCpp(f, file);
        std::string joined;
        for (int i = 1; i < file.Count(); ++i) {
          joined += file.Get(i)->Str();
          joined += "/";
        }
        *r = tString(ok ? "1|" : "0|") + tString(joined.c_str()) + "=" + file.expr;
      }, true),
      // TV(text): the display name of the text's node after it ran.
      new HostBuiltin("TV", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        tStatList list(0u);
        CompileApart(a, TextArg(args, 0), list);
        if (list.Count() == 0) return;
        list[0]->run(f, nullptr);
        *r = list[0]->vName(f);
      }, true),
      // TFLD(name): binds the caller's variable of that name to the field.
      new HostBuiltin("TFLD", [](tPublicEnv*, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        static CountField field;
        const tString name = TextArg(args, 0);
        if (tNamedVar* var = f->vars(tVariableList::hashfunc(name.Str()), name.Str(), 0, nullptr))
          var->assignFld(&field);
        *r = tString("");
      }, true),
      // TOBJ(): a new object of a class with the data members X and Y.
      new HostBuiltin("TOBJ", [](tPublicEnv* a, tStatList*, tInstrVar* r) {
        static tClassInterface* point = [] {
          auto* cls = new tClassInterface("TPOINT");
          cls->AddDataMember("X");
          cls->AddDataMember("Y");
          return cls;
        }();
        r->assignObj(new tClassInstance(point, a));
      }),
      // Sets the significant length of variable names.
      new HostBuiltin("TNAMELEN", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        a->setVarNameLen(NumberArg(args, 0));
        *r = tString("");
      }, true),
  };
  for (HostBuiltin* f : all) app->baseFrame.func(f, 0);
  // Built-ins that the translations know by name; they never run here.
  static HostBuiltin* named[] = {
      new HostBuiltin("Left", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("SUBSTR", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("UPPER", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("ASC", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("STR", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("DTOS", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("CTOD", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("DATE", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("WEEKDAY", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
      new HostBuiltin("MDY", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true),
  };
  for (HostBuiltin* f : named) app->baseFrame.func(f, 0);
}

struct Case {
  const char* what;
  const char* declarations;
  const char* expression;
  const char* prints;
};

class TranslateOperandsHostTest : public ::testing::Test {
 protected:
  template <size_t N>
  void Check(const Case (&cases)[N]) {
    for (const Case& c : cases) EXPECT_EQ(Run(c.declarations, c.expression), c.prints) << c.what;
  }

  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }

  // Runs U_T with the declarations, returning the expression.
  std::string Run(const std::string& declarations, const std::string& expression) {
    EngineHost host(false);
    return host.Run(SourceLines("FUNCTION U_T()~" + declarations + "~RETURN " + expression), "tr.yelk", "U_T");
  }
};

TEST_F(TranslateOperandsHostTest, VariableReferences) {
  const Case cases[] = {
      {"unknown name upper-cased", "", "TR(3, 'cName')", "1|CNAME"},
      {"unknown long name cut to 10", "", "TR(16, 'customerName')", "1|CUSTOMERNA"},
      {"unknown long name kept whole with long names", "TNAMELEN(255)", "TR(16, 'customerName')", "1|CUSTOMERNAME"},
      {"names-only form as stored", "PRIVATE cName := 'x'", "TR(15, 'cName')", "1|CNAME"},
      {"number without zero fraction in 3", "PRIVATE n := 10.00", "TR(3, 'n')", "1|10"},
      {"number with fraction kept in 3", "PRIVATE n := 10.50", "TR(3, 'n')", "1|10.5"},
      {"text in double quotes in 3", "PRIVATE c := 'ab'", "TR(3, 'c')", "1|\"ab\""},
      {"text with a double quote in 4", "PRIVATE c := 'a\"b'", "TR(4, 'c')", "1|'a\"b'"},
      {"text with a double quote in 3 takes single quotes", "PRIVATE c := 'a\"b'", "TR(3, 'c')", "1|'a\"b'"},
      {"text with both quotes fails in 3", "PRIVATE c := 'a\"b' + \"'\"", "TR(3, 'c')", "0|"},
      {"text with a double quote fails in C syntax", "PRIVATE c := 'a\"b'", "TR(11, 'c')", "0|"},
      {"logical display text in 3", "PRIVATE l := .T.", "TR(3, 'l')", "1|.T."},
      {"other codes quote with single quotes", "PRIVATE c := 'ab'", "TR(0, 'c')", "1|'ab'"},
      {"single quote doubled in 21", "PRIVATE c := \"O'Brien\"", "TR(21, 'c')", "1|'O''Brien'"},
      {"single quote takes double quotes in 13", "PRIVATE c := \"O'Brien\"", "TR(13, 'c')", "1|\"O'Brien\""},
      {"Oracle placeholder", "PRIVATE n := 5", "TR(16, 'n') + TBOUND()", "1|:p1/1"},
      {"two placeholders numbered", "PRIVATE n := 5", "TR(16, 'n') + TR(16, 'n')", "1|:p11|:p2"},
      {"Informix placeholder", "PRIVATE c := 'x'", "TR(17, 'c')", "1|?"},
      {"unknown name binds nothing", "", "TR(16, 'zz') + TBOUND()", "1|ZZ/0"},
      {"an object binds one placeholder per data member", "PRIVATE o := TOBJ()", "TR(17, 'o') + TBOUND()",
       "1|?,?/1"},
      {"in Oracle every member repeats the value's number", "PRIVATE o := TOBJ()", "TR(16, 'o')", "1|:p1,:p1"},
      // The error class's properties are not data members.
      {"an object without data members binds no placeholder", "PRIVATE o := ErrorClass():New(1, 'x')",
       "TR(17, 'o')", "1|"},
      {"nor in Oracle", "PRIVATE o := ErrorClass():New(1, 'x')", "TR(16, 'o')", "1|"},
  };
  Check(cases);
}

TEST_F(TranslateOperandsHostTest, FieldVariables) {
  const Case cases[] = {
      {"call-back filter names the field by its layout", "PRIVATE nCount := 0~TFLD('NCOUNT')", "TR(12, 'nCount')",
       "1|CTFldFunc(2,7,40,9,2)"},
      {"other codes print the column", "PRIVATE nCount := 0~TFLD('NCOUNT')", "TR(16, 'nCount')", "1|NCOUNT"},
      {"the column in the xBase dialect too", "PRIVATE nCount := 0~TFLD('NCOUNT')", "TR(3, 'nCount')", "1|NCOUNT"},
      {"RECNO in C syntax", "", "TR(11, 'RECNO()')", "1|R_E_C_N_O"},
      {"RECNO in the call-back filter", "PRIVATE R_E_C_N_O := 0~TFLD('R_E_C_N_O')", "TR(12, 'RECNO()')",
       "1|CTFldFunc(2,7,40,9,2)"},
      {"RECNO without its field fails", "", "TR(12, 'RECNO()')", "0|"},
  };
  Check(cases);
}

TEST_F(TranslateOperandsHostTest, ReferencesPrintedAsSource) {
  const Case cases[] = {
      {"a name", "", "TN('cName')", "1|CNAME"},
      {"SELF as the double-colon form", "", "TN('SELF')", "1|:"},
      {"M-> before a name", "", "TN('M->cName')", "1|M->CNAME"},
      {"C++ pending value is the name", "", "TC('cName')", "1|=CNAME"},
  };
  Check(cases);
}

}  // namespace

TEST_F(TranslateOperandsHostTest, ArrayElements) {
  const char* arrays = "PRIVATE A := {10, 20, 30}~PRIVATE I := 3~PRIVATE M := {{1, 2}, {3, 4}}~PRIVATE J := 2";
  const Case cases[] = {
      {"the name carries the index value", arrays, "TV('A[I]')", "A[3]"},
      {"two indexes", arrays, "TV('M[I - 1][J]')", "M[2][2]"},
      {"printed back", arrays, "TN('M[I][J]')", "1|M[I][J]"},
      {"Oracle binds each element in turn", arrays, "TR(16, 'A[I]') + TR(16, 'A[1]') + TBOUND()", "1|:p11|:p2/2"},
      {"Informix binds with a question mark", arrays, "TR(17, 'M[1][J]')", "1|?"},
      {"SQLite prints the current value", arrays, "TR(21, 'A[I]')", "1|30"},
      {"an element that cannot be read fails quietly", arrays, "TR(21, 'A[I + 5]') + TR(16, 'A[9]')", "0|0|"},
  };
  Check(cases);
}

TEST_F(TranslateOperandsHostTest, BuiltInCalls) {
  const Case cases[] = {
      {"LEFT in IBM i", "", "TR(5, 'LEFT(cName, 3)')", "1|%SST(CNAME 1 3)"},
      {"LEFT in SQLite", "", "TR(21, 'LEFT(cName, 3)')", "1|SUBSTR(CNAME,1,3)"},
      {"LEFT in xBase", "", "TR(3, 'LEFT(cName, 3)')", "1| LEFT(CNAME,3)"},
      {"LEFT in exact xBase", "", "TR(7, 'LEFT(cName, 3)')", "1| LEFT(CNAME,3)"},
      {"LEFT in the call-back filter", "", "TR(12, 'LEFT(cName, 3)')", "1| LEFT(CNAME,3)"},
      {"LEFT in the IBM i variant", "", "TR(4, 'LEFT(cName, 3)')", "1|LEFT(CNAME,3)"},
      {"unknown built-in marked in IBM i", "", "TR(5, 'ASC(cName)')", "1|#NOT_SUPPORTED#"},
      {"unknown built-in marked in SQLite", "", "TR(21, 'ASC(cName)')", "1|#NOT_SUPPORTED#"},
      {"a marked argument marks the call", "", "TR(21, 'SUBSTR(ASC(cName), 1)')", "1|#NOT_SUPPORTED#"},
      {"STR is its field in a key", "", "TR(6, 'STR(nValue, 10, 2)')", "1|NVALUE"},
      {"DTOS is its field in a key", "", "TR(6, 'DTOS(dDay)')", "1|DDAY"},
      {"unknown built-in fails in a key", "", "TR(6, 'UPPER(cName)')", "0|"},
      {"field list takes the first argument", "", "TR(8, 'SUBSTR(cName, 2, 3)')", "1|CNAME"},
      {"unknown built-in fails in a field list", "", "TR(8, 'ASC(cName)')", "0|"},
      {"STR of a non-zero number in C syntax", "", "TR(11, 'STR(12)')", "1|\"12\""},
      {"STR of zero fails in C syntax", "", "TR(11, 'STR(0)')", "0|"},
      {"STR of a variable fails in C syntax", "", "TR(11, 'STR(nValue, 10, 2)')", "0|"},
      {"CTOD of a literal is its quoted digits in C syntax", "", "TR(11, 'CTOD(\"03/01/2024\")')",
       "1|\"20240301\""},
      {"CTOD of a variable fails in C syntax", "", "TR(11, 'CTOD(cDay)')", "0|"},
      {"unknown built-in fails in the call-back filter", "", "TR(12, 'ASC(cName)')", "0|"},
      {"today in Oracle", "", "TR(16, 'DATE()')", "1|TRUNC(SYSDATE)"},
      {"today in SQL Server", "", "TR(18, 'DATE()')", "1|convert(VARCHAR, GETDATE(), 112)"},
      {"C++ call with indentation, the name as registered", "", "TR(10, 'LEFT(cName, 3)', '  ')",
       "1|  {\n     Left(CNAME,3);\n  }\n"},
      {"no form in plain language", "", "TR(0, 'LEFT(cName, 3)')", "0|"},
  };
  Check(cases);
}

TEST_F(TranslateOperandsHostTest, UserCalls) {
  const Case cases[] = {
      {"xBase", "", "TR(3, 'MyFunc()')", "1| MYFUNC()"},
      {"xBase with arguments", "", "TR(3, 'MyFunc(cName, 2)')", "1| MYFUNC(CNAME,2)"},
      {"IBM i refuses", "", "TR(5, 'MyFunc(1)')", "0|"},
      {"IBM i marks under strict translation", "TDB(0, 1)", "TR(5, 'MyFunc(1)')", "1|#NOT_SUPPORTED#"},
      {"SQLite marks", "", "TR(21, 'MyFunc(1)')", "1|#NOT_SUPPORTED#"},
      {"call-back filter refuses other names", "", "TR(12, 'MyFunc(1)')", "0|"},
      {"key form refuses", "", "TR(6, 'MyFunc(1)')", "0|"},
      {"NVL under PostgreSQL", "TDB(19)", "TR(19, 'NVL(cA, cB)')", "1|COALESCE(CA,CB)"},
      {"NVL under SQL Server", "TDB(18)", "TR(18, 'NVL(cA, cB)')", "1|ISNULL(CA,CB)"},
      {"NVL elsewhere", "TDB(17)", "TR(17, 'NVL(cA, cB)')", "1| NVL(CA,CB)"},
      {"TRIM under SQL Server", "TDB(18)", "TR(18, 'TRIMX(cA)')", "1| RTRIMX(CA)"},
      {"GETDATE under PostgreSQL", "TDB(19)", "TR(19, 'GETDATE()')", "1|CURRENT_DATE"},
  };
  Check(cases);
}
