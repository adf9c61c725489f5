/* The Norel grammar. Every production carries its fixed number: the action
 * hands the right-side elements to the runtime, which calls the parser
 * object's reduction for that number (norelreduce.cpp). The build checks that
 * every production number from 1 to 543 appears exactly once
 * (checkprods.cmake).
 * Generated at build time with bison (LALR(1)).
 *
 * The grammar is ambiguous in places, as the language is: keywords usable as
 * names, the line end that opens a WHERE or INTO clause, the subscript and
 * call suffixes shared by operands and value references, the relational
 * level. .or. and .and. get their levels from precedence, and so does @
 * against a postfix ++ or --; every other
 * conflict takes bison's default (shift before reduce, the earlier rule
 * between two reductions), which gives the groupings the language has.
 * %expect pins their number; the grouping tests of the parser show each kind. */
%require "3.8"
%language "c++"
%skeleton "lalr1.cc"
%define api.namespace {norelparse::gen}
%define api.parser.class {NorelParser}
%define api.value.type {SSYaccStackElement*}
%parse-param {SSYacc& rt}
%lex-param {SSYacc& rt}
%expect 589

%code requires {
#include "compiler/norelpre/ssruntime.h"
}

%code {
#include "compiler/norelparse/noreltokens.h"

namespace norelparse::gen {
static int yylex(NorelParser::value_type* value, SSYacc& rt) { return rt.Shift(value); }
}  // namespace norelparse::gen
#define R(n, ...) rt.Reduce(n, {__VA_ARGS__})
}

%token T_NullStr 56 T_Eol 57 T_AliasOp 58 T_InStr 59
%token T_GT 60 ">" T_GE 61 ">=" T_LT 62 "<" T_LE 63 "<=" T_EQ 64 "=" T_EQEQ 65 "=="
%token T_SHL 66 "<<" T_SHR 67 ">>" T_COMMA 68 "," T_NE 69 "#" T_PLUS 70 "+" T_ICR 71 T_DCR 72
%token T_MINUS 73 "-" T_SLASH 74 "/" T_STAR 75 "*" T_PERCENT 76 "%" T_POW 77 "**"
%token T_OR 78 ".or." T_AND 79 ".and." T_NOT 80 ".not." T_TRUE 81 ".t." T_FALSE 82 ".f." T_BANG 83 "!"
%token T_LPAREN 84 "(" T_RPAREN 85 ")" T_LBRACKET 86 "[" T_RBRACKET 87 "]" T_LBRACE 88 "{" T_RBRACE 89 "}"
%token T_ASSIGN 90 ":=" T_PLUSEQ 91 "+=" T_MINUSEQ 92 "-=" T_STAREQ 93 "*=" T_SLASHEQ 94 "/="
%token T_DOT 95 "." T_PIPE 96 "|" T_AT 97 "@" T_CBOPEN 98 "{|"
%token T_jsonBegin 99 T_jsonAttr 100 T_getMethods 101 T_getData 102 T_objPart 103 T_number 104
%token T_fract 105 T_identName 106 T_param 107 T_macroName 108 T_macroNamePoint 109
%token T_macroNamePointFunc 110 T_macroNamePointIdent 111 T_macroFunct 112 T_memvar 113
%token T_announce 114 T_begin 115 T_sequence 116 T_break 117 T_recover 118 T_declare 119 T_do 120
%token T_with 121 T_case 122 T_endcase 123 T_endtry 124 T_otherwise 125 T_while 126 T_exit 127
%token T_loop 128 T_end 129 T_enddo 130 T_procedure 131 T_fieldAliasOp 132 T_field 133
%token T_aliasend 134 T_local 135 T_private 136 T_public 137 T_return 138 T_extern 139 T_in 140
%token T_for 141 T_to 142 T_next 143 T_step 144 T___main 145 T_function 146 T_parameters 147
%token T_static 148 T_if 149 T_iif 150 T_else 151 T_elseif 152 T_endif 153 T_val 154 T_init 155
%token T_nil 156
%token T_month 157 T_cmonth 158 T_fcount 159 T_lastrec 160 T_trim 161 T_rtrim 162 T_ltrim 163
%token T_transform 164 T_fieldname 165 T_pcount 166 T_seconds 167 T_deleted 168 T_select 169
%token T_flock 170 T_rlock 171 T_reccount 172 T_recno 173 T_devpos 174 T_setpos 175 T_upper 176
%token T_lower 177 T_len 178 T_found 179 T_space 180 T_replicate 181 T_valtype 182 T_empty 183
%token T_inkey 184 T_round 185 T_substr 186 T_strzero 187 T_translate 188 T_dbselectarea 189
%token T_try 190 T_throw 191 T_catch 192 T_as 193 T_finally 194 T_namespace 195 T_using 196
%token T_OPTIONAL 197 T_parameter 198
%token T_line 213 T__ObjNewClass 214 T__ObjClassData 215 T__ObjClassMethod 216 T__ObjEndClass 217
%token T__ObjNewInterface 218 T__ObjEndInterface 219 T__Super 220 T__StkVarDef 221 T_HIDDEN 222
%token T_PROTECTED 223 T_READONLY 224 T_jsonObject 225
%token T_PREPARE 226 T_DECLARE 227 T_CURSOR 228 T_INSENSITIVE 229 T_SCROLL 230 T_WITH 231
%token T_HOLD 232 T_OPEN 233 T_FORREAD 234 T_ONLY 235 T_FORUPDATE 236 T_FORUPDATEOF 237
%token T_CURSORNAME 238 T_OUTER 239 T_PUT 240 T_DELETE 241 T_CLOSE 242 T_FREE 243 T_STMTNAME 244
%token T_FETCH 245 T_FIND 246 T_FOREACHABL 247 T_DBNAME 248 T_PRIOR 249 T_PREVIOUS 250
%token T_FIRST 251 T_CURRENT 252 T_LAST 253 T_ABSOLUTE 254 T_RELATIVE 255 T_INTO 256
%token T_FOREACH 257 T_ENDFOREACH 258 T_EXITFOREACH 259 T_CONTINUEFOREACH 260 T_EXECUTE 261
%token T_FROM 262 T_DISTINCT 263 T_UNIQUE 264 T_FIRSTROWS 265 T_APPEND 266 T_ORDERED 267
%token T_ON 268 T_BETWEEN 269 T_ALLFIELDS 270 T_COLON 271 ":" T_RIGHTOUTERJOIN 272
%token T_LEFTOUTERJOIN 273 T_FULLOUTERJOIN 274 T_RIGHTJOIN 275 T_LEFTJOIN 276 T_FULLJOIN 277
%token T_INNERJOIN 278 T_CROSSJOIN 279 T_WHERE 280 T_SQLAND 281 T_SQLNOT 282 T_GROUPBY 283
%token T_ORDERBY 284 T_HAVING 285 T_DESC 286 T_ASC 287 T_TEMP 288 T_LOCK 289 T_MODE 290 T_NO 291
%token T_LOG 292 T_CURRENTOF 293 T_BEGINWORK 294 T_COMMITWORK 295 T_ROLLBACKWORK 296
%token T_NOERROR 297 T_DEFAULT 298 T_CLASS 299 T_METHOD 300 T_STRING 301

