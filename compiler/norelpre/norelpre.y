/* The directive grammar of the preprocessor. Every production carries its
 * fixed number: the action hands the right-side elements to the runtime,
 * which calls the engine's reduction for that number (norelprered.cpp).
 * Generated at build time with bison (LALR(1)).
 *
 * Productions 45 and 140 are listed for their numbers only: the tables the
 * engine was designed with never reduce them (a keyword between blanks
 * reduces by 47 and leaves the trailing blank to the next symbol; a COLUMN
 * line of an SQL block must start with a blank, 141), so they are left out
 * of the automaton. */
%require "3.8"
%language "c++"
%skeleton "lalr1.cc"
%define api.namespace {precomp::norelpre_gen}
%define api.parser.class {NorelPreParser}
%define api.value.type {SSYaccStackElement*}
%parse-param {SSYacc& rt}
%lex-param {SSYacc& rt}
%expect 128

%code requires {
#include "compiler/norelpre/ssruntime.h"
}

%code {
#include "compiler/norelpre/norelpretokens.h"

namespace precomp::norelpre_gen {
static int yylex(NorelPreParser::value_type* value, SSYacc& rt) { return rt.Shift(value); }
}  // namespace precomp::norelpre_gen
}

%token T_NULLSTR 59
%token T_EOL 61 "line end"
%token T_ARROW 62 "->"
%token T_DOLLAR 63 "$"
%token T_GT 64 ">"
%token T_GE 65 ">="
%token T_LT 66 "<"
%token T_LE 67 "<="
%token T_EQ 68 "="
%token T_EQEQ 69 "=="
%token T_AMP 70 "&"
%token T_COMMA 71 ","
%token T_HASH 72 "#"
%token T_PLUS 73 "+"
%token T_ICR 74
%token T_DCR 75
%token T_MINUS 76 "-"
%token T_SLASH 77 "/"
%token T_STAR 78 "*"
%token T_PERCENT 80 "%"
%token T_CARET 81 "^"
%token T_OR 82 ".or."
%token T_AND 83 ".and."
%token T_NOT 84 ".not."
%token T_TRUE 85 ".t."
%token T_FALSE 86 ".f."
%token T_DOT 87 "."
%token T_ELLIPSIS 88 "..."
%token T_BANG 89 "!"
%token T_LPAREN 90 "("
%token T_RPAREN 91 ")"
%token T_LBRACKET 92 "["
%token T_RBRACKET 93 "]"
%token T_LBRACE 94 "{"
%token T_RBRACE 95 "}"
%token T_ASSIGN 97 ":="
%token T_PLUSEQ 98 "+="
%token T_MINUSEQ 99 "-="
%token T_STAREQ 100 "*="
%token T_SLASHEQ 101 "/="
%token T_RULEARROW 102 "=>"
%token T_COLON 103 ":"
%token T_PIPE 104 "|"
%token T_AT 105 "@"
%token T_QUESTION 106 "?"
%token T_SPC 107
%token T_IGNORECOMMENT 109
%token T_IGNOREEOL 110
%token T_SEMICOLON 112 ";"
%token T_IDENTNAME 113
%token T_FILENAME 114
%token T_NUMBER 115
%token T_COMMAND 116
%token T_XCOMMAND 117
%token T_TRANSLATE 118
%token T_XTRANSLATE 119
%token T_INCLUDE 120
%token T_DEFINE 121
%token T_ERROR_DIR 122
%token T_IFDEF 123
%token T_IFNDEF 124
%token T_ELSE_DIR 125
%token T_ENDIF_DIR 126
%token T_STDOUT 127
%token T_UNDEF 128
%token K_ANNOUNCE 129
%token K_BEGIN 130
%token K_BEGINSQL 131
%token K_ENDSQL 132
%token K_ALIAS 133
%token K_SEQUENCE 134
%token K_BREAK 135
%token K_RECOVER 136
%token K_USING 137
%token K_TRY 138
%token K_THROW 139
%token K_CATCH 140
%token K_ENDTRY 141
%token K_DECLARE 142
%token K_DO 143
%token K_WITH 144
%token K_CASE 145
%token K_ENDCASE 146
%token K_OTHERWISE 147
%token K_WHILE 148
%token K_EXIT 149
%token K_LOOP 150
%token K_END 151
%token K_ENDDO 152
%token K_PROCEDURE 153
%token K_FIELDALIASOP 154
%token K_FIELD 155
%token K_ALIASEND 156
%token K_LOCAL 157
%token K_PRIVATE 158
%token K_PUBLIC 159
%token K_RETURN 160
%token K_EXTERN 161
%token K_IN 162
%token K_FOR 163
%token K_TO 164
%token K_NEXT 165
%token K_STEP 166
%token K_FUNCTION 167
%token K_IF 168
%token K_IIF 169
%token K_ELSE 170
%token K_ELSEIF 171
%token K_ENDIF 172
%token K_NIL 173
%token K_STATIC 174
%token K_MAIN_FUNC 175
%token T_SQLEXP 176
%token T_SQLXFILIAL 177
%token T_SQLORDER 178
%token T_SQLTABLE 179
%token T_SQLTEMPTABLE 180
%token T_SQLNOTDEL 181
%token T_SQLNOPARSER 182
%token K__OBJNEWCLASS 183
%token K__OBJCLASSDATA 184
%token K__OBJCLASSMETHOD 185
%token K__OBJENDCLASS 186
%token T_MEMVAR 187
%token K_COLUMN 188
%token K_AS 189
%token K_NUMERIC 190
%token K_DATE 191
%token K_LOGICAL 192
%token T_FUNCNAME 193
%token T_SQSTRING 194
%token T_ESPCH 198
%token T_STRING 199

