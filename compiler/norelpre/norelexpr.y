/* The expression checker's grammar: a Norel statement line that holds one
 * parenthesised expression, or a comma-separated list of expressions some of
 * which may be empty. The checker only needs to know whether a text parses
 * and where it stops; the parser builds nothing. Generated at build time
 * with bison (LALR(1)).
 *
 * The grammar is written so that it accepts the same texts as the
 * expression language it checks. Its conflicts are between groupings of
 * prefix and postfix operators on one operand (@, ++, --, indexes, macros)
 * and are resolved by shifting, which takes the same texts either way;
 * the one exception is a macro part followed by ++ or --, read as the
 * prefix of the next operand rather than the postfix of the macro. */
%require "3.8"
%language "c++"
%skeleton "lalr1.cc"
%define api.namespace {precomp::norelexpr_gen}
%define api.parser.class {ExprParser}
%define api.value.type {int}
%parse-param {SSYacc& rt}
%lex-param {SSYacc& rt}
%expect 34

%code requires {
#include "compiler/norelpre/ssruntime.h"
}

%code {
#include "compiler/norelpre/exprtokens.h"

namespace precomp::norelexpr_gen {
static int yylex(ExprParser::value_type* value, SSYacc& rt) {
  *value = 0;
  return rt.ShiftToken();
}
}  // namespace precomp::norelexpr_gen
}

%token T_NL 3 "line end"
%token T_LPAREN 4 "("
%token T_RPAREN 5 ")"
%token T_COMMA 6 ","
%token T_LBRACKET 7 "["
%token T_RBRACKET 8 "]"
%token T_LBRACE 9 "{"
%token T_RBRACE 10 "}"
%token T_PIPE 11 "|"
%token T_AT 12 "@"
%token T_ASSIGN 13 ":="
%token T_PLUSEQ 14 "+="
%token T_MINUSEQ 15 "-="
%token T_STAREQ 16 "*="
%token T_SLASHEQ 17 "/="
%token T_OR 18 ".or."
%token T_AND 19 ".and."
%token T_NOT 20 ".not."
%token T_BANG 21 "!"
%token T_TRUE 22 ".t."
%token T_FALSE 23 ".f."
%token T_EQ 24 "="
%token T_EQEQ 25 "=="
%token T_NE 26 "#"
%token T_LT 27 "<"
%token T_LE 28 "<="
%token T_GT 29 ">"
%token T_GE 30 ">="
%token T_INSTR 31 "$"
%token T_PLUS 32 "+"
%token T_MINUS 33 "-"
%token T_STAR 34 "*"
%token T_SLASH 35 "/"
%token T_PERCENT 36 "%"
%token T_POWER 37 "**"
%token T_ICR 38 "++"
%token T_DCR 39 "--"
%token T_NUMBER 40
%token T_FRACT 41
%token T_STRING 42
%token T_NULLSTR 43
%token T_IDENT 44
%token T_MACRONAME 45
%token T_MACRONAMEPOINT 46
%token T_MACRONAMEPOINTIDENT 47
%token T_MACROFUNCT 48 "&("
%token T_OBJPART 49
%token T_SUPER 50
%token T_MEMVAR 51
%token T_ALIASOP 52 "->"
%token T_ALIASEND 53
%token T_FIELDALIASOP 54
%token T_FIELD 55
%token K_TRIM 56
%token K_RTRIM 57
%token K_LTRIM 58
%token K_LOWER 59
%token K_UPPER 60
%token K_LEN 61
%token K_ROUND 62
%token K_STRZERO 63
%token K_DBSELECTAREA 64
%token K_IF 65
%token K_IIF 66
%token K_BREAK 67
%token K_NIL 68
%token K_RESERVED 69
%token T_UNKNOWN 70

%start exprLine

%%

exprLine: "(" list ")" "line end" ;

list: item | list "," item ;
item: %empty | expression ;
multiList: item "," item | multiList "," item ;

expression: logical | targets logical ;
targets: target | targets target ;
target: operand assignOp ;
assignOp: ":=" | "+=" | "-=" | "*=" | "/=" ;

