// The directive lexer: token numbers, texts, positions and its error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/norelpre/norelprecls.h"
#include "compiler/norelpre/norelpretokens.h"
#include "test_hooks.h"

namespace precomp {
extern const SSLexTableImage s_lexTable;
}

namespace {

using precomp::NorelPreLexClass;

// "number:text" of every token but the blanks, up to the end of the input.
std::vector<std::string> Tokens(const std::string& text, bool withBlanks = false) {
  SSLexTable table(precomp::s_lexTable, "norelpre.dfa");
  SSLexStringConsumer consumer(text.c_str(), 0);
  NorelPreLexClass lexer(&consumer, &table);
  std::vector<std::string> tokens;
  for (;;) {
    std::unique_ptr<SSLexLexeme> lexeme(lexer.nextLexeme());
    if (lexeme->token < 0) break;
    if (lexeme->token == precomp::tkSpc && !withBlanks) continue;
    tokens.push_back(std::to_string(lexeme->token) + ":" + lexeme->text.Str());
  }
  return tokens;
}

using V = std::vector<std::string>;

TEST(NorelPreLexTest, TokenForms) {
  struct Case {
    const char* text;
    V tokens;
  };
  const Case cases[] = {
      {"#definex 1", {"121:#define", "113:x", "115:1", "61:"}},
      {"#define X(a)", {"121:#define ", "193:X(", "113:a", "91:)", "61:"}},
      {"#define X (a)", {"121:#define ", "113:X", "90:(", "113:a", "91:)", "61:"}},
      {"a <> b != c", {"113:a", "72:<>", "113:b", "72:!=", "113:c", "61:"}},
      {"a ** 2 ^ 3", {"113:a", "81:**", "115:2", "81:^", "115:3", "61:"}},
      {"\"\" ''", {"59:\"\"", "59:''", "61:"}},
      {"WHIL WHI PROC _FIEL whilex", {"148:WHIL", "113:WHI", "153:PROC", "155:_FIEL", "113:whilex", "61:"}},
      {"ENDDO ENDD ENDI ELSEI ELSE END", {"152:ENDDO", "152:ENDD", "172:ENDI", "171:ELSEI", "170:ELSE", "151:END", "61:"}},
      {"\\dir\\file.ch", {"114:\\dir", "114:\\file.ch", "61:"}},
      {"\\\" x", {"198:\"", "113:x", "61:"}},
      {"12a 0x1F 12 12.5 1. .5", {"113:12a", "113:0x1F", "115:12", "115:12.5", "115:1.", "115:.5", "61:"}},
      {"x->y a->END->ENDX FIELD->z M->m MEMVAR->v",
       {"113:x", "62:->", "113:y", "113:a", "156:->END", "156:->ENDX", "154:FIELD->", "113:z", "187:M->", "113:m",
        "187:MEMVAR->", "113:v", "61:"}},
      {".T. .f. .And. .OR. .not. ...", {"85:.T.", "86:.f.", "83:.And.", "82:.OR.", "84:.not.", "88:...", "61:"}},
      {"a := b += c -= d *= e /= f ++ --",
       {"113:a", "97::=", "113:b", "98:+=", "113:c", "99:-=", "113:d", "100:*=", "113:e", "101:/=", "113:f", "74:++",
        "75:--", "61:"}},
      {"#command X  =>  Y", {"116:#command ", "113:X", "102:  =>  ", "113:Y", "61:"}},
      {"#ifdef X\n#else\n#endif ", {"123:#ifdef", "113:X", "61:\n", "125:#else", "61:\n", "126:#endif ", "61:"}},
      {"%exp:n + 1% %NOTDEL% %noparser% % x",
       {"176:%exp:n + 1%", "181:%NOTDEL%", "182:%noparser%", "80:%", "113:x", "61:"}},
      {"_ObjNewClass _objnewclass", {"183:_ObjNewClass", "113:_objnewclass", "61:"}},
      {"a /* b\n c */ d // e\nf && g", {"113:a", "113:d", "61:\n", "113:f", "61:"}},
      {"a\n   * comment\nb", {"113:a", "61:\n", "113:b", "61:"}},
      {"a ;\nb", {"113:a", "110:;\n", "113:b", "61:"}},
      {"a ; // note\nb", {"113:a", "109:; // note\n", "113:b", "61:"}},
      {"a ; b", {"113:a", "112:;", "113:b", "61:"}},
      {"x := \"abc\nnext", {"113:x", "97::=", "199:abc", "165:next", "61:"}},
      {"caf\xe9 \x01`x", {"113:caf", "113:x", "61:"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(NorelPreLexTest, PositionsCountLinesAndColumns) {
  SSLexTable table(precomp::s_lexTable, "norelpre.dfa");
  const std::string text = "a\r\n  bb\rc\n";
  SSLexStringConsumer consumer(text.c_str(), 0);
  NorelPreLexClass lexer(&consumer, &table);
  std::vector<std::string> seen;
  for (;;) {
    std::unique_ptr<SSLexLexeme> lexeme(lexer.nextLexeme());
    if (lexeme->token < 0) break;
    seen.push_back(std::to_string(lexeme->token) + "@" + std::to_string(lexeme->line) + ":" +
                   std::to_string(lexeme->column) + "/" + std::to_string(lexeme->offset));
  }
  // A CR LF pair is one line end; a lone CR ends a line too (and is skipped).
  EXPECT_EQ(seen, (V{"113@1:1/0", "61@1:3/2", "107@2:1/3", "113@2:3/5", "113@3:1/8", "61@3:2/9"}));
}

TEST(NorelPreLexTest, InvalidCharacterRaisesTheLexerError) {
  for (const char* bad : {"x := ~y", "x := \x7f", "x := \x80"}) {
    try {
      Tokens(std::string("ok\n") + bad);
      ADD_FAILURE() << bad;
    } catch (SSException& e) {
      EXPECT_EQ(e.Code(), 105);
      EXPECT_EQ(std::string(e.Text()), std::string("SSLex0105e: Invalid token, Line 2, Offset 6, ") + bad[5]);
      EXPECT_EQ(e.Line(), 2);
    }
  }
}

TEST(NorelPreLexTest, TokenNames) {
  SSLexTable table(precomp::s_lexTable, "norelpre.dfa");
  SSLexStringConsumer consumer("", 0);
  NorelPreLexClass lexer(&consumer, &table);
  EXPECT_STREQ(lexer.tokenToConstChar(-2), "%error");
  EXPECT_STREQ(lexer.tokenToConstChar(59), "NullStr");
  EXPECT_STREQ(lexer.tokenToConstChar(72), "#");
  EXPECT_STREQ(lexer.tokenToConstChar(116), "_command");
  EXPECT_STREQ(lexer.tokenToConstChar(156), "aliasend");
  EXPECT_STREQ(lexer.tokenToConstChar(199), "STRING");
  for (int unnamed : {-3, 0, 58, 60, 79, 96, 108, 195, 196, 197, 200})
    EXPECT_STREQ(lexer.tokenToConstChar(unnamed), "SSLexTokenNotFound") << unnamed;
}

}  // namespace