%start lineList

%%

lineList:
  lineList line { $$ = rt.Reduce(1, {$1, $2}); }
| line { $$ = rt.Reduce(2, {$1}); }
  ;
line:
  "line end" { $$ = rt.Reduce(3, {$1}); }
| directive "line end" { $$ = rt.Reduce(4, {$1, $2}); }
| tokenList "line end" { $$ = rt.Reduce(5, {$1, $2}); }
  ;
directive:
  T_INCLUDE includeName { $$ = rt.Reduce(6, {$1, $2}); }
| T_COMMAND matchPattern "=>" resultPattern { $$ = rt.Reduce(7, {$1, $2, $3, $4}); }
| T_XCOMMAND matchPattern "=>" resultPattern { $$ = rt.Reduce(8, {$1, $2, $3, $4}); }
| T_TRANSLATE matchPattern "=>" resultPattern { $$ = rt.Reduce(9, {$1, $2, $3, $4}); }
| T_XTRANSLATE matchPattern "=>" resultPattern { $$ = rt.Reduce(10, {$1, $2, $3, $4}); }
| T_DEFINE spacedName tokenList { $$ = rt.Reduce(11, {$1, $2, $3}); }
| T_DEFINE spacedName { $$ = rt.Reduce(12, {$1, $2}); }
| T_DEFINE T_FUNCNAME paramList ")" tokenList { $$ = rt.Reduce(13, {$1, $2, $3, $4, $5}); }
| T_DEFINE T_FUNCNAME paramList ")" { $$ = rt.Reduce(14, {$1, $2, $3, $4}); }
  ;
paramList:
  param { $$ = rt.Reduce(15, {$1}); }
| paramList "," param { $$ = rt.Reduce(16, {$1, $2, $3}); }
  ;
param:
  spacedName { $$ = rt.Reduce(17, {$1}); }
| T_IGNOREEOL { $$ = rt.Reduce(18, {$1}); }
  ;
directive:
  T_UNDEF tokenList { $$ = rt.Reduce(19, {$1, $2}); }
| T_ERROR_DIR tokenList { $$ = rt.Reduce(20, {$1, $2}); }
| T_ERROR_DIR { $$ = rt.Reduce(21, {$1}); }
| T_IFDEF spacedName { $$ = rt.Reduce(22, {$1, $2}); }
| T_IFNDEF spacedName { $$ = rt.Reduce(23, {$1, $2}); }
| T_ELSE_DIR { $$ = rt.Reduce(24, {$1}); }
| T_ENDIF_DIR { $$ = rt.Reduce(25, {$1}); }
| T_STDOUT tokenList { $$ = rt.Reduce(26, {$1, $2}); }
| T_STDOUT { $$ = rt.Reduce(27, {$1}); }
  ;