%right ".or."
%right ".and."
/* @ binds to its operand before a postfix ++ or --: @ a ++ is (@a)++. */
%right T_ICR T_DCR
%precedence "@"

%start compilationUnit

%%

compilationUnit: program { $$ = R(1, $1); } ;
program: statementList { $$ = R(2, $1); } ;
statementList:
  statement { $$ = R(3, $1); }
| statementList statement { $$ = R(4, $1, $2); }
  ;
noErrorOpt:
  T_NOERROR { $$ = R(5, $1); }
| %empty { $$ = R(6); }
  ;
statement: T_line T_number T_STRING T_Eol { $$ = R(7, $1, $2, $3, $4); } ;

name:
  T_identName { $$ = R(8, $1); }
| T_local { $$ = R(9, $1); }
| T_sequence { $$ = R(10, $1); }
| T_step { $$ = R(11, $1); }
| T_if { $$ = R(12, $1); }
| T_month { $$ = R(13, $1); }
| T_fcount { $$ = R(14, $1); }
| T_lastrec { $$ = R(15, $1); }
| T_transform { $$ = R(16, $1); }
| T_fieldname { $$ = R(17, $1); }
| T_pcount { $$ = R(18, $1); }
| T_seconds { $$ = R(19, $1); }
| T_deleted { $$ = R(20, $1); }
| T_select { $$ = R(21, $1); }
| T_devpos { $$ = R(22, $1); }
| T_flock { $$ = R(23, $1); }
| T_reccount { $$ = R(24, $1); }
| T_setpos { $$ = R(25, $1); }
| T_found { $$ = R(26, $1); }
| T_recno { $$ = R(27, $1); }
| T_space { $$ = R(28, $1); }
| T_replicate { $$ = R(29, $1); }
| T_valtype { $$ = R(30, $1); }
| T_rlock { $$ = R(31, $1); }
| T_cmonth { $$ = R(32, $1); }
| T_empty { $$ = R(33, $1); }
| T_inkey { $$ = R(34, $1); }
| T_substr { $$ = R(35, $1); }
| T_identName macro { $$ = R(36, $1, $2); }
| T_macroNamePointIdent { $$ = R(37, $1); }
| T___main { $$ = R(38, $1); }
| T_init { $$ = R(39, $1); }
| T_namespace { $$ = R(40, $1); }
| T_using { $$ = R(41, $1); }
| name "." name { $$ = R(42, $1, $2, $3); }
| name T_fract { $$ = R(43, $1, $2); }
| T_ASC { $$ = R(44, $1); }
| T_ABSOLUTE { $$ = R(45, $1); }
| T_LOG { $$ = R(46, $1); }
| T_try { $$ = R(47, $1); }
| T_val { $$ = R(48, $1); }
| T_CLOSE { $$ = R(49, $1); }
| T_FREE { $$ = R(50, $1); }
| T_DECLARE { $$ = R(51, $1); }
| T_PREPARE { $$ = R(52, $1); }
| T_OPEN { $$ = R(53, $1); }
| T_CURSOR { $$ = R(54, $1); }
| T_LOCK { $$ = R(55, $1); }
| T_FETCH { $$ = R(56, $1); }
| T_WHERE { $$ = R(57, $1); }
| T_PREVIOUS { $$ = R(58, $1); }
| T_DELETE { $$ = R(59, $1); }
| T_PUT { $$ = R(60, $1); }
| T_NO { $$ = R(61, $1); }
| T_WITH { $$ = R(62, $1); }
| T_INSENSITIVE { $$ = R(63, $1); }
| T_SCROLL { $$ = R(64, $1); }
| T_HOLD { $$ = R(65, $1); }
| T_FORREAD { $$ = R(66, $1); }
| T_ONLY { $$ = R(67, $1); }
| T_CURSORNAME { $$ = R(68, $1); }
| T_OUTER { $$ = R(69, $1); }
| T_STMTNAME { $$ = R(70, $1); }
| T_PRIOR { $$ = R(71, $1); }
| T_FIRST { $$ = R(72, $1); }
| T_CURRENT { $$ = R(73, $1); }
| T_LAST { $$ = R(74, $1); }
| T_RELATIVE { $$ = R(75, $1); }
| T_INTO { $$ = R(76, $1); }
| T_FOREACH { $$ = R(77, $1); }
| T_SQLAND { $$ = R(78, $1); }
| T_SQLNOT { $$ = R(79, $1); }
| T_HAVING { $$ = R(80, $1); }
| T_TEMP { $$ = R(81, $1); }
| T_MODE { $$ = R(82, $1); }
| T_jsonObject { $$ = R(83, $1); }
| T_FIND { $$ = R(84, $1); }
| T_ORDERBY { $$ = R(85, $1); }
| T_GROUPBY { $$ = R(86, $1); }
| T_DEFAULT { $$ = R(87, $1); }
| T_EXECUTE { $$ = R(380, $1); }
  ;

block:
  statementList { $$ = R(88, $1); }
| %empty { $$ = R(89); }
  ;
statement:
  T_Eol { $$ = R(90, $1); }
/* Function headings and parameters. */
| functionScope T_function name formalParmsOpt typeSpecOpt T_Eol inheritCallOpt { $$ = R(91, $1, $2, $3, $4, $5, $6, $7); }
| functionScope T_function name formalParmsOpt typeSpecOpt "." T_Eol inheritCallOpt { $$ = R(92, $1, $2, $3, $4, $5, $6, $7, $8); }
| functionScope T_procedure name formalParmsOpt typeSpecOpt T_Eol inheritCallOpt { $$ = R(93, $1, $2, $3, $4, $5, $6, $7); }
| T_METHOD name formalParmsOpt typeSpecOpt T_CLASS name T_Eol inheritCallOpt { $$ = R(94, $1, $2, $3, $4, $5, $6, $7, $8); }
  ;
