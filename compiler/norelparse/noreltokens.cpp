#include "compiler/norelparse/noreltokens.h"

#include <array>
#include <cstring>

namespace norelparse {
namespace {

struct TokenNameEntry {
  int token;
  const char* name;
};

// The names the grammar is written with; punctuation is named by its characters.
constexpr TokenNameEntry kTokenNames[] = {
    {tkError, "%error"}, {tkEof, "eof"},
    {tkNullStr, "NullStr"}, {tkEol, "Eol"}, {tkAliasOp, "AliasOp"}, {tkInStr, "InStr"}, {tkGT, ">"},
    {tkGE, ">="}, {tkLT, "<"}, {tkLE, "<="}, {tkEQ, "="}, {tkEQEQ, "=="}, {tkSHL, "<<"}, {tkSHR, ">>"},
    {tkComma, ","}, {tkNE, "#"}, {tkPlus, "+"}, {tkICR, "ICR"}, {tkDCR, "DCR"}, {tkMinus, "-"},
    {tkSlash, "/"}, {tkStar, "*"}, {tkPercent, "%"}, {tkPow, "**"}, {tkOr, ".or."}, {tkAnd, ".and."},
    {tkNot, ".not."}, {tkTrue, ".t."}, {tkFalse, ".f."}, {tkBang, "!"}, {tkLParen, "("}, {tkRParen, ")"},
    {tkLBracket, "["}, {tkRBracket, "]"}, {tkLBrace, "{"}, {tkRBrace, "}"}, {tkAssign, ":="},
    {tkPlusEq, "+="}, {tkMinusEq, "-="}, {tkStarEq, "*="}, {tkSlashEq, "/="}, {tkDot, "."}, {tkPipe, "|"},
    {tkAt, "@"}, {tkCodeBlockOpen, "{|"},
    {tkJsonBegin, "jsonBegin"}, {tkJsonAttr, "jsonAttr"}, {tkGetMethods, "getMethods"},
    {tkGetData, "getData"}, {tkObjPart, "objPart"}, {tkNumber, "number"}, {tkFract, "fract"},
    {tkIdentName, "identName"}, {tkParam, "param"}, {tkMacroName, "macroName"},
    {tkMacroNamePoint, "macroNamePoint"}, {tkMacroNamePointFunc, "macroNamePointFunc"},
    {tkMacroNamePointIdent, "macroNamePointIdent"}, {tkMacroFunct, "macroFunct"}, {tkMemvar, "memvar"},
    {tkAnnounce, "announce"}, {tkBegin, "begin"}, {tkSequence, "sequence"}, {tkBreak, "break"},
    {tkRecover, "recover"}, {tkDeclare, "declare"}, {tkDo, "do"}, {tkWith, "with"}, {tkCase, "case"},
    {tkEndcase, "endcase"}, {tkEndtry, "endtry"}, {tkOtherwise, "otherwise"}, {tkWhile, "while"},
    {tkExit, "exit"}, {tkLoop, "loop"}, {tkEnd, "end"}, {tkEnddo, "enddo"}, {tkProcedure, "procedure"},
    {tkFieldAliasOp, "fieldAliasOp"}, {tkField, "field"}, {tkAliasend, "aliasend"}, {tkLocal, "local"},
    {tkPrivate, "private"}, {tkPublic, "public"}, {tkReturn, "return"}, {tkExtern, "extern"},
    {tkIn, "in"}, {tkFor, "for"}, {tkTo, "to"}, {tkNext, "next"}, {tkStep, "step"}, {tkMain, "__main"},
    {tkFunction, "function"}, {tkParameters, "parameters"}, {tkStatic, "static"}, {tkIf, "if"},
    {tkIif, "iif"}, {tkElse, "else"}, {tkElseif, "elseif"}, {tkEndif, "endif"}, {tkVal, "val"},
    {tkInit, "init"}, {tkNil, "nil"},
    {tkMonth, "month"}, {tkCmonth, "cmonth"}, {tkFcount, "fcount"}, {tkLastrec, "lastrec"},
    {tkTrim, "trim"}, {tkRtrim, "rtrim"}, {tkLtrim, "ltrim"}, {tkTransform, "transform"},
    {tkFieldname, "fieldname"}, {tkPcount, "pcount"}, {tkSeconds, "seconds"}, {tkDeleted, "deleted"},
    {tkSelect, "select"}, {tkFlock, "flock"}, {tkRlock, "rlock"}, {tkReccount, "reccount"},
    {tkRecno, "recno"}, {tkDevpos, "devpos"}, {tkSetpos, "setpos"}, {tkUpper, "upper"},
    {tkLower, "lower"}, {tkLen, "len"}, {tkFound, "found"}, {tkSpace, "space"},
    {tkReplicate, "replicate"}, {tkValtype, "valtype"}, {tkEmpty, "empty"}, {tkInkey, "inkey"},
    {tkRound, "round"}, {tkSubstr, "substr"}, {tkStrzero, "strzero"}, {tkTranslate, "translate"},
    {tkDbselectarea, "dbselectarea"},
    {tkTry, "try"}, {tkThrow, "throw"}, {tkCatch, "catch"}, {tkAs, "as"}, {tkFinally, "finally"},
    {tkNamespace, "namespace"}, {tkUsing, "using"}, {tkOptional, "OPTIONAL"}, {tkParameter, "parameter"},
    {tkLine, "line"}, {tkObjNewClass, "_ObjNewClass"}, {tkObjClassData, "_ObjClassData"},
    {tkObjClassMethod, "_ObjClassMethod"}, {tkObjEndClass, "_ObjEndClass"},
    {tkObjNewInterface, "_ObjNewInterface"}, {tkObjEndInterface, "_ObjEndInterface"},
    {tkSuper, "_Super"}, {tkStkVarDef, "_StkVarDef"}, {tkHidden, "HIDDEN"}, {tkProtected, "PROTECTED"},
    {tkReadonly, "READONLY"}, {tkJsonObject, "jsonObject"},
    {tkPrepare, "PREPARE"}, {tkDECLARE, "DECLARE"}, {tkCursor, "CURSOR"}, {tkInsensitive, "INSENSITIVE"},
    {tkScroll, "SCROLL"}, {tkWITH, "WITH"}, {tkHold, "HOLD"}, {tkOpen, "OPEN"}, {tkForRead, "FORREAD"},
    {tkOnly, "ONLY"}, {tkForUpdate, "FORUPDATE"}, {tkForUpdateOf, "FORUPDATEOF"},
    {tkCursorName, "CURSORNAME"}, {tkOuter, "OUTER"}, {tkPut, "PUT"}, {tkDelete, "DELETE"},
    {tkClose, "CLOSE"}, {tkFree, "FREE"}, {tkStmtName, "STMTNAME"}, {tkFetch, "FETCH"}, {tkFind, "FIND"},
    {tkForeachAbl, "FOREACHABL"}, {tkDbName, "DBNAME"}, {tkPrior, "PRIOR"}, {tkPrevious, "PREVIOUS"},
    {tkFirst, "FIRST"}, {tkCurrent, "CURRENT"}, {tkLast, "LAST"}, {tkAbsolute, "ABSOLUTE"},
    {tkRelative, "RELATIVE"}, {tkInto, "INTO"}, {tkForeach, "FOREACH"}, {tkEndForeach, "ENDFOREACH"},
    {tkExitForeach, "EXITFOREACH"}, {tkContinueForeach, "CONTINUEFOREACH"}, {tkExecute, "EXECUTE"},
    {tkFrom, "FROM"}, {tkDistinct, "DISTINCT"}, {tkUnique, "UNIQUE"}, {tkFirstRows, "FIRSTROWS"},
    {tkAppend, "APPEND"}, {tkOrdered, "ORDERED"}, {tkOn, "ON"}, {tkBetween, "BETWEEN"},
    {tkAllFields, "ALLFIELDS"}, {tkColon, ":"}, {tkRightOuterJoin, "RIGHTOUTERJOIN"},
    {tkLeftOuterJoin, "LEFTOUTERJOIN"}, {tkFullOuterJoin, "FULLOUTERJOIN"}, {tkRightJoin, "RIGHTJOIN"},
    {tkLeftJoin, "LEFTJOIN"}, {tkFullJoin, "FULLJOIN"}, {tkInnerJoin, "INNERJOIN"},
    {tkCrossJoin, "CROSSJOIN"}, {tkWhere, "WHERE"}, {tkSqlAnd, "AND"}, {tkSqlNot, "NOT"},
    {tkGroupBy, "GROUPBY"}, {tkOrderBy, "ORDERBY"}, {tkHaving, "HAVING"}, {tkDesc, "DESC"}, {tkAsc, "ASC"},
    {tkTemp, "TEMP"}, {tkLock, "LOCK"}, {tkMode, "MODE"}, {tkNo, "NO"}, {tkLog, "LOG"},
    {tkCurrentOf, "CURRENTOF"}, {tkBeginWork, "BEGINWORK"}, {tkCommitWork, "COMMITWORK"},
    {tkRollbackWork, "ROLLBACKWORK"}, {tkNoError, "NOERROR"}, {tkDefault, "DEFAULT"}, {tkClass, "CLASS"},
    {tkMethod, "METHOD"}, {tkString, "STRING"},
};

const std::array<const char*, kTokenNameCount>& NameTable() {
  static const std::array<const char*, kTokenNameCount> table = [] {
    std::array<const char*, kTokenNameCount> names;
    names.fill("SSLexTokenNotFound");
    for (const TokenNameEntry& entry : kTokenNames) names[entry.token + 2] = entry.name;
    return names;
  }();
  return table;
}

// Words matched only in the spelling shown.
struct ExactCaseWord {
  const char* word;
  int token;
};
constexpr ExactCaseWord kExactCase[] = {
    {"_ObjNewClass", tkObjNewClass},       {"_ObjClassData", tkObjClassData},
    {"_ObjClassMethod", tkObjClassMethod}, {"_ObjEndClass", tkObjEndClass},
    {"_ObjNewInterface", tkObjNewInterface}, {"_ObjEndInterface", tkObjEndInterface},
    {"_Super", tkSuper},                   {"NOERROR", tkNoError},
    // Lower case or a capital first letter only.
    {"ascendnt", tkAsc}, {"Ascendnt", tkAsc}, {"descendnt", tkDesc}, {"Descendnt", tkDesc},
    {"fnndabl", tkFind}, {"Fnndabl", tkFind},
};

// Words matched whole, without regard to case (lower case here).
struct Word {
  const char* word;
  int token;
};
constexpr Word kWholeWords[] = {
    {"do", tkDo}, {"case", tkCase}, {"endtry", tkEndtry}, {"exit", tkExit}, {"loop", tkLoop},
    {"end", tkEnd}, {"in", tkIn}, {"for", tkFor}, {"to", tkTo}, {"next", tkNext}, {"step", tkStep},
    {"if", tkIf}, {"iif", tkIif}, {"else", tkElse}, {"val", tkVal}, {"init", tkInit}, {"nil", tkNil},
    {"len", tkLen}, {"try", tkTry}, {"throw", tkThrow}, {"catch", tkCatch}, {"as", tkAs},
    {"finally", tkFinally}, {"namespace", tkNamespace}, {"using", tkUsing}, {"jsonobject", tkJsonObject},
    {"hidden", tkHidden}, {"protected", tkProtected}, {"readonly", tkReadonly}, {"class", tkClass},
    {"method", tkMethod}, {"default", tkDefault}, {"main", tkMain}, {"trim", tkRtrim},
    {"alltrim", tkTrim}, {"groupby", tkGroupBy}, {"orderby", tkOrderBy}, {"dbnameabl", tkDbName},
    {"foreachabl", tkForeachAbl}, {"_translate_", tkTranslate}, {"parametert11", tkParameter},
    {"_stkvardef", tkStkVarDef},
    {"prepare", tkPrepare}, {"declare", tkDECLARE}, {"cursor", tkCursor}, {"insensitive", tkInsensitive},
    {"scroll", tkScroll}, {"with", tkWITH}, {"hold", tkHold}, {"open", tkOpen}, {"only", tkOnly},
    {"cursorname", tkCursorName}, {"outer", tkOuter}, {"put", tkPut}, {"delete", tkDelete},
    {"close", tkClose}, {"free", tkFree}, {"stmtname", tkStmtName}, {"fetch", tkFetch},
    {"prior", tkPrior}, {"previous", tkPrevious}, {"first", tkFirst}, {"current", tkCurrent},
    {"last", tkLast}, {"absolute", tkAbsolute}, {"relative", tkRelative}, {"into", tkInto},
    {"foreach", tkForeach}, {"endforeach", tkEndForeach}, {"exitforeach", tkExitForeach},
    {"continueforeach", tkContinueForeach}, {"execute", tkExecute}, {"from", tkFrom},
    {"distinct", tkDistinct}, {"unique", tkUnique}, {"on", tkOn}, {"between", tkBetween},
    {"where", tkWhere}, {"and", tkSqlAnd}, {"not", tkSqlNot}, {"having", tkHaving}, {"temp", tkTemp},
    {"lock", tkLock}, {"mode", tkMode}, {"no", tkNo}, {"log", tkLog},
};

// Words accepted as any prefix of the full word of at least `shortest`
// letters (and at most `longest`, when the full word itself is another token).
struct PrefixWord {
  const char* full;
  int token;
  int shortest;
  int longest;
};
constexpr PrefixWord kPrefixWords[] = {
    {"announce", tkAnnounce, 4, 0},   {"begin", tkBegin, 4, 0},         {"break", tkBreak, 4, 0},
    {"cmonth", tkCmonth, 4, 0},       {"devpos", tkDevpos, 4, 0},       {"empty", tkEmpty, 4, 0},
    {"endcase", tkEndcase, 4, 0},     {"enddo", tkEnddo, 4, 0},         {"endif", tkEndif, 4, 0},
    {"fcount", tkFcount, 4, 0},       {"flock", tkFlock, 4, 0},         {"found", tkFound, 4, 0},
    {"function", tkFunction, 4, 0},   {"inkey", tkInkey, 4, 0},         {"local", tkLocal, 4, 0},
    {"lower", tkLower, 4, 0},         {"ltrim", tkLtrim, 4, 0},         {"month", tkMonth, 4, 0},
    {"otherwise", tkOtherwise, 4, 0}, {"parameters", tkParameters, 4, 0}, {"pcount", tkPcount, 4, 0},
    {"private", tkPrivate, 4, 0},     {"procedure", tkProcedure, 4, 0}, {"public", tkPublic, 4, 0},
    {"reccount", tkReccount, 4, 0},   {"recno", tkRecno, 4, 0},         {"recover", tkRecover, 4, 0},
    {"replicate", tkReplicate, 4, 0}, {"return", tkReturn, 4, 0},       {"rlock", tkRlock, 4, 0},
    {"round", tkRound, 4, 0},         {"seconds", tkSeconds, 4, 0},     {"select", tkSelect, 4, 0},
    {"sequence", tkSequence, 4, 0},   {"setpos", tkSetpos, 4, 0},       {"space", tkSpace, 4, 0},
    {"static", tkStatic, 4, 0},       {"strzero", tkStrzero, 4, 0},     {"substr", tkSubstr, 4, 0},
    {"transform", tkTransform, 4, 0}, {"upper", tkUpper, 4, 0},         {"valtype", tkValtype, 4, 0},
    {"while", tkWhile, 4, 0},         {"fieldname", tkFieldname, 4, 0}, {"external", tkExtern, 4, 0},
    {"declare", tkDeclare, 4, 6},     {"deleted", tkDeleted, 4, 0},     {"elseif", tkElseif, 5, 0},
    {"lastrec", tkLastrec, 5, 0},     {"dbselectarea", tkDbselectarea, 9, 0}, {"_field", tkField, 5, 0},
    {"rtrim", tkRtrim, 4, 0},
};

}  // namespace

const char* TokenName(int token) {
  const int index = token + 2;
  if (index < 0 || index >= kTokenNameCount) return "SSLexTokenNotFound";
  return NameTable()[index];
}

int ClassifyWord(const char* word, int length) {
  for (const ExactCaseWord& entry : kExactCase)
    if (static_cast<int>(strlen(entry.word)) == length && memcmp(entry.word, word, length) == 0) return entry.token;
  // Longer than every keyword: an identifier.
  char lower[32];
  if (length >= static_cast<int>(sizeof(lower))) return tkIdentName;
  for (int i = 0; i < length; ++i) {
    const char c = word[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  lower[length] = 0;
  for (const Word& entry : kWholeWords)
    if (strcmp(entry.word, lower) == 0) return entry.token;
  // A whole word above wins over a prefix ("delete" before "deleted").
  for (const PrefixWord& entry : kPrefixWords) {
    const int full = static_cast<int>(strlen(entry.full));
    const int longest = entry.longest ? entry.longest : full;
    if (length >= entry.shortest && length <= longest && strncmp(entry.full, lower, length) == 0)
      return entry.token;
  }
  return tkIdentName;
}

}  // namespace norelparse
