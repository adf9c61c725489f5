// Expression texts compiled in running programs and printed in the query and
// filter dialects: variable references, array elements, built-in and user
// calls, with the variables the running function made.
#include <gtest/gtest.h>

#include <string>

#include "host_builtin.h"
#include "tests/support/engine_host.h"
#include "vm/localenv.h"
#include "vm/program.h"
#include "vm/publicenv.h"
#include "vm/statlist.h"

namespace {

std::string Lines(std::string text) {
  for (char& c : text)
    if (c == '~') c = '\n';
  return text + "\n";
}

tString TextArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'C' ? (*args)[i]->get_tString() : tString();
}

int NumberArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'N' ? static_cast<int>((*args)[i]->get_vekdouble())
                                                                          : 0;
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
      // Sets the significant length of variable names.
      new HostBuiltin("TNAMELEN", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        a->setVarNameLen(NumberArg(args, 0));
        *r = tString("");
      }, true),
  };
  for (HostBuiltin* f : all) app->baseFrame.func(f, 0);
}

struct Case {
  const char* what;
  const char* declarations;
  const char* expression;
  const char* prints;
};

class TranslateHostTest : public ::testing::Test {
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
    return host.Run(Lines("FUNCTION U_T()~" + declarations + "~RETURN " + expression), "tr.yelk", "U_T");
  }
};



TEST_F(TranslateHostTest, VariableReferences) {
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
  };
  Check(cases);
}

}  // namespace