inheritCallOpt:
  T_objPart "(" argList ")" T_Eol { $$ = R(95, $1, $2, $3, $4, $5); }
| T_objPart "(" ")" T_Eol { $$ = R(96, $1, $2, $3, $4); }
| %empty { $$ = R(97); }
  ;
functionScope:
  T_static { $$ = R(98, $1); }
| T___main { $$ = R(99, $1); }
| T_init { $$ = R(100, $1); }
| T_exit { $$ = R(101, $1); }
| %empty { $$ = R(102); }
  ;
formalParmsOpt:
  "(" parmDefList ")" { $$ = R(103, $1, $2, $3); }
| "(" ")" { $$ = R(104, $1, $2); }
| %empty { $$ = R(105); }
  ;
statement: T_parameters parmDefList T_Eol { $$ = R(106, $1, $2, $3); } ;
parmDefList:
  parmDef { $$ = R(107, $1); }
| parmDefList "," parmDef { $$ = R(108, $1, $2, $3); }
  ;
parmDef:
  name typeSpecOpt { $$ = R(109, $1, $2); }
| "@" T_identName "(" argList ")" name typeSpecOpt { $$ = R(110, $1, $2, $3, $4, $5, $6, $7); }
| %empty { $$ = R(111); }
  ;

/* Declarations and assignments. */
statement:
  T_declare varDeclList T_Eol { $$ = R(112, $1, $2, $3); }
| T_local varDeclList T_Eol { $$ = R(113, $1, $2, $3); }
| T_private varDeclList T_Eol { $$ = R(114, $1, $2, $3); }
| T_public varDeclList T_Eol { $$ = R(115, $1, $2, $3); }
| staticKeyword varDeclList T_Eol { $$ = R(116, $1, $2, $3); }
  ;
staticKeyword: T_static { $$ = R(117, $1); } ;
varDeclList:
  varDecl { $$ = R(118, $1); }
| varDeclList "," varDecl { $$ = R(119, $1, $2, $3); }
  ;
varDecl:
  assignExpr typeSpecOpt { $$ = R(120, $1, $2); }
| indexedRef { $$ = R(121, $1); }
| name typeSpecOpt { $$ = R(122, $1, $2); }
| memvarRef { $$ = R(123, $1); }
  ;
typeSpecOpt:
  T_as typeName { $$ = R(124, $1, $2); }
| "<" typeName ">" { $$ = R(125, $1, $2, $3); }
| %empty { $$ = R(126); }
  ;
typeName: name { $$ = R(127, $1); } ;
assignExpr: assignTargetList logicalExpr { $$ = R(128, $1, $2); } ;
assignTarget:
  assignOperand ":=" { $$ = R(129, $1, $2); }
| assignOperand "+=" { $$ = R(130, $1, $2); }
| assignOperand "-=" { $$ = R(131, $1, $2); }
| assignOperand "*=" { $$ = R(132, $1, $2); }
| assignOperand "/=" { $$ = R(133, $1, $2); }
  ;
assignTargetList:
  assignTarget { $$ = R(134, $1); }
| assignTargetList assignTarget { $$ = R(135, $1, $2); }
  ;
assignOperand: operand { $$ = R(136, $1); } ;
statement:
  expression noErrorOpt T_Eol { $$ = R(137, $1, $2, $3); }
| valueRef "=" expression noErrorOpt T_Eol { $$ = R(140, $1, $2, $3, $4, $5); }
| T__StkVarDef "(" name ")" T_Eol { $$ = R(374, $1, $2, $3, $4, $5); }
| T__StkVarDef "(" logicalExpr ")" T_Eol { $$ = R(375, $1, $2, $3, $4, $5); }
| T_translate "(" T_STRING "," T_STRING ")" { $$ = R(534, $1, $2, $3, $4, $5, $6); }
  ;

/* Expressions and operators. */
expression:
  logicalExpr { $$ = R(138, $1); }
| assignExpr { $$ = R(139, $1); }
  ;
logicalExpr:
  logicalExpr ".or." logicalExpr { $$ = R(165, $1, $2, $3); }
| logicalExpr ".and." logicalExpr { $$ = R(166, $1, $2, $3); }
| relExpr { $$ = R(167, $1); }
  ;
relExpr:
  relExpr relOp relExpr { $$ = R(168, $1, $2, $3); }
| notOp relExpr { $$ = R(169, $1, $2); }
| mulExpr { $$ = R(178, $1); }
| signOp mulExpr { $$ = R(179, $1, $2); }
| relExpr addOp mulExpr { $$ = R(180, $1, $2, $3); }
  ;
relOp:
  "=" { $$ = R(170, $1); }
| "==" { $$ = R(171, $1); }
| "#" { $$ = R(172, $1); }
| "<" { $$ = R(173, $1); }
| "<=" { $$ = R(174, $1); }
| ">" { $$ = R(175, $1); }
| ">=" { $$ = R(176, $1); }
| T_InStr { $$ = R(177, $1); }
  ;
addOp:
  "+" { $$ = R(181, $1); }
| "-" { $$ = R(182, $1); }
  ;
signOp:
  "+" { $$ = R(183, $1); }
| "-" { $$ = R(184, $1); }
  ;
mulExpr:
  operand { $$ = R(185, $1); }
| mulExpr mulOp operand { $$ = R(186, $1, $2, $3); }
| mulExpr mulOp signOp operand { $$ = R(187, $1, $2, $3, $4); }
  ;
mulOp:
  "*" { $$ = R(188, $1); }
| "/" { $$ = R(189, $1); }
| "%" { $$ = R(190, $1); }
| "<<" { $$ = R(191, $1); }
| ">>" { $$ = R(192, $1); }
| "**" { $$ = R(193, $1); }
  ;
incDecExpr:
  T_ICR operand { $$ = R(263, $1, $2); }
| operand T_ICR { $$ = R(264, $1, $2); }
| T_DCR operand { $$ = R(265, $1, $2); }
| operand T_DCR { $$ = R(266, $1, $2); }
  ;
notOp:
  ".not." { $$ = R(272, $1); }
| "!" { $$ = R(273, $1); }
  ;

/* Names and macros. */
macro:
  T_macroName { $$ = R(223, $1); }
| T_macroFunct expression ")" { $$ = R(224, $1, $2, $3); }
| T_macroNamePoint { $$ = R(225, $1); }
| T_macroNamePointFunc argList ")" { $$ = R(226, $1, $2, $3); }
  ;
