// The Norel lexer: spellings, scan modes, texts, positions, the token-name
// table and the invalid-token error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/noreltokens.h"

namespace {

using norelparse::ALexClass;
using V = std::vector<std::string>;

// The token names of the whole input, the end excluded.
V Names(const std::string& text) {
  SSLexStringConsumer consumer(text.c_str(), 0);
  ALexClass lexer(&consumer, norelparse::NorelLexTable());
  V names;
  for (;;) {
    std::unique_ptr<SSLexLexeme> lexeme(lexer.nextLexeme());
    if (lexeme->token < 0) break;
    names.push_back(lexer.tokenToConstChar(lexeme->token));
  }
  return names;
}

std::vector<SSLexLexeme> Lexemes(const std::string& text) {
  SSLexStringConsumer consumer(text.c_str(), 0);
  ALexClass lexer(&consumer, norelparse::NorelLexTable());
  std::vector<SSLexLexeme> lexemes;
  for (;;) {
    std::unique_ptr<SSLexLexeme> lexeme(lexer.nextLexeme());
    if (lexeme->token < 0) break;
    lexemes.push_back(*lexeme);
  }
  return lexemes;
}

TEST(NorelLexTest, Spellings) {
  struct Case {
    const char* text;
    V names;
  };
  const Case cases[] = {
      // Four-letter prefixes of the statement and built-in words.
      {"func funct function functions", {"function", "function", "function", "identName"}},
      {"retu return returnx ret", {"return", "return", "identName", "identName"}},
      {"LOCA local Priv PUBL stat proc para", {"local", "local", "private", "public", "static", "procedure", "parameters"}},
      {"whil endd endi endc othe sequ reco brea begi", {"while", "enddo", "endif", "endcase", "otherwise", "sequence",
                                                        "recover", "break", "begin"}},
      {"sele seco setp spac subs strz uppe lowe ltri", {"select", "seconds", "setpos", "space", "substr", "strzero",
                                                        "upper", "lower", "ltrim"}},
      {"recn recc repl roun rloc floc foun fcou", {"recno", "reccount", "replicate", "round", "rlock", "flock",
                                                   "found", "fcount"}},
      {"mont cmon devp empt inke pcou tran valt anno", {"month", "cmonth", "devpos", "empty", "inkey", "pcount",
                                                        "transform", "valtype", "announce"}},
      {"fiel field fieldname fieldnamex", {"fieldname", "fieldname", "fieldname", "identName"}},
      {"exte external _fiel _field _fie", {"extern", "extern", "field", "field", "identName"}},
      // Words where a longer spelling is another token.
      {"else elsei elseif", {"else", "elseif", "elseif"}},
      {"last lastr lastrec", {"LAST", "lastrec", "lastrec"}},
      {"dele delet deleted delete", {"deleted", "deleted", "deleted", "DELETE"}},
      {"decl decla declar declare", {"declare", "declare", "declare", "DECLARE"}},
      {"dbselect dbselecta dbselectarea", {"identName", "dbselectarea", "dbselectarea"}},
      {"trim rtri rtrim alltrim alltri", {"rtrim", "rtrim", "rtrim", "trim", "identName"}},
      {"main Main __main", {"__main", "__main", "identName"}},
      // Whole words only.
      {"do case endtry exit loop end in for to next step", {"do", "case", "endtry", "exit", "loop", "end", "in",
                                                             "for", "to", "next", "step"}},
      {"if iif val init nil len try throw catch as finally", {"if", "iif", "val", "init", "nil", "len", "try",
                                                              "throw", "catch", "as", "finally"}},
      {"namespace using jsonObject hidden protected readonly class method default",
       {"namespace", "using", "jsonObject", "HIDDEN", "PROTECTED", "READONLY", "CLASS", "METHOD", "DEFAULT"}},
      {"with and not cursor fetch", {"WITH", "AND", "NOT", "CURSOR", "FETCH"}},
      // Case-exact spellings.
      {"_ObjNewClass _objnewclass _Super _super NOERROR noerror Noerror",
       {"_ObjNewClass", "identName", "_Super", "identName", "NOERROR", "identName", "identName"}},
      {"_ObjClassData _ObjClassMethod _ObjEndClass _ObjNewInterface _ObjEndInterface",
       {"_ObjClassData", "_ObjClassMethod", "_ObjEndClass", "_ObjNewInterface", "_ObjEndInterface"}},
      {"ascendnt Ascendnt ASCENDNT descendnt Descendnt fnndabl FNNDABL", {"ASC", "ASC", "identName", "DESC", "DESC",
                                                                        "FIND", "identName"}},
      // Preprocessor spellings.
      {"groupby orderby dbnameabl foreachabl _translate_ parametert11 _stkvardef <optional>",
       {"GROUPBY", "ORDERBY", "DBNAME", "FOREACHABL", "translate", "parameter", "_StkVarDef", "OPTIONAL"}},
      // Multi-word tokens; "fuul", not full.
      {"begin work commit  work rollback\twork", {"BEGINWORK", "COMMITWORK", "ROLLBACKWORK"}},
      {"for read for update for update of current of", {"FORREAD", "FORUPDATE", "FORUPDATEOF", "CURRENTOF"}},
      {"inner join cross join left join left outer join right join right outer join",
       {"INNERJOIN", "CROSSJOIN", "LEFTJOIN", "LEFTOUTERJOIN", "RIGHTJOIN", "RIGHTOUTERJOIN"}},
      {"fuul join fuul outer join full join", {"FULLJOIN", "FULLOUTERJOIN", "identName", "identName"}},
      {"/*+append*/ /*+ first_rows */ /*+ordered */", {"APPEND", "FIRSTROWS", "ORDERED"}},
      // Operators.
      {"a != b <> c # d", {"identName", "#", "identName", "#", "identName", "#", "identName"}},
      {"a ** b ^ c ++ -- $ d", {"identName", "**", "identName", "**", "identName", "ICR", "DCR", "InStr", "identName"}},
      {":= += -= *= /= == = < <= > >= << >>", {":=", "+=", "-=", "*=", "/=", "==", "=", "<", "<=", ">", ">=", "<<", ">>"}},
      {".t. .F. .and. .OR. .not. ! @ | :", {".t.", ".f.", ".and.", ".or.", ".not.", "!", "@", "|", ":"}},
      {"a.* b . * c.d", {"identName", "ALLFIELDS", "identName", "ALLFIELDS", "identName", ".", "identName"}},
      {"{ | x | x } {|| 1}", {"{|", "identName", "|", "identName", "}", "{|", "|", "number", "}"}},
      // Names, members and aliases.
      {"::x a:b a:tgetdata() a: tgetmethods( ) a:tgetdata ()", {"identName", "identName", "objPart", "identName",
                                                                 "getData", "identName", "getMethods", "identName",
                                                                 "objPart", "(", ")"}},
      {"m -> x field -> y _field->z M->w", {"memvar", "identName", "fieldAliasOp", "identName", "field", "AliasOp",
                                            "identName", "memvar", "identName"}},
      {"MEMVAR->x memvar -> y", {"memvar", "identName", "memvar", "identName"}},
      {"x->endereco x-> endereco x->end", {"identName", "aliasend", "identName", "AliasOp", "identName",
                                           "identName", "aliasend"}},
      {"&x. &x.y &x.( &( &x", {"macroNamePoint", "macroNamePointIdent", "macroNamePointFunc", "macroFunct",
                               "macroName"}},
      {"f(1: a)", {"identName", "(", "param", "identName", ")"}},
      // Numbers.
      {"1.2.3 0x1F 3.5e2 .5", {"number", "fract", "fract", "number", "identName", "number", "fract", "identName",
                               "fract"}},
      // JSON keys: a plain name after any number of "%".
      {"{ \"a\" : 1, \"b\": 2}", {"jsonBegin", "number", ",", "jsonAttr", "number", "}"}},
      {"{\"%%k_1\":1}", {"jsonBegin", "number", "}"}},
      {"{'a': 1}", {"{", "STRING", ":", "number", "}"}},
      {"{\"a-b\": 1}", {"{", "STRING", ":", "number", "}"}},
      {"{\"1a\": 1}", {"{", "STRING", ":", "number", "}"}},
      // Line ends, strings and comments.
      {"local x := 1 ; return x", {"local", "identName", ":=", "number", "Eol", "return", "identName"}},
      {"x := 'abc' + \"d\" + ''", {"identName", ":=", "STRING", "+", "STRING", "+", "NullStr"}},
      {"a := \"\"\nb", {"identName", ":=", "NullStr", "Eol", "identName"}},
      {"x // comment\ny", {"identName", "identName"}},
      {"#define X 1\n#include \"a.ch\"\nx\n", {"identName", "Eol"}},
      {"#line 10 \"a.prg\"\n", {"line", "number", "STRING", "Eol"}},
      {"a /* b\nc */ d", {"identName", "identName"}},
      {"a /* never closed\nb", {"identName"}},
      {"'open\nstill open'\nx", {"STRING", "STRING", "Eol", "identName"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.text), c.names) << c.text;
}

TEST(NorelLexTest, TextsAndPositions) {
  std::vector<SSLexLexeme> lexemes = Lexemes("x := 'abc'\n  { \"key\": \"v w\" }\n\"one\ntwo\"");
  ASSERT_EQ(lexemes.size(), 10u);
  EXPECT_STREQ(lexemes[2].text.Str(), "abc");
  EXPECT_EQ(lexemes[2].line, 1);
  EXPECT_EQ(lexemes[2].column, 7);
  EXPECT_STREQ(lexemes[4].text.Str(), "key");  // the key of a JSON member
  EXPECT_EQ(lexemes[4].line, 2);
  EXPECT_EQ(lexemes[4].column, 3);
  EXPECT_STREQ(lexemes[5].text.Str(), "v w");
  // A string over two lines: one STRING per line, no line end between.
  EXPECT_STREQ(lexemes[8].text.Str(), "one");
  EXPECT_STREQ(lexemes[9].text.Str(), "two");
  EXPECT_EQ(lexemes[9].line, 4);
}

TEST(NorelLexTest, TokenNameTable) {
  EXPECT_STREQ(norelparse::TokenName(-2), "%error");
  EXPECT_STREQ(norelparse::TokenName(-1), "eof");
  EXPECT_STREQ(norelparse::TokenName(56), "NullStr");
  EXPECT_STREQ(norelparse::TokenName(98), "{|");
  EXPECT_STREQ(norelparse::TokenName(121), "with");
  EXPECT_STREQ(norelparse::TokenName(231), "WITH");
  EXPECT_STREQ(norelparse::TokenName(301), "STRING");
  // Unassigned numbers and numbers past the table.
  for (int token : {-3, 0, 55, 199, 212, 302, 1000}) EXPECT_STREQ(norelparse::TokenName(token), "SSLexTokenNotFound");
  int named = 0;
  for (int token = -2; token < norelparse::kTokenNameCount - 2; ++token)
    if (std::string(norelparse::TokenName(token)) != "SSLexTokenNotFound") ++named;
  EXPECT_EQ(named, 2 + (301 - 56 + 1) - (212 - 199 + 1));
}

TEST(NorelLexTest, InvalidToken) {
  for (const char* text : {"x := 1\ny := a & b", "x := \\", "x := \xc3\xa9"}) {
    try {
      Names(text);
      ADD_FAILURE() << text;
    } catch (SSException& e) {
      EXPECT_EQ(std::string(e.Text()).rfind("SSLex0105e: Invalid token, Line ", 0), 0u) << e.Text();
    }
  }
  try {
    Names("x := 1\ny := a & b");
  } catch (SSException& e) {
    EXPECT_STREQ(e.Text(), "SSLex0105e: Invalid token, Line 2, Offset 8, &");
  }
}

}  // namespace