matchPattern:
  matchItem { $$ = rt.Reduce(28, {$1}); }
| matchPattern matchItem { $$ = rt.Reduce(29, {$1, $2}); }
  ;
matchItem:
  matchMarker { $$ = rt.Reduce(30, {$1}); }
| token { $$ = rt.Reduce(31, {$1}); }
  ;
resultPattern:
  resultList { $$ = rt.Reduce(32, {$1}); }
| resultList directive { $$ = rt.Reduce(33, {$1, $2}); }
| %empty { $$ = rt.Reduce(34, {}); }
  ;
resultList:
  resultItem { $$ = rt.Reduce(35, {$1}); }
| resultList resultItem { $$ = rt.Reduce(36, {$1, $2}); }
  ;
resultItem:
  resultMarker { $$ = rt.Reduce(37, {$1}); }
| token { $$ = rt.Reduce(38, {$1}); }
  ;
tokenList:
  token { $$ = rt.Reduce(39, {$1}); }
| tokenList token { $$ = rt.Reduce(40, {$1, $2}); }
  ;
spacedName:
  T_SPC T_IDENTNAME T_SPC { $$ = rt.Reduce(41, {$1, $2, $3}); }
| T_IDENTNAME T_SPC { $$ = rt.Reduce(42, {$1, $2}); }
| T_SPC T_IDENTNAME { $$ = rt.Reduce(43, {$1, $2}); }
| T_IDENTNAME { $$ = rt.Reduce(44, {$1}); }
  /* 45: spacedName -> T_SPC keyword T_SPC  (never reduced) */
| keyword T_SPC { $$ = rt.Reduce(46, {$1, $2}); }
| T_SPC keyword { $$ = rt.Reduce(47, {$1, $2}); }
| keyword { $$ = rt.Reduce(48, {$1}); }
  ;
includeName:
  T_SPC stringLit T_SPC { $$ = rt.Reduce(49, {$1, $2, $3}); }
| stringLit T_SPC { $$ = rt.Reduce(50, {$1, $2}); }
| T_SPC stringLit { $$ = rt.Reduce(51, {$1, $2}); }
| stringLit { $$ = rt.Reduce(52, {$1}); }
  ;
stringLit:
  T_STRING { $$ = rt.Reduce(53, {$1}); }
| T_SQSTRING { $$ = rt.Reduce(54, {$1}); }
  ;
matchMarker:
  "<" spacedName "," "..." ">" { $$ = rt.Reduce(55, {$1, $2, $3, $4, $5}); }
| "<" spacedName ":" wordList ">" { $$ = rt.Reduce(56, {$1, $2, $3, $4, $5}); }
| "<" spacedName ":" wordList T_SPC ">" { $$ = rt.Reduce(57, {$1, $2, $3, $4, $5, $6}); }
| "<" "*" spacedName "*" ">" { $$ = rt.Reduce(58, {$1, $2, $3, $4, $5}); }
| "<" spacedName ">" { $$ = rt.Reduce(59, {$1, $2, $3}); }
| "<" "(" spacedName ")" ">" { $$ = rt.Reduce(60, {$1, $2, $3, $4, $5}); }
  ;
resultMarker:
  "<" "{" spacedName "}" ">" { $$ = rt.Reduce(61, {$1, $2, $3, $4, $5}); }
| "#" "<" spacedName ">" { $$ = rt.Reduce(62, {$1, $2, $3, $4}); }
| "<" includeName ">" { $$ = rt.Reduce(63, {$1, $2, $3}); }
| "<" "." spacedName "." ">" { $$ = rt.Reduce(64, {$1, $2, $3, $4, $5}); }
| "<" spacedName ">" { $$ = rt.Reduce(65, {$1, $2, $3}); }
| "<" "(" spacedName ")" ">" { $$ = rt.Reduce(66, {$1, $2, $3, $4, $5}); }
  ;
wordList:
  word { $$ = rt.Reduce(67, {$1}); }
| wordList word { $$ = rt.Reduce(68, {$1, $2}); }
| wordList "," word { $$ = rt.Reduce(69, {$1, $2, $3}); }
  ;