macroExpr:
  operand macro { $$ = R(227, $1, $2); }
| T_macroFunct expression ")" operand { $$ = R(228, $1, $2, $3, $4); }
| T_macroNamePoint operand { $$ = R(229, $1, $2); }
  ;

/* Operands, calls, constants, arrays and aliases. */
operand:
  incDecExpr { $$ = R(269, $1); }
| valueRef { $$ = R(230, $1); }
| T_number T_fract { $$ = R(231, $1, $2); }
| T_fract { $$ = R(232, $1); }
| T_number { $$ = R(233, $1); }
| T_STRING { $$ = R(234, $1); }
| T_NullStr { $$ = R(235, $1); }
| operand "[" argList "]" { $$ = R(236, $1, $2, $3, $4); }
| "@" operand { $$ = R(237, $1, $2); }
| ".t." { $$ = R(238, $1); }
| ".f." { $$ = R(239, $1); }
| T_nil { $$ = R(240, $1); }
| "(" argList ")" { $$ = R(241, $1, $2, $3); }
| "(" expression ")" { $$ = R(242, $1, $2, $3); }
| codeBlock { $$ = R(315, $1); }
| emptyCall T_objPart "(" argList ")" { $$ = R(253, $1, $2, $3, $4, $5); }
| emptyCall T_objPart { $$ = R(254, $1, $2); }
| T_jsonObject "(" ")" T_objPart "(" argList ")" { $$ = R(255, $1, $2, $3, $4, $5, $6, $7); }
| emptyCall T_getMethods { $$ = R(256, $1, $2); }
| emptyCall T_getData { $$ = R(257, $1, $2); }
  ;
arrayLiteral:
  "{" argList "}" { $$ = R(270, $1, $2, $3); }
| "{" "}" { $$ = R(271, $1, $2); }
  ;
argList:
  argOpt { $$ = R(274, $1); }
| argList "," argOpt { $$ = R(275, $1, $2, $3); }
  ;
argOpt:
  expression { $$ = R(276, $1); }
| %empty { $$ = R(277); }
  ;
indexedRef: valueRef "[" argList "]" { $$ = R(212, $1, $2, $3, $4); } ;
valueRef:
  name { $$ = R(213, $1); }
| indexedRef { $$ = R(214, $1); }
| functionCall { $$ = R(215, $1); }
| memberRef { $$ = R(216, $1); }
| methodCall { $$ = R(217, $1); }
| aliasExpr { $$ = R(218, $1); }
| memvarRef { $$ = R(219, $1); }
| arrayLiteral { $$ = R(220, $1); }
| macro { $$ = R(221, $1); }
| macroExpr { $$ = R(222, $1); }
  ;
memvarRef:
  T_memvar name { $$ = R(194, $1, $2); }
| T_memvar macro { $$ = R(195, $1, $2); }
| T_memvar "(" expression ")" { $$ = R(196, $1, $2, $3, $4); }
  ;
aliasExpr:
  aliasHead T_AliasOp name { $$ = R(197, $1, $2, $3); }
| aliasHead T_AliasOp macro { $$ = R(198, $1, $2, $3); }
| aliasHead T_AliasOp "(" expression ")" { $$ = R(199, $1, $2, $3, $4, $5); }
| aliasHead T_AliasOp "(" argList ")" { $$ = R(200, $1, $2, $3, $4, $5); }
| aliasHead T_aliasend { $$ = R(201, $1, $2); }
| fieldPrefix aliasExpr { $$ = R(202, $1, $2); }
| fieldPrefix name { $$ = R(203, $1, $2); }
| T_field T_aliasend { $$ = R(204, $1, $2); }
| fieldPrefix macro { $$ = R(205, $1, $2); }
| fieldPrefix "(" expression ")" { $$ = R(206, $1, $2, $3, $4); }
  ;
fieldPrefix:
  T_field T_AliasOp { $$ = R(207, $1, $2); }
| T_fieldAliasOp { $$ = R(208, $1); }
  ;
aliasHead:
  name { $$ = R(209, $1); }
| macro { $$ = R(210, $1); }
| "(" expression ")" { $$ = R(211, $1, $2, $3); }
  ;
functionCall:
  name "(" argList ")" { $$ = R(141, $1, $2, $3, $4); }
| T_select "(" logicalExpr ")" { $$ = R(142, $1, $2, $3, $4); }
| emptyCall { $$ = R(143, $1); }
| name "(" namedArgList ")" { $$ = R(144, $1, $2, $3, $4); }
| T_substr "(" expression "," expression ")" { $$ = R(148, $1, $2, $3, $4, $5, $6); }
| T_substr "(" expression "," expression "," expression ")" { $$ = R(149, $1, $2, $3, $4, $5, $6, $7, $8); }
| T_trim "(" expression ")" { $$ = R(150, $1, $2, $3, $4); }
| T_rtrim "(" expression ")" { $$ = R(151, $1, $2, $3, $4); }
| T_ltrim "(" expression ")" { $$ = R(152, $1, $2, $3, $4); }
| T_lower "(" expression ")" { $$ = R(153, $1, $2, $3, $4); }
| T_upper "(" expression ")" { $$ = R(154, $1, $2, $3, $4); }
| T_upper "(" ")" { $$ = R(155, $1, $2, $3); }
| T_len "(" expression ")" { $$ = R(156, $1, $2, $3, $4); }
| T_round "(" expression "," expression ")" { $$ = R(157, $1, $2, $3, $4, $5, $6); }
| T_val "(" expression ")" { $$ = R(158, $1, $2, $3, $4); }
| T_strzero "(" expression ")" { $$ = R(159, $1, $2, $3, $4); }
| T_strzero "(" expression "," expression ")" { $$ = R(160, $1, $2, $3, $4, $5, $6); }
| T_strzero "(" expression "," expression "," expression ")" { $$ = R(161, $1, $2, $3, $4, $5, $6, $7, $8); }
| T_dbselectarea "(" expression ")" { $$ = R(162, $1, $2, $3, $4); }
| T_if iifArgs { $$ = R(258, $1, $2); }
| T_iif iifArgs { $$ = R(259, $1, $2); }
| T_break "(" expression ")" { $$ = R(327, $1, $2, $3, $4); }
  ;
namedArgList:
  namedArg { $$ = R(145, $1); }
| namedArgList "," namedArg { $$ = R(146, $1, $2, $3); }
  ;
namedArg: T_param argOpt { $$ = R(147, $1, $2); } ;
emptyCall:
  name "(" ")" { $$ = R(163, $1, $2, $3); }