logical: relation | logical ".or." relation | logical ".and." relation ;
relation: chunk | relation relOp chunk | relation addOp product ;
chunk: product | addOp product | notOp chunk ;
relOp: "=" | "==" | "#" | "<" | "<=" | ">" | ">=" | "$" ;
notOp: ".not." | "!" ;
addOp: "+" | "-" ;
mulOp: "*" | "/" | "%" | "**" ;
product: operand | product mulOp operand | product mulOp addOp operand ;

operand: reference
       | T_NUMBER T_FRACT | T_FRACT | T_NUMBER | T_STRING | T_NULLSTR
       | operand "[" list "]"
       | "@" operand
       | ".t." | ".f." | K_NIL
       | "(" ")" | "(" multiList ")" | parenExpr
       | incDec
       | codeBlock ;
parenExpr: "(" expression ")" ;

reference: name
         | reference "[" list "]"
         | call
         | reference T_OBJPART
         | reference T_OBJPART "(" list ")"
         | T_SUPER T_OBJPART "(" list ")"
         | aliasRef | memvarRef | arrayLiteral | macro | macroJoin ;
name: T_IDENT | T_IDENT macro | T_MACRONAMEPOINTIDENT ;
call: name "(" list ")"
    | K_TRIM "(" expression ")" | K_RTRIM "(" expression ")" | K_LTRIM "(" expression ")"
    | K_LOWER "(" expression ")" | K_UPPER "(" expression ")" | K_UPPER "(" ")"
    | K_LEN "(" expression ")" | K_ROUND "(" expression "," expression ")"
    | K_STRZERO "(" expression ")" | K_STRZERO "(" expression "," expression ")"
    | K_STRZERO "(" expression "," expression "," expression ")"
    | K_DBSELECTAREA "(" expression ")"
    | K_IF ifArgs | K_IIF ifArgs | K_BREAK "(" expression ")" ;
ifArgs: "(" expression "," optional "," optional ")" ;
optional: %empty | expression ;
memvarRef: T_MEMVAR name | T_MEMVAR macro | T_MEMVAR parenExpr ;
aliasRef: aliasName "->" name | aliasName "->" macro | aliasName "->" "(" list ")" | aliasName T_ALIASEND
        | fieldPrefix aliasRef | fieldPrefix name | T_FIELD T_ALIASEND | fieldPrefix macro | fieldPrefix parenExpr ;
fieldPrefix: T_FIELD "->" | T_FIELDALIASOP ;
aliasName: name | macro | parenExpr ;
arrayLiteral: "{" list "}" ;
codeBlock: "{" "|" params "|" list "}" ;
params: param | params "," param ;
param: %empty | name ;
macro: T_MACRONAME | macroPart ;
macroPart: "&(" expression ")" | T_MACRONAMEPOINT ;
macroJoin: operand macro | macroPart operand ;
incDec: "++" operand | operand "++" | "--" operand | operand "--" ;

%%

namespace precomp::norelexpr_gen {
void ExprParser::error(const std::string&) { rt.SyntaxError(0); }
}  // namespace precomp::norelexpr_gen

namespace {
bool Parse(SSYacc& runtime) {
  precomp::norelexpr_gen::ExprParser parser(runtime);
  return parser.parse() == 0;
}
}  // namespace

namespace precomp {
extern const SSYaccTableImage s_norelyaccTable;
const SSYaccTableImage s_norelyaccTable = {Parse};
}  // namespace precomp