word:
  spacedName { $$ = rt.Reduce(70, {$1}); }
| "&" { $$ = rt.Reduce(71, {$1}); }
| T_IGNOREEOL { $$ = rt.Reduce(72, {$1}); }
  ;
token:
  T_NULLSTR { $$ = rt.Reduce(73, {$1}); }
| "->" { $$ = rt.Reduce(74, {$1}); }
| "$" { $$ = rt.Reduce(75, {$1}); }
| ">" { $$ = rt.Reduce(76, {$1}); }
| ">=" { $$ = rt.Reduce(77, {$1}); }
| "<" { $$ = rt.Reduce(78, {$1}); }
| "<=" { $$ = rt.Reduce(79, {$1}); }
| "." { $$ = rt.Reduce(80, {$1}); }
| "==" { $$ = rt.Reduce(81, {$1}); }
| "&" { $$ = rt.Reduce(82, {$1}); }
| "," { $$ = rt.Reduce(83, {$1}); }
| "#" { $$ = rt.Reduce(84, {$1}); }
| "+" { $$ = rt.Reduce(85, {$1}); }
| T_ICR { $$ = rt.Reduce(86, {$1}); }
| T_DCR { $$ = rt.Reduce(87, {$1}); }
| "-" { $$ = rt.Reduce(88, {$1}); }
| "/" { $$ = rt.Reduce(89, {$1}); }
| "*" { $$ = rt.Reduce(90, {$1}); }
| "%" { $$ = rt.Reduce(91, {$1}); }
| "^" { $$ = rt.Reduce(92, {$1}); }
| ".or." { $$ = rt.Reduce(93, {$1}); }
| ".and." { $$ = rt.Reduce(94, {$1}); }
| ".not." { $$ = rt.Reduce(95, {$1}); }
| ".t." { $$ = rt.Reduce(96, {$1}); }
| ".f." { $$ = rt.Reduce(97, {$1}); }
| "!" { $$ = rt.Reduce(98, {$1}); }
| "(" { $$ = rt.Reduce(99, {$1}); }
| ")" { $$ = rt.Reduce(100, {$1}); }
| "[" { $$ = rt.Reduce(101, {$1}); }
| "]" { $$ = rt.Reduce(102, {$1}); }
| "{" { $$ = rt.Reduce(103, {$1}); }
| "}" { $$ = rt.Reduce(104, {$1}); }
| "=" { $$ = rt.Reduce(105, {$1}); }
| "+=" { $$ = rt.Reduce(106, {$1}); }
| "-=" { $$ = rt.Reduce(107, {$1}); }
| "*=" { $$ = rt.Reduce(108, {$1}); }
| "/=" { $$ = rt.Reduce(109, {$1}); }
| ":=" { $$ = rt.Reduce(110, {$1}); }
| ":" { $$ = rt.Reduce(111, {$1}); }
| "|" { $$ = rt.Reduce(112, {$1}); }
| "@" { $$ = rt.Reduce(113, {$1}); }
| ";" { $$ = rt.Reduce(114, {$1}); }
| T_NUMBER { $$ = rt.Reduce(115, {$1}); }
| T_IDENTNAME { $$ = rt.Reduce(116, {$1}); }
| T_STRING { $$ = rt.Reduce(117, {$1}); }
| "?" { $$ = rt.Reduce(118, {$1}); }
| T_ESPCH { $$ = rt.Reduce(119, {$1}); }
| T_SPC { $$ = rt.Reduce(120, {$1}); }
| T_IGNOREEOL { $$ = rt.Reduce(121, {$1}); }
| T_IGNORECOMMENT { $$ = rt.Reduce(122, {$1}); }
| T_SQSTRING { $$ = rt.Reduce(123, {$1}); }
| T_FILENAME { $$ = rt.Reduce(124, {$1}); }
| keyword { $$ = rt.Reduce(125, {$1}); }
| T_MEMVAR { $$ = rt.Reduce(126, {$1}); }
| T_SQLEXP { $$ = rt.Reduce(127, {$1}); }
| T_SQLXFILIAL { $$ = rt.Reduce(128, {$1}); }
| T_SQLTABLE { $$ = rt.Reduce(129, {$1}); }
| T_SQLTEMPTABLE { $$ = rt.Reduce(130, {$1}); }
| T_SQLNOTDEL { $$ = rt.Reduce(131, {$1}); }
| T_SQLORDER { $$ = rt.Reduce(132, {$1}); }
| T_SQLNOPARSER { $$ = rt.Reduce(133, {$1}); }
| K_BEGINSQL T_SPC K_ALIAS T_SPC sqlAlias optSpc "line end" sqlLines optSpc K_ENDSQL optSpc "line end" { $$ = rt.Reduce(134, {$1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12}); }
  ;