| T_select "(" ")" { $$ = R(164, $1, $2, $3); }
  ;
iifArgs: "(" expression "," exprOpt "," exprOpt ")" { $$ = R(260, $1, $2, $3, $4, $5, $6, $7); } ;
exprOpt:
  expression { $$ = R(261, $1); }
| %empty { $$ = R(262); }
  ;

/* Control-flow statements. */
statement:
  T_return T_Eol { $$ = R(267, $1, $2); }
| T_return expression T_Eol { $$ = R(268, $1, $2, $3); }
| T_while expression T_Eol block whileEnd { $$ = R(278, $1, $2, $3, $4, $5); }
| T_exit T_Eol { $$ = R(281, $1, $2); }
| T_loop T_Eol { $$ = R(282, $1, $2); }
| T_for forInit T_to expression stepOpt T_Eol block forEnd { $$ = R(283, $1, $2, $3, $4, $5, $6, $7, $8); }
| T_if expression T_Eol block elseIfListOpt elseOpt ifEnd { $$ = R(290, $1, $2, $3, $4, $5, $6, $7); }
| T_do T_case T_Eol caseList otherwiseOpt caseEnd { $$ = R(300, $1, $2, $3, $4, $5, $6); }
| T_begin T_sequence T_Eol block recoverOpt sequenceEnd { $$ = R(316, $1, $2, $3, $4, $5, $6); }
| T_try T_Eol block T_catch name T_Eol block finallyOpt T_endtry { $$ = R(322, $1, $2, $3, $4, $5, $6, $7, $8, $9); }
| T_throw expression T_Eol { $$ = R(323, $1, $2, $3); }
| T_break T_Eol { $$ = R(326, $1, $2); }
  ;
whileEnd:
  T_end T_Eol { $$ = R(279, $1, $2); }
| T_enddo T_Eol { $$ = R(280, $1, $2); }
  ;
forInit:
  operand "=" expression { $$ = R(284, $1, $2, $3); }
| operand ":=" expression { $$ = R(285, $1, $2, $3); }
  ;
stepOpt:
  %empty { $$ = R(286); }
| T_step expression { $$ = R(287, $1, $2); }
  ;
forEnd:
  T_next T_Eol { $$ = R(288, $1, $2); }
| T_end T_Eol { $$ = R(289, $1, $2); }
  ;
elseIfListOpt:
  %empty { $$ = R(291); }
| elseIfList { $$ = R(292, $1); }
  ;
elseIfList:
  elseIfClause { $$ = R(293, $1); }
| elseIfList elseIfClause { $$ = R(294, $1, $2); }
  ;
elseIfClause: T_elseif expression T_Eol block { $$ = R(295, $1, $2, $3, $4); } ;
elseOpt:
  %empty { $$ = R(296); }
| T_else T_Eol block { $$ = R(297, $1, $2, $3); }
  ;
ifEnd:
  T_end T_Eol { $$ = R(298, $1, $2); }
| T_endif T_Eol { $$ = R(299, $1, $2); }
  ;
caseClause:
  T_case expression T_Eol block { $$ = R(301, $1, $2, $3, $4); }
| T_Eol { $$ = R(302, $1); }
  ;
caseList:
  caseClause { $$ = R(303, $1); }
| caseList caseClause { $$ = R(304, $1, $2); }
  ;
otherwiseOpt:
  T_otherwise T_Eol block { $$ = R(305, $1, $2, $3); }
| %empty { $$ = R(306); }
  ;
caseEnd:
  T_end T_Eol { $$ = R(307, $1, $2); }
| T_endcase T_Eol { $$ = R(308, $1, $2); }
| T_end T_case T_Eol { $$ = R(309, $1, $2, $3); }
  ;
recoverOpt:
  %empty { $$ = R(317); }
| T_recover T_using name T_Eol block { $$ = R(318, $1, $2, $3, $4, $5); }
| T_recover T_Eol block { $$ = R(319, $1, $2, $3); }
  ;
sequenceEnd:
  T_end T_Eol { $$ = R(320, $1, $2); }
| T_end T_sequence T_Eol { $$ = R(321, $1, $2, $3); }
  ;
finallyOpt:
  T_finally block { $$ = R(324, $1, $2); }
| %empty { $$ = R(325); }
  ;

/* Code blocks. */
codeBlockOpen: "{|" { $$ = R(310, $1); } ;
codeBlock:
  codeBlockOpen parmDefList "|" argList "}" { $$ = R(311, $1, $2, $3, $4, $5); }
| codeBlockOpen "|" argList "}" { $$ = R(312, $1, $2, $3, $4); }
| codeBlockOpen parmDefList "|" logicalExpr "}" { $$ = R(313, $1, $2, $3, $4, $5); }
| codeBlockOpen "|" logicalExpr "}" { $$ = R(314, $1, $2, $3, $4); }
  ;

/* Objects, JSON literals and annotations. */
jsonMember: "," T_jsonAttr expression { $$ = R(243, $1, $2, $3); } ;
jsonMemberList:
  jsonMember { $$ = R(244, $1); }
| jsonMemberList jsonMember { $$ = R(245, $1, $2); }
  ;
jsonMembersOpt:
  %empty { $$ = R(246); }
| jsonMemberList { $$ = R(247, $1); }
  ;
memberRef:
  T_jsonBegin expression jsonMembersOpt "}" { $$ = R(248, $1, $2, $3, $4); }
| valueRef T_objPart { $$ = R(249, $1, $2); }
  ;
methodCall:
  memberRef "(" argList ")" { $$ = R(250, $1, $2, $3, $4); }
| memberRef "(" ")" { $$ = R(251, $1, $2, $3); }
| T__Super T_objPart "(" argList ")" { $$ = R(252, $1, $2, $3, $4, $5); }
  ;
annotationHead: "@" name { $$ = R(543, $1, $2); } ;
statement: annotationHead name T_Eol annotationPropsOpt "@" T_end T_Eol { $$ = R(535, $1, $2, $3, $4, $5, $6, $7); } ;
annotationPropsOpt:
  annotationPropList { $$ = R(536, $1); }
| %empty { $$ = R(537); }
  ;
annotationPropList:
  annotationProp T_Eol { $$ = R(538, $1, $2); }
| annotationPropList annotationProp T_Eol { $$ = R(539, $1, $2, $3); }
  ;
annotationProp: T_identName T_as name defaultOpt { $$ = R(540, $1, $2, $3, $4); } ;
defaultOpt:
  T_DEFAULT operand { $$ = R(541, $1, $2); }
