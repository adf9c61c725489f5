// Token kinds: a token carries the number of the directive-grammar
// production that made it (norelpre.y), and the rewriting, the matching and
// the block checks test these numbers. This is the one list of those tested.
#pragma once

namespace precomp {

enum eTokenKind : int {
  kdEndIfDirective = 25,  // #endif, a closing keyword like ENDIF
  kdNullStr = 73,         // "" or '', its text two double quotes
  kdArrow = 74,           // ->
  kdInStr = 75,           // $
  kdGreater = 76,
  kdGreaterEq = 77,
  kdLess = 78,
  kdLessEq = 79,
  kdDot = 80,
  kdEqEq = 81,
  kdAmp = 82,
  kdComma = 83,
  kdHash = 84,  // also <> and !=
  kdPlus = 85,
  kdMinus = 88,
  kdStar = 90,
  kdCaret = 92,  // also **
  kdOr = 93,
  kdAnd = 94,
  kdTrue = 96,
  kdFalse = 97,
  kdLParen = 99,
  kdRParen = 100,
  kdLBracket = 101,
  kdRBracket = 102,
  kdLBrace = 103,
  kdRBrace = 104,
  kdEqual = 105,
  kdPlusEq = 106,  // 106 to 110: the assignment operators
  kdAssign = 110,  // :=
  kdColon = 111,
  kdAt = 113,
  kdSemicolon = 114,
  kdName = 116,
  kdString = 117,    // a double-quoted string, its delimiters in the text
  kdSqString = 123,  // a single-quoted string, likewise
  kdSqlExp = 127,    // 127 to 132: the SQL markers, their argument in the text
  kdSqlXFilial = 128,
  kdSqlTable = 129,
  kdSqlTempTable = 130,
  kdSqlNotDel = 131,
  kdSqlOrder = 132,
  kdTry = 152,
  kdEndTry = 153,
  kdBegin = 156,
  kdSequence = 157,
  kdDo = 162,
  kdCase = 164,
  kdEndCase = 165,
  kdWhile = 167,
  kdExit = 168,
  kdLoop = 169,
  kdEnd = 170,
  kdEndDo = 171,
  kdProcedure = 172,
  kdFieldAlias = 173,  // FIELD->
  kdLocal = 176,
  kdFor = 182,
  kdNext = 184,
  kdFunction = 186,
  kdIf = 187,
  kdElse = 189,
  kdElseIf = 190,
  kdEndIf = 191,
  kdStatic = 193,
  kdMain = 194,
  kdObjNewClass = 195,  // 195 to 198: the class words
  kdObjEndClass = 198,
  kdAs = 204,
};

}  // namespace precomp