sqlAlias:
  T_IDENTNAME { $$ = rt.Reduce(135, {$1}); }
| stringLit { $$ = rt.Reduce(136, {$1}); }
  ;
sqlLines:
  sqlLines sqlLine { $$ = rt.Reduce(137, {$1, $2}); }
| sqlLine { $$ = rt.Reduce(138, {$1}); }
  ;
sqlLine:
  line { $$ = rt.Reduce(139, {$1}); }
  /* 140: sqlLine -> K_COLUMN T_SPC columnList optSpc "line end"  (never reduced) */
| T_SPC K_COLUMN T_SPC columnList optSpc "line end" { $$ = rt.Reduce(141, {$1, $2, $3, $4, $5, $6}); }
  ;
columnList:
  columnDef { $$ = rt.Reduce(142, {$1}); }
| columnList optSpc "," optSpc columnDef { $$ = rt.Reduce(143, {$1, $2, $3, $4, $5}); }
  ;
columnDef:
  T_IDENTNAME T_SPC K_AS T_SPC K_NUMERIC optSpc "(" optSpc size optSpc "," optSpc size optSpc ")" optSpc { $$ = rt.Reduce(144, {$1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16}); }
| T_IDENTNAME T_SPC K_AS T_SPC K_DATE optSpc { $$ = rt.Reduce(145, {$1, $2, $3, $4, $5, $6}); }
| T_IDENTNAME T_SPC K_AS T_SPC K_LOGICAL optSpc { $$ = rt.Reduce(146, {$1, $2, $3, $4, $5, $6}); }
  ;
size:
  T_NUMBER { $$ = rt.Reduce(147, {$1}); }
| T_IDENTNAME { $$ = rt.Reduce(148, {$1}); }
  ;
optSpc:
  T_SPC { $$ = rt.Reduce(149, {$1}); }
| %empty { $$ = rt.Reduce(150, {}); }
  ;
keyword:
  K_ANNOUNCE { $$ = rt.Reduce(151, {$1}); }