| %empty { $$ = R(542); }
  ;

/* Class and interface declarations, namespaces. */
statement:
  T__ObjNewClass "(" name "," classArgOpt "," classArgOpt "," classArgOpt "," classArgOpt "," classArgOpt "," classArgOpt ")" T_Eol
    { $$ = R(328, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17); }
| T__ObjNewClass "(" name "," classArgOpt ")" T_Eol { $$ = R(329, $1, $2, $3, $4, $5, $6, $7); }
| T__ObjNewInterface "(" name ")" T_Eol { $$ = R(330, $1, $2, $3, $4, $5); }
| T__ObjClassData "(" name "," dataTypeOpt "," dataScopeOpt "," dataInitOpt ")" T_Eol { $$ = R(333, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11); }
| T__ObjClassMethod "(" name "," formalParmsOpt "," methodScopeOpt methodClassOpt ")" T_Eol { $$ = R(334, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10); }
| T_public T_METHOD name formalParmsOpt typeSpecOpt T_Eol { $$ = R(335, $1, $2, $3, $4, $5, $6); }
| T_private T_METHOD name formalParmsOpt typeSpecOpt T_Eol { $$ = R(336, $1, $2, $3, $4, $5, $6); }
| T_PROTECTED T_METHOD name formalParmsOpt typeSpecOpt T_Eol { $$ = R(337, $1, $2, $3, $4, $5, $6); }
| T_static T_METHOD name formalParmsOpt typeSpecOpt T_Eol { $$ = R(338, $1, $2, $3, $4, $5, $6); }
| T_METHOD name formalParmsOpt typeSpecOpt T_Eol { $$ = R(339, $1, $2, $3, $4, $5); }
| T__ObjEndClass "(" ")" T_Eol { $$ = R(340, $1, $2, $3, $4); }
| T__ObjEndInterface "(" ")" T_Eol { $$ = R(341, $1, $2, $3, $4); }
| T_namespace name T_Eol { $$ = R(376, $1, $2, $3); }
| T_using T_namespace name T_Eol { $$ = R(377, $1, $2, $3, $4); }
  ;
classArgOpt:
  %empty { $$ = R(331); }
| name { $$ = R(332, $1); }
  ;
dataTypeOpt:
  %empty { $$ = R(342); }
| name { $$ = R(343, $1); }
  ;
dataScopeOpt:
  %empty { $$ = R(344); }
| T_HIDDEN { $$ = R(345, $1); }
| T_public { $$ = R(346, $1); }
| T_PROTECTED { $$ = R(347, $1); }
| T_READONLY { $$ = R(348, $1); }
| T_private { $$ = R(349, $1); }
| T_static { $$ = R(350, $1); }
| T_STRING { $$ = R(351, $1); }
  ;
dataInitOpt:
  %empty { $$ = R(352); }
| T_STRING { $$ = R(353, $1); }
| functionCall { $$ = R(354, $1); }
| "(" T_STRING ")" { $$ = R(355, $1, $2, $3); }
| "(" T_STRING "+" T_STRING ")" { $$ = R(356, $1, $2, $3, $4, $5); }
| T_NullStr { $$ = R(357, $1); }
| T_number { $$ = R(358, $1); }
| ".t." { $$ = R(359, $1); }
| ".f." { $$ = R(360, $1); }
| T_nil { $$ = R(361, $1); }
| arrayLiteral { $$ = R(362, $1); }
| name { $$ = R(363, $1); }
  ;
methodScopeOpt:
  %empty { $$ = R(364); }
| T_HIDDEN { $$ = R(365, $1); }
| T_PROTECTED { $$ = R(366, $1); }
| T_public { $$ = R(367, $1); }
| T_local { $$ = R(368, $1); }
| T_static { $$ = R(369, $1); }
| T_private { $$ = R(370, $1); }
| T_STRING { $$ = R(371, $1); }
  ;
methodClassOpt:
  %empty { $$ = R(372); }
| "," name { $$ = R(373, $1, $2); }
  ;

/* Embedded cursor statements. */
statement:
  T_PREPARE name T_FROM T_STRING { $$ = R(378, $1, $2, $3, $4); }
| T_PREPARE name T_FROM name { $$ = R(379, $1, $2, $3, $4); }
| T_EXECUTE name usingListOpt { $$ = R(381, $1, $2, $3); }
| T_DECLARE name insensitiveOpt scrollOpt T_CURSOR withHoldOpt T_for name cursorUseOpt { $$ = R(382, $1, $2, $3, $4, $5, $6, $7, $8, $9); }
| T_DECLARE name insensitiveOpt scrollOpt T_CURSOR withHoldOpt T_for selectStmt cursorUseOpt { $$ = R(383, $1, $2, $3, $4, $5, $6, $7, $8, $9); }
| T_DECLARE T_CURSORNAME "(" name ")" insensitiveOpt scrollOpt T_CURSOR withHoldOpt T_for name cursorUseOpt { $$ = R(384, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12); }
| T_DECLARE T_CURSORNAME "(" name ")" insensitiveOpt scrollOpt T_CURSOR withHoldOpt T_for selectStmt cursorUseOpt { $$ = R(385, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12); }
| T_OPEN name { $$ = R(386, $1, $2); }
| T_OPEN T_CURSORNAME "(" name ")" usingListOpt { $$ = R(387, $1, $2, $3, $4, $5, $6); }
| T_OPEN name T_using sqlExprList { $$ = R(388, $1, $2, $3, $4); }
| T_CLOSE name { $$ = R(391, $1, $2); }
| T_CLOSE T_CURSORNAME "(" name ")" { $$ = R(392, $1, $2, $3, $4, $5); }
| T_FREE name { $$ = R(393, $1, $2); }
| T_FREE T_CURSORNAME "(" name ")" { $$ = R(394, $1, $2, $3, $4, $5); }
| T_FREE T_STMTNAME "(" name ")" { $$ = R(395, $1, $2, $3, $4, $5); }
| T_FETCH fetchDirOpt name intoOpt { $$ = R(396, $1, $2, $3, $4); }
| T_FETCH fetchDirOpt T_CURSORNAME "(" name ")" intoOpt { $$ = R(397, $1, $2, $3, $4, $5, $6, $7); }
| T_FIND fetchDirOpt name intoOpt T_DBNAME name forSelectOpt { $$ = R(398, $1, $2, $3, $4, $5, $6, $7); }
| T_FIND fetchDirOpt T_CURSORNAME "(" name ")" intoOpt T_DBNAME name forSelectOpt { $$ = R(399, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10); }
| T_FOREACHABL fetchDirOpt T_CURSORNAME "(" name ")" intoOpt T_DBNAME name forSelectOpt block T_ENDFOREACH { $$ = R(400, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12); }
| T_FOREACHABL fetchDirOpt name intoOpt T_DBNAME name forSelectOpt block T_ENDFOREACH { $$ = R(401, $1, $2, $3, $4, $5, $6, $7, $8, $9); }
| T_PUT name { $$ = R(404, $1, $2); }
| T_PUT T_CURSORNAME "(" name ")" { $$ = R(405, $1, $2, $3, $4, $5); }
| T_PUT name T_FROM sqlExprList { $$ = R(406, $1, $2, $3, $4); }
| T_PUT T_CURSORNAME "(" name ")" T_FROM sqlExprList { $$ = R(407, $1, $2, $3, $4, $5, $6, $7); }
| T_DELETE deleteTablesOpt fromClause whereClause { $$ = R(408, $1, $2, $3, $4); }
| T_BEGINWORK { $$ = R(409, $1); }
| T_ROLLBACKWORK { $$ = R(410, $1); }
| T_COMMITWORK { $$ = R(411, $1); }
| T_CONTINUEFOREACH { $$ = R(412, $1); }
| T_EXITFOREACH { $$ = R(413, $1); }
| T_FOREACH name foreachUsingOpt intoOpt foreachBodyOpt T_ENDFOREACH { $$ = R(416, $1, $2, $3, $4, $5, $6); }
| T_FOREACH T_CURSORNAME "(" name ")" foreachUsingOpt intoOpt foreachBodyOpt T_ENDFOREACH { $$ = R(417, $1, $2, $3, $4, $5, $6, $7, $8, $9); }
| selectStmt { $$ = R(454, $1); }
  ;
