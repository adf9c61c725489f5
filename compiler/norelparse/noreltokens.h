// The Norel token set: token numbers, the token-name table and the spelling
// of words. The lexer (norel.l) returns these numbers and the grammar
// (norel.y) declares the same ones; the grammar checks the two agree.
#pragma once

namespace norelparse {

enum NorelToken : int {
  tkError = -2,
  tkEof = -1,
  tkNullStr = 56, tkEol, tkAliasOp, tkInStr, tkGT, tkGE, tkLT, tkLE, tkEQ, tkEQEQ, tkSHL, tkSHR, tkComma,
  tkNE, tkPlus, tkICR, tkDCR, tkMinus, tkSlash, tkStar, tkPercent, tkPow, tkOr, tkAnd, tkNot, tkTrue,
  tkFalse, tkBang, tkLParen, tkRParen, tkLBracket, tkRBracket, tkLBrace, tkRBrace, tkAssign, tkPlusEq,
  tkMinusEq, tkStarEq, tkSlashEq, tkDot, tkPipe, tkAt, tkCodeBlockOpen,
  tkJsonBegin = 99, tkJsonAttr, tkGetMethods, tkGetData, tkObjPart, tkNumber, tkFract, tkIdentName,
  tkParam, tkMacroName, tkMacroNamePoint, tkMacroNamePointFunc, tkMacroNamePointIdent, tkMacroFunct,
  tkMemvar,
  tkAnnounce = 114, tkBegin, tkSequence, tkBreak, tkRecover, tkDeclare, tkDo, tkWith, tkCase, tkEndcase,
  tkEndtry, tkOtherwise, tkWhile, tkExit, tkLoop, tkEnd, tkEnddo, tkProcedure, tkFieldAliasOp, tkField,
  tkAliasend, tkLocal, tkPrivate, tkPublic, tkReturn, tkExtern, tkIn, tkFor, tkTo, tkNext, tkStep,
  tkMain, tkFunction, tkParameters, tkStatic, tkIf, tkIif, tkElse, tkElseif, tkEndif, tkVal, tkInit,
  tkNil,
  tkMonth = 157, tkCmonth, tkFcount, tkLastrec, tkTrim, tkRtrim, tkLtrim, tkTransform, tkFieldname,
  tkPcount, tkSeconds, tkDeleted, tkSelect, tkFlock, tkRlock, tkReccount, tkRecno, tkDevpos, tkSetpos,
  tkUpper, tkLower, tkLen, tkFound, tkSpace, tkReplicate, tkValtype, tkEmpty, tkInkey, tkRound,
  tkSubstr, tkStrzero, tkTranslate, tkDbselectarea,
  tkTry = 190, tkThrow, tkCatch, tkAs, tkFinally, tkNamespace, tkUsing, tkOptional, tkParameter,
  tkLine = 213, tkObjNewClass, tkObjClassData, tkObjClassMethod, tkObjEndClass, tkObjNewInterface,
  tkObjEndInterface, tkSuper, tkStkVarDef, tkHidden, tkProtected, tkReadonly, tkJsonObject,
  tkPrepare = 226, tkDECLARE, tkCursor, tkInsensitive, tkScroll, tkWITH, tkHold, tkOpen, tkForRead,
  tkOnly, tkForUpdate, tkForUpdateOf, tkCursorName, tkOuter, tkPut, tkDelete, tkClose, tkFree,
  tkStmtName, tkFetch, tkFind, tkForeachAbl, tkDbName, tkPrior, tkPrevious, tkFirst, tkCurrent, tkLast,
  tkAbsolute, tkRelative, tkInto, tkForeach, tkEndForeach, tkExitForeach, tkContinueForeach, tkExecute,
  tkFrom, tkDistinct, tkUnique, tkFirstRows, tkAppend, tkOrdered, tkOn, tkBetween, tkAllFields, tkColon,
  tkRightOuterJoin, tkLeftOuterJoin, tkFullOuterJoin, tkRightJoin, tkLeftJoin, tkFullJoin, tkInnerJoin,
  tkCrossJoin, tkWhere, tkSqlAnd, tkSqlNot, tkGroupBy, tkOrderBy, tkHaving, tkDesc, tkAsc, tkTemp, tkLock,
  tkMode, tkNo, tkLog, tkCurrentOf, tkBeginWork, tkCommitWork, tkRollbackWork, tkNoError, tkDefault,
  tkClass, tkMethod, tkString,
};
static_assert(tkCodeBlockOpen == 98 && tkMemvar == 113 && tkNil == 156 && tkDbselectarea == 189);
static_assert(tkParameter == 198 && tkJsonObject == 225 && tkColon == 271 && tkString == 301);

// Entries of the token-name table: token number + 2, so entry 0 is %error.
constexpr int kTokenNameCount = 304;

// The name of a token number; "SSLexTokenNotFound" for a number without one.
const char* TokenName(int token);

// The token of a word (letters, digits and "_", starting with a letter or
// "_"): a keyword in one of its accepted spellings, or an identifier.
int ClassifyWord(const char* word, int length);

}  // namespace norelparse