| K_TRY { $$ = rt.Reduce(152, {$1}); }
| K_ENDTRY { $$ = rt.Reduce(153, {$1}); }
| K_CATCH { $$ = rt.Reduce(154, {$1}); }
| K_THROW { $$ = rt.Reduce(155, {$1}); }
| K_BEGIN { $$ = rt.Reduce(156, {$1}); }
| K_SEQUENCE { $$ = rt.Reduce(157, {$1}); }
| K_BREAK { $$ = rt.Reduce(158, {$1}); }
| K_RECOVER { $$ = rt.Reduce(159, {$1}); }
| K_USING { $$ = rt.Reduce(160, {$1}); }
| K_DECLARE { $$ = rt.Reduce(161, {$1}); }
| K_DO { $$ = rt.Reduce(162, {$1}); }
| K_WITH { $$ = rt.Reduce(163, {$1}); }
| K_CASE { $$ = rt.Reduce(164, {$1}); }
| K_ENDCASE { $$ = rt.Reduce(165, {$1}); }
| K_OTHERWISE { $$ = rt.Reduce(166, {$1}); }
| K_WHILE { $$ = rt.Reduce(167, {$1}); }
| K_EXIT { $$ = rt.Reduce(168, {$1}); }
| K_LOOP { $$ = rt.Reduce(169, {$1}); }
| K_END { $$ = rt.Reduce(170, {$1}); }
| K_ENDDO { $$ = rt.Reduce(171, {$1}); }
| K_PROCEDURE { $$ = rt.Reduce(172, {$1}); }
| K_FIELDALIASOP { $$ = rt.Reduce(173, {$1}); }
| K_FIELD { $$ = rt.Reduce(174, {$1}); }
| K_ALIASEND { $$ = rt.Reduce(175, {$1}); }
| K_LOCAL { $$ = rt.Reduce(176, {$1}); }
| K_PRIVATE { $$ = rt.Reduce(177, {$1}); }
| K_PUBLIC { $$ = rt.Reduce(178, {$1}); }
| K_RETURN { $$ = rt.Reduce(179, {$1}); }
| K_EXTERN { $$ = rt.Reduce(180, {$1}); }
| K_IN { $$ = rt.Reduce(181, {$1}); }
| K_FOR { $$ = rt.Reduce(182, {$1}); }
| K_TO { $$ = rt.Reduce(183, {$1}); }
| K_NEXT { $$ = rt.Reduce(184, {$1}); }
| K_STEP { $$ = rt.Reduce(185, {$1}); }
| K_FUNCTION { $$ = rt.Reduce(186, {$1}); }
| K_IF { $$ = rt.Reduce(187, {$1}); }
| K_IIF { $$ = rt.Reduce(188, {$1}); }
| K_ELSE { $$ = rt.Reduce(189, {$1}); }
| K_ELSEIF { $$ = rt.Reduce(190, {$1}); }
| K_ENDIF { $$ = rt.Reduce(191, {$1}); }
| K_NIL { $$ = rt.Reduce(192, {$1}); }
| K_STATIC { $$ = rt.Reduce(193, {$1}); }
| K_MAIN_FUNC { $$ = rt.Reduce(194, {$1}); }
| K__OBJNEWCLASS { $$ = rt.Reduce(195, {$1}); }
| K__OBJCLASSDATA { $$ = rt.Reduce(196, {$1}); }
| K__OBJCLASSMETHOD { $$ = rt.Reduce(197, {$1}); }
| K__OBJENDCLASS { $$ = rt.Reduce(198, {$1}); }
| K_ALIAS { $$ = rt.Reduce(199, {$1}); }
| K_COLUMN { $$ = rt.Reduce(200, {$1}); }
| K_DATE { $$ = rt.Reduce(201, {$1}); }
| K_NUMERIC { $$ = rt.Reduce(202, {$1}); }
| K_LOGICAL { $$ = rt.Reduce(203, {$1}); }
| K_AS { $$ = rt.Reduce(204, {$1}); }
  ;

%%

namespace precomp::norelpre_gen {
void NorelPreParser::error(const std::string&) { rt.SyntaxError(0); }
}  // namespace precomp::norelpre_gen

namespace {
bool Parse(SSYacc& runtime) {
  precomp::norelpre_gen::NorelPreParser parser(runtime);
  return parser.parse() == 0;
}
}  // namespace

namespace precomp {
extern const SSYaccTableImage s_yaccTable;
const SSYaccTableImage s_yaccTable = {Parse};
}  // namespace precomp


