// Match and result markers, each case a rule and a statement it rewrites.
#include <gtest/gtest.h>

#include "pre_fixture.h"

namespace {

class MarkersTest : public PreFixture {};

struct Case {
  const char* rules;
  const char* statement;
  const char* out;
};


TEST_F(MarkersTest, MatchMarkers) {
  const Case cases[] = {
      // The scan of <x> ends where the optional clause's head accepts a token.
      {"#command FOO <x> [TO <y>] => F(#<x>, #<y>)", "FOO a + b TO c", "F(\"a+b\",\"c\")"},
      // The last marker with no clauses takes the rest without the expression check.
      {"#command FOO <x> => F(#<x>)", "FOO a + b TO c", "F(\"a+bTOc\")"},
      // Commas inside parentheses belong to the expression.
      {"#command FOO <x>, <y> => F(#<x>, #<y>)", "FOO f ( 1 , 2 ) , 3", "F(\"f(1,2)\",\"3\")"},
      // The expression check ends <x> before a token that cannot continue it.
      {"#command FOO <x> <y> => F(#<x>, #<y>)", "FOO a b", "F(\"a\",\"b\")"},
      {"#command FOO <x,...> => F(<x>)", "FOO 1, 2, 3", "F( 1, 2, 3)"},
      // Clauses match in any order, each as often as it comes.
      {"#command FOO [A <a>] [B <b>] => X [ <b>] [ <a>]", "FOO B 2 A 1 B 3", "X 2 3 1"},
      // A restricted marker writes the word as the rule has it, with its blanks.
      {"#command SET <x:ON,OFF> => S(<x>)", "set on; SET OFF; SET MAYBE", "S( ON) ; S( OFF) ; SET MAYBE"},
      {"#command SORT <x:DESCEND> => S(<x>)", "SORT desc", "S( DESCEND)"},
      {"#xcommand SORT <x:DESCEND> => S(<x>)", "SORT desc", "SORT desc"},
      {"#command SET <x:ON,TO DEFAULT> => S(#<x>)", "SET TO DEFAULT", "S(\"TO\")"},
      // The macro alternative takes the name after "&"; the next token is left.
      {"#command FOO <x:&> <y> => F(<x>, #<y>)", "FOO &name rest", "F(name,\"rest\")"},
      {"#command USE <(f)> => U(<(f)>)", "USE data.dbf", "U(\"data.dbf\")"},
      {"#command USE <(f)> => U(<(f)>)", "USE (cFile)", "U((cFile))"},
      {"#command LOG <*t*> => L(<t>)", "LOG a, (b) + c", "L(a,(b)+c)"},
      // A marker right after the head of an optional clause may match nothing.
      {"#command FOO [ALL <x>] BAR <y> => F(<x>, <y>)", "FOO ALL BAR 1", "F(, 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite(c.rules, c.statement), c.out) << c.rules;
}

TEST_F(MarkersTest, ResultMarkers) {
  const Case cases[] = {
      {"#command S <x> => F(#<x>)", "S a + b", "F(\"a+b\")"},
      {"#command S <x> => F(#<x>)", "S a + \"q\"", "F('a+\"q\"')"},
      {"#command S <x,...> => F(<\"x\">)", "S a, b, c", "F(\"a\",\" b\",\" c\")"},
      {"#command S <x,...> => F(<\"x\">)", "S a, \"b\", c", "F('a',' \"b\"',' c')"},
      {"#command S <x> => F(<\"x\">)", "S a + b", "F(\"a+b\")"},
      // <(x)> leaves the blank before it to the next token.
      {"#command S <x:&> => F(<\"x\">, <(x)>)", "S &name", "F(name,name )"},
      {"#command S <x> => F(<(x)>)", "S (a + b)", "F((a+b))"},
      {"#command S <x> => F(<(x)>)", "S \"s\"", "F(\"s\")"},
      {"#command S <x> => F(<{x}>)", "S n + 1", "F({|| n+1})"},
      {"#command S <x> => F(<{x}>)", "S {|a| a}", "F({|a|a})"},
      {"#command S [<x:ALL>] => F(<.x.>)", "S ALL; S", "F(.T.) ; F(.F.)"},
      {"#command S <x> [TO <y>] => F(<x>) [G(<y>)]", "S 1 TO 2 TO 3; S 4", "F(1)G(2)G(3) ; F(4)"},
      // A result that starts with an optional clause writes an empty head
      // that takes the spacing of the replaced text.
      {"#translate T <x> => [X<x>]", "y := T 1", "y := X1"},
      // Three statements from one command: the later ones are split off.
      {"#command TWO <a> <b> => A(<a>) ; B(<b>)", "TWO 1 2", "A(1); B(2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite(c.rules, c.statement), c.out) << c.rules;
}

}  // namespace