// The lexer (exprtokens.h) and this grammar agree on every token number.
namespace {
using Tok = precomp::norelexpr_gen::ExprParser::token;
static_assert(Tok::T_NL == precomp::etLineEnd);
static_assert(Tok::T_LPAREN == precomp::etLParen);
static_assert(Tok::T_RPAREN == precomp::etRParen);
static_assert(Tok::T_COMMA == precomp::etComma);
static_assert(Tok::T_LBRACKET == precomp::etLBracket);
static_assert(Tok::T_RBRACKET == precomp::etRBracket);
static_assert(Tok::T_LBRACE == precomp::etLBrace);
static_assert(Tok::T_RBRACE == precomp::etRBrace);
static_assert(Tok::T_PIPE == precomp::etPipe);
static_assert(Tok::T_AT == precomp::etAt);
static_assert(Tok::T_ASSIGN == precomp::etAssign);
static_assert(Tok::T_PLUSEQ == precomp::etPlusEq);
static_assert(Tok::T_MINUSEQ == precomp::etMinusEq);
static_assert(Tok::T_STAREQ == precomp::etStarEq);
static_assert(Tok::T_SLASHEQ == precomp::etSlashEq);
static_assert(Tok::T_OR == precomp::etOr);
static_assert(Tok::T_AND == precomp::etAnd);
static_assert(Tok::T_NOT == precomp::etNot);
static_assert(Tok::T_BANG == precomp::etBang);
static_assert(Tok::T_TRUE == precomp::etTrue);
static_assert(Tok::T_FALSE == precomp::etFalse);
static_assert(Tok::T_EQ == precomp::etEqual);
static_assert(Tok::T_EQEQ == precomp::etEqEq);
static_assert(Tok::T_NE == precomp::etNotEqual);
static_assert(Tok::T_LT == precomp::etLess);
static_assert(Tok::T_LE == precomp::etLessEq);
static_assert(Tok::T_GT == precomp::etGreater);
static_assert(Tok::T_GE == precomp::etGreaterEq);
static_assert(Tok::T_INSTR == precomp::etInStr);
static_assert(Tok::T_PLUS == precomp::etPlus);
static_assert(Tok::T_MINUS == precomp::etMinus);
static_assert(Tok::T_STAR == precomp::etStar);
static_assert(Tok::T_SLASH == precomp::etSlash);
static_assert(Tok::T_PERCENT == precomp::etPercent);
static_assert(Tok::T_POWER == precomp::etPower);
static_assert(Tok::T_ICR == precomp::etIncr);
static_assert(Tok::T_DCR == precomp::etDecr);
static_assert(Tok::T_NUMBER == precomp::etNumber);
static_assert(Tok::T_FRACT == precomp::etFract);
static_assert(Tok::T_STRING == precomp::etString);
static_assert(Tok::T_NULLSTR == precomp::etNullStr);
static_assert(Tok::T_IDENT == precomp::etIdentName);
static_assert(Tok::T_MACRONAME == precomp::etMacroName);
static_assert(Tok::T_MACRONAMEPOINT == precomp::etMacroNamePoint);
static_assert(Tok::T_MACRONAMEPOINTIDENT == precomp::etMacroNamePointIdent);
static_assert(Tok::T_MACROFUNCT == precomp::etMacroFunct);
static_assert(Tok::T_OBJPART == precomp::etObjPart);
static_assert(Tok::T_SUPER == precomp::etSuper);
static_assert(Tok::T_MEMVAR == precomp::etMemvar);
static_assert(Tok::T_ALIASOP == precomp::etAliasOp);
static_assert(Tok::T_ALIASEND == precomp::etAliasEnd);
static_assert(Tok::T_FIELDALIASOP == precomp::etFieldAliasOp);
static_assert(Tok::T_FIELD == precomp::etField);
static_assert(Tok::K_TRIM == precomp::etTrim);
static_assert(Tok::K_RTRIM == precomp::etRTrim);
static_assert(Tok::K_LTRIM == precomp::etLTrim);
static_assert(Tok::K_LOWER == precomp::etLower);
static_assert(Tok::K_UPPER == precomp::etUpper);
static_assert(Tok::K_LEN == precomp::etLen);
static_assert(Tok::K_ROUND == precomp::etRound);
static_assert(Tok::K_STRZERO == precomp::etStrZero);
static_assert(Tok::K_DBSELECTAREA == precomp::etDbSelectArea);
static_assert(Tok::K_IF == precomp::etIf);
static_assert(Tok::K_IIF == precomp::etIif);
static_assert(Tok::K_BREAK == precomp::etBreak);
static_assert(Tok::K_NIL == precomp::etNil);
static_assert(Tok::K_RESERVED == precomp::etReserved);
static_assert(Tok::T_UNKNOWN == precomp::etUnknown);
}  // namespace