// The lexer (norelpretokens.h) and this grammar agree on every token number.
namespace {
using Tok = precomp::norelpre_gen::NorelPreParser::token;
static_assert(Tok::T_NULLSTR == precomp::tkNullStr);
static_assert(Tok::T_EOL == precomp::tkLineEnd);
static_assert(Tok::T_ARROW == precomp::tkArrow);
static_assert(Tok::T_DOLLAR == precomp::tkDollar);
static_assert(Tok::T_GT == precomp::tkGreater);
static_assert(Tok::T_GE == precomp::tkGreaterEq);
static_assert(Tok::T_LT == precomp::tkLess);
static_assert(Tok::T_LE == precomp::tkLessEq);
static_assert(Tok::T_EQ == precomp::tkEqual);
static_assert(Tok::T_EQEQ == precomp::tkEqEq);
static_assert(Tok::T_AMP == precomp::tkAmp);
static_assert(Tok::T_COMMA == precomp::tkComma);
static_assert(Tok::T_HASH == precomp::tkHash);
static_assert(Tok::T_PLUS == precomp::tkPlus);
static_assert(Tok::T_ICR == precomp::tkIncr);
static_assert(Tok::T_DCR == precomp::tkDecr);
static_assert(Tok::T_MINUS == precomp::tkMinus);
static_assert(Tok::T_SLASH == precomp::tkSlash);
static_assert(Tok::T_STAR == precomp::tkStar);
static_assert(Tok::T_PERCENT == precomp::tkPercent);
static_assert(Tok::T_CARET == precomp::tkCaret);
static_assert(Tok::T_OR == precomp::tkOr);
static_assert(Tok::T_AND == precomp::tkAnd);
static_assert(Tok::T_NOT == precomp::tkNot);
static_assert(Tok::T_TRUE == precomp::tkTrue);
static_assert(Tok::T_FALSE == precomp::tkFalse);
static_assert(Tok::T_DOT == precomp::tkDot);
static_assert(Tok::T_ELLIPSIS == precomp::tkEllipsis);
static_assert(Tok::T_BANG == precomp::tkBang);
static_assert(Tok::T_LPAREN == precomp::tkLParen);
static_assert(Tok::T_RPAREN == precomp::tkRParen);
static_assert(Tok::T_LBRACKET == precomp::tkLBracket);
static_assert(Tok::T_RBRACKET == precomp::tkRBracket);
static_assert(Tok::T_LBRACE == precomp::tkLBrace);
static_assert(Tok::T_RBRACE == precomp::tkRBrace);
static_assert(Tok::T_ASSIGN == precomp::tkAssign);
static_assert(Tok::T_PLUSEQ == precomp::tkPlusEq);
static_assert(Tok::T_MINUSEQ == precomp::tkMinusEq);
static_assert(Tok::T_STAREQ == precomp::tkStarEq);
static_assert(Tok::T_SLASHEQ == precomp::tkSlashEq);
static_assert(Tok::T_RULEARROW == precomp::tkRuleArrow);
static_assert(Tok::T_COLON == precomp::tkColon);
static_assert(Tok::T_PIPE == precomp::tkPipe);
static_assert(Tok::T_AT == precomp::tkAt);
static_assert(Tok::T_QUESTION == precomp::tkQuestion);
static_assert(Tok::T_SPC == precomp::tkSpc);
static_assert(Tok::T_IGNORECOMMENT == precomp::tkIgnoreComment);
static_assert(Tok::T_IGNOREEOL == precomp::tkIgnoreEol);
static_assert(Tok::T_SEMICOLON == precomp::tkSemicolon);
static_assert(Tok::T_IDENTNAME == precomp::tkIdentName);
static_assert(Tok::T_FILENAME == precomp::tkFileName);
static_assert(Tok::T_NUMBER == precomp::tkNumber);
static_assert(Tok::T_COMMAND == precomp::tkCommand);
static_assert(Tok::T_XCOMMAND == precomp::tkXCommand);
static_assert(Tok::T_TRANSLATE == precomp::tkTranslate);
static_assert(Tok::T_XTRANSLATE == precomp::tkXTranslate);
static_assert(Tok::T_INCLUDE == precomp::tkInclude);
static_assert(Tok::T_DEFINE == precomp::tkDefine);
static_assert(Tok::T_ERROR_DIR == precomp::tkErrorDir);
static_assert(Tok::T_IFDEF == precomp::tkIfDef);
static_assert(Tok::T_IFNDEF == precomp::tkIfNDef);
static_assert(Tok::T_ELSE_DIR == precomp::tkElseDir);
static_assert(Tok::T_ENDIF_DIR == precomp::tkEndIfDir);
static_assert(Tok::T_STDOUT == precomp::tkStdout);
static_assert(Tok::T_UNDEF == precomp::tkUndef);
static_assert(Tok::K_ANNOUNCE == precomp::tkAnnounce);
static_assert(Tok::K_BEGIN == precomp::tkBegin);
static_assert(Tok::K_BEGINSQL == precomp::tkBeginSql);
static_assert(Tok::K_ENDSQL == precomp::tkEndSql);
static_assert(Tok::K_ALIAS == precomp::tkAlias);
static_assert(Tok::K_SEQUENCE == precomp::tkSequence);
static_assert(Tok::K_BREAK == precomp::tkBreak);
static_assert(Tok::K_RECOVER == precomp::tkRecover);
static_assert(Tok::K_USING == precomp::tkUsing);
static_assert(Tok::K_TRY == precomp::tkTry);
static_assert(Tok::K_THROW == precomp::tkThrow);
static_assert(Tok::K_CATCH == precomp::tkCatch);
static_assert(Tok::K_ENDTRY == precomp::tkEndTry);
static_assert(Tok::K_DECLARE == precomp::tkDeclare);
static_assert(Tok::K_DO == precomp::tkDo);
static_assert(Tok::K_WITH == precomp::tkWith);
static_assert(Tok::K_CASE == precomp::tkCase);
static_assert(Tok::K_ENDCASE == precomp::tkEndCase);
static_assert(Tok::K_OTHERWISE == precomp::tkOtherwise);
static_assert(Tok::K_WHILE == precomp::tkWhile);
static_assert(Tok::K_EXIT == precomp::tkExit);
static_assert(Tok::K_LOOP == precomp::tkLoop);
static_assert(Tok::K_END == precomp::tkEndKw);
static_assert(Tok::K_ENDDO == precomp::tkEndDo);
static_assert(Tok::K_PROCEDURE == precomp::tkProcedure);
static_assert(Tok::K_FIELDALIASOP == precomp::tkFieldAliasOp);
static_assert(Tok::K_FIELD == precomp::tkField);
static_assert(Tok::K_ALIASEND == precomp::tkAliasEnd);
static_assert(Tok::K_LOCAL == precomp::tkLocal);
static_assert(Tok::K_PRIVATE == precomp::tkPrivate);
static_assert(Tok::K_PUBLIC == precomp::tkPublic);
static_assert(Tok::K_RETURN == precomp::tkReturn);
static_assert(Tok::K_EXTERN == precomp::tkExtern);
static_assert(Tok::K_IN == precomp::tkIn);
static_assert(Tok::K_FOR == precomp::tkFor);
static_assert(Tok::K_TO == precomp::tkTo);
static_assert(Tok::K_NEXT == precomp::tkNext);
static_assert(Tok::K_STEP == precomp::tkStep);
static_assert(Tok::K_FUNCTION == precomp::tkFunction);
static_assert(Tok::K_IF == precomp::tkIf);
static_assert(Tok::K_IIF == precomp::tkIif);
static_assert(Tok::K_ELSE == precomp::tkElse);
static_assert(Tok::K_ELSEIF == precomp::tkElseIf);
static_assert(Tok::K_ENDIF == precomp::tkEndIf);
static_assert(Tok::K_NIL == precomp::tkNil);
static_assert(Tok::K_STATIC == precomp::tkStatic);
static_assert(Tok::K_MAIN_FUNC == precomp::tkMainFunc);
static_assert(Tok::T_SQLEXP == precomp::tkSqlExp);
static_assert(Tok::T_SQLXFILIAL == precomp::tkSqlXFilial);
static_assert(Tok::T_SQLORDER == precomp::tkSqlOrder);
static_assert(Tok::T_SQLTABLE == precomp::tkSqlTable);
static_assert(Tok::T_SQLTEMPTABLE == precomp::tkSqlTempTable);
static_assert(Tok::T_SQLNOTDEL == precomp::tkSqlNotDel);
static_assert(Tok::T_SQLNOPARSER == precomp::tkSqlNoParser);
static_assert(Tok::K__OBJNEWCLASS == precomp::tkObjNewClass);
static_assert(Tok::K__OBJCLASSDATA == precomp::tkObjClassData);
static_assert(Tok::K__OBJCLASSMETHOD == precomp::tkObjClassMethod);
static_assert(Tok::K__OBJENDCLASS == precomp::tkObjEndClass);
static_assert(Tok::T_MEMVAR == precomp::tkMemvar);
static_assert(Tok::K_COLUMN == precomp::tkColumn);
static_assert(Tok::K_AS == precomp::tkAs);
static_assert(Tok::K_NUMERIC == precomp::tkNumeric);
static_assert(Tok::K_DATE == precomp::tkDate);
static_assert(Tok::K_LOGICAL == precomp::tkLogical);
static_assert(Tok::T_FUNCNAME == precomp::tkFuncName);
static_assert(Tok::T_SQSTRING == precomp::tkSqString);
static_assert(Tok::T_ESPCH == precomp::tkEspCh);
static_assert(Tok::T_STRING == precomp::tkString);
}  // namespace