usingListOpt:
  T_using sqlExprList { $$ = R(389, $1, $2); }
| %empty { $$ = R(390); }
  ;
forSelectOpt:
  %empty { $$ = R(402); }
| T_for selectStmt { $$ = R(403, $1, $2); }
  ;
deleteTablesOpt:
  tableRefList { $$ = R(414, $1); }
| %empty { $$ = R(415); }
  ;
foreachBodyOpt:
  foreachBody { $$ = R(418, $1); }
| %empty { $$ = R(419); }
  ;
foreachStatement: statement { $$ = R(420, $1); } ;
foreachBody:
  foreachStatement { $$ = R(421, $1); }
| foreachBody foreachStatement { $$ = R(422, $1, $2); }
  ;
foreachUsingOpt:
  %empty { $$ = R(423); }
| T_using intoTargetList { $$ = R(424, $1, $2); }
  ;
sqlExprList:
  sqlExpr { $$ = R(425, $1); }
| sqlExpr "," sqlExprList { $$ = R(426, $1, $2, $3); }
  ;
sqlExpr: logicalExpr { $$ = R(427, $1); } ;
fetchDirOpt:
  %empty { $$ = R(428); }
| fetchDir { $$ = R(429, $1); }
  ;
fetchDir:
  T_next { $$ = R(430, $1); }
| T_PRIOR { $$ = R(431, $1); }
| T_PREVIOUS { $$ = R(432, $1); }
| T_FIRST { $$ = R(433, $1); }
| T_CURRENT { $$ = R(434, $1); }
| T_LAST { $$ = R(435, $1); }
| T_ABSOLUTE logicalExpr { $$ = R(436, $1, $2); }
| T_RELATIVE logicalExpr { $$ = R(437, $1, $2); }
  ;
insensitiveOpt:
  %empty { $$ = R(438); }
| T_INSENSITIVE { $$ = R(439, $1); }
  ;
scrollOpt:
  %empty { $$ = R(440); }
| T_SCROLL { $$ = R(441, $1); }
  ;
withHoldOpt:
  %empty { $$ = R(442); }
| T_WITH T_HOLD { $$ = R(443, $1, $2); }
  ;
cursorUseOpt:
  %empty { $$ = R(444); }
| T_FORREAD T_ONLY { $$ = R(445, $1, $2); }
| T_FORUPDATE { $$ = R(446, $1); }
| T_FORUPDATEOF intoTargetList { $$ = R(447, $1, $2); }
  ;
intoOpt:
  %empty { $$ = R(448); }
| T_Eol T_INTO intoTargetList { $$ = R(449, $1, $2, $3); }
| T_INTO intoTargetList { $$ = R(450, $1, $2); }
  ;
intoTarget: operand { $$ = R(451, $1); } ;
intoTargetList:
  intoTarget { $$ = R(452, $1); }
| intoTarget "," intoTargetList { $$ = R(453, $1, $2, $3); }
  ;

/* Embedded SELECT statement. */
selectStmt:
  T_select selectQualifier selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt { $$ = R(455, $1, $2, $3, $4, $5, $6, $7, $8, $9); }
| T_select selectQualifier selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt T_INTO T_TEMP name tempOptions { $$ = R(456, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13); }
| "(" T_select selectQualifier selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt ")" { $$ = R(457, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11); }
| "(" T_select selectQualifier selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt ")" T_INTO T_TEMP name tempOptions { $$ = R(458, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15); }
| T_select selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt { $$ = R(459, $1, $2, $3, $4, $5, $6, $7, $8); }
| T_select selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt T_INTO T_TEMP name tempOptions { $$ = R(460, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12); }
| "(" T_select selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt ")" { $$ = R(461, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10); }
| "(" T_select selectList intoOpt fromClause whereClause groupByOpt havingOpt orderByOpt ")" T_INTO T_TEMP name tempOptions { $$ = R(462, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14); }
  ;
selectList: selectItems { $$ = R(463, $1); } ;
selectItems:
  selectItem { $$ = R(464, $1); }
| selectItem "," selectItems { $$ = R(465, $1, $2, $3); }
| selectItem "|" "|" selectItems { $$ = R(466, $1, $2, $3, $4); }
  ;
selectQualifier:
  T_DISTINCT { $$ = R(467, $1); }
| T_UNIQUE { $$ = R(468, $1); }
| T_FIRSTROWS { $$ = R(469, $1); }
| T_APPEND { $$ = R(470, $1); }
| T_ORDERED { $$ = R(471, $1); }
  ;
selectItem:
  qualifiedTable T_ALLFIELDS { $$ = R(472, $1, $2); }
| logicalExpr { $$ = R(473, $1); }
| descItem { $$ = R(474, $1); }
| logicalExpr name { $$ = R(475, $1, $2); }
| logicalExpr T_as name { $$ = R(476, $1, $2, $3); }
| "*" { $$ = R(477, $1); }
| "*" name { $$ = R(478, $1, $2); }
| logicalExpr T_DESC { $$ = R(479, $1, $2); }
  ;
qualifiedTable:
  name "@" name ":" name { $$ = R(480, $1, $2, $3, $4, $5); }
| name ":" name { $$ = R(481, $1, $2, $3); }
| name "@" name ":" T_STRING { $$ = R(482, $1, $2, $3, $4, $5); }
| name ":" T_STRING { $$ = R(483, $1, $2, $3); }
  ;
descItem: T_DESC { $$ = R(484, $1); } ;
fromClause: T_FROM fromList { $$ = R(485, $1, $2); } ;
fromList:
  fromItem { $$ = R(486, $1); }
| fromList "," fromItem { $$ = R(487, $1, $2, $3); }
  ;
fromItem:
  tableRef { $$ = R(488, $1); }
| T_OUTER tableRef { $$ = R(489, $1, $2); }
| T_OUTER "(" fromList ")" { $$ = R(490, $1, $2, $3, $4); }
| tableRef joinList { $$ = R(491, $1, $2); }
| "(" selectStmt ")" aliasOpt { $$ = R(492, $1, $2, $3, $4); }
  ;
whereClause:
  T_Eol T_WHERE logicalExpr { $$ = R(493, $1, $2, $3); }
| T_Eol T_WHERE T_CURRENTOF name { $$ = R(494, $1, $2, $3, $4); }
| T_Eol T_WHERE T_CURRENTOF T_CURSORNAME "(" name ")" { $$ = R(495, $1, $2, $3, $4, $5, $6, $7); }
| T_Eol { $$ = R(496, $1); }
  ;
havingOpt:
  %empty { $$ = R(497); }
| T_HAVING logicalExpr { $$ = R(498, $1, $2); }
  ;
tableRefList:
  tableRef { $$ = R(499, $1); }
| tableRefList "," tableRef { $$ = R(500, $1, $2, $3); }
  ;
tableRef: tableName aliasOpt { $$ = R(501, $1, $2); } ;
tableName:
  name { $$ = R(502, $1); }
| dottedTableName { $$ = R(503, $1); }
| qualifiedTable { $$ = R(504, $1); }
  ;
dottedTableName:
  name "." dottedTableName { $$ = R(505, $1, $2, $3); }
| T_STRING "." name { $$ = R(506, $1, $2, $3); }
  ;
groupByOpt:
  %empty { $$ = R(507); }
| T_GROUPBY logicalExpr { $$ = R(508, $1, $2); }
  ;
orderByOpt:
  %empty { $$ = R(509); }
| T_ORDERBY orderItemList { $$ = R(510, $1, $2); }
  ;
orderItemList:
  logicalExpr orderDirOpt { $$ = R(511, $1, $2); }
| orderItemList "," logicalExpr orderDirOpt { $$ = R(512, $1, $2, $3, $4); }
  ;
orderDirOpt:
  %empty { $$ = R(513); }
| T_ASC { $$ = R(514, $1); }
| T_DESC { $$ = R(515, $1); }
  ;
aliasOpt:
  %empty { $$ = R(516); }
| T_as name { $$ = R(517, $1, $2); }
  ;
joinList:
  joinClause { $$ = R(518, $1); }
| joinList joinClause { $$ = R(519, $1, $2); }
  ;
joinClause: joinKind tableRef onClause { $$ = R(520, $1, $2, $3); } ;
joinKind:
  T_CROSSJOIN { $$ = R(521, $1); }
| T_LEFTJOIN { $$ = R(522, $1); }
| T_LEFTOUTERJOIN { $$ = R(523, $1); }
| T_RIGHTJOIN { $$ = R(524, $1); }
| T_RIGHTOUTERJOIN { $$ = R(525, $1); }
| T_FULLJOIN { $$ = R(526, $1); }
| T_FULLOUTERJOIN { $$ = R(527, $1); }
| T_INNERJOIN { $$ = R(528, $1); }
  ;
onClause: T_ON logicalExpr { $$ = R(529, $1, $2); } ;
tempOptions:
  T_WITH T_NO T_LOG lockModeOpt { $$ = R(530, $1, $2, $3, $4); }
| %empty { $$ = R(531); }
  ;
lockModeOpt:
  T_LOCK T_MODE name { $$ = R(532, $1, $2, $3); }
| %empty { $$ = R(533); }
  ;

%%

namespace norelparse::gen {
void NorelParser::error(const std::string&) { rt.SyntaxError(0); }
}  // namespace norelparse::gen

namespace {
bool Parse(SSYacc& runtime) {
  norelparse::gen::NorelParser parser(runtime);
  return parser.parse() == 0;
}
}  // namespace

namespace norelparse {
extern const SSYaccTableImage s_norelYaccTable;
const SSYaccTableImage s_norelYaccTable = {Parse};
}  // namespace norelparse

// The lexer (noreltokens.h) and this grammar agree on every token number.
namespace {
using Tok = norelparse::gen::NorelParser::token;
static_assert(Tok::T_NullStr == norelparse::tkNullStr && Tok::T_CBOPEN == norelparse::tkCodeBlockOpen);
static_assert(Tok::T_jsonBegin == norelparse::tkJsonBegin && Tok::T_memvar == norelparse::tkMemvar);
static_assert(Tok::T_announce == norelparse::tkAnnounce && Tok::T_nil == norelparse::tkNil);
static_assert(Tok::T_month == norelparse::tkMonth && Tok::T_dbselectarea == norelparse::tkDbselectarea);
static_assert(Tok::T_try == norelparse::tkTry && Tok::T_parameter == norelparse::tkParameter);
static_assert(Tok::T_line == norelparse::tkLine && Tok::T_jsonObject == norelparse::tkJsonObject);
static_assert(Tok::T_PREPARE == norelparse::tkPrepare && Tok::T_COLON == norelparse::tkColon);
static_assert(Tok::T_WHERE == norelparse::tkWhere && Tok::T_STRING == norelparse::tkString);
static_assert(Tok::T_EQ == norelparse::tkEQ && Tok::T_ASSIGN == norelparse::tkAssign);
static_assert(Tok::T_NOERROR == norelparse::tkNoError && Tok::T_CROSSJOIN == norelparse::tkCrossJoin);
}  // namespace
