// Lines of plain tokens skip the directive grammar: their tokens must reach
// the lines, and the lines the output, exactly as the grammar puts them.
// Every case runs with the shortcut and without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pre_fixture.h"

namespace {

// An engine that counts the productions it reduces.
class CountingEngine : public precomp::NorelPre16 {
 public:
  SSYaccStackElement* reduce(int production, int size) override {
    ++reductions;
    return NorelPre16::reduce(production, size);
  }
  int reductions = 0;
};

std::string Str(const tString& s) { return std::string(s.Str(), static_cast<size_t>(s.Len())); }

// Everything the parse leaves in a line and its sub-lines.
void Dump(const precomp::tTknString& line, std::string& out) {
  out += "[" + std::to_string(line.lineNumber) + " r" + std::to_string(line.rewritten) + "]";
  for (int i = 0; i < line.tokens.Count(); ++i) {
    const precomp::tSpcString* t = line.tokens.Items()[i];
    out += " " + std::to_string(t->kind) + ":" + Str(*t) + "|" + Str(t->spacing) + "|" + std::to_string(t->column);
  }
  for (int i = 0; i < line.subLines.Count(); ++i) {
    out += " {";
    Dump(*line.subLines.Items()[i], out);
    out += "}";
  }
  out += "\n";
}

struct Seen {
  std::string lines;  // the lines after the parse, or its error
  std::string out;    // a whole run: output and error, twice on one engine
  int reductions = 0;
};

class PlainLinesTest : public PreFixture {
 protected:
  Seen Process(const std::string& text, bool plain) {
    Seen seen;
    Write("main.prw", text);
    tAutoArray<tString> none;
    CountingEngine parsed;
    parsed.plainLines = plain;
    parsed.Init(none, 1);
    tString scratch;
    try {
      parsed.compile(Path("main.prw").c_str(), Dir().c_str(), scratch, 0, nullptr);
      for (int i = 0; i < parsed.lines.Count(); ++i) Dump(*parsed.lines[i], seen.lines);
    } catch (SSException& e) {
      seen.lines = "error " + std::to_string(e.Code()) + " " + e.Text();
    } catch (tAssertException* e) {
      delete e;
      seen.lines = "assertion";
    }
    seen.reductions = parsed.reductions;

    precomp::NorelPre16 run;
    run.plainLines = plain;
    for (int pass = 0; pass < 2; ++pass) {
      tAutoArray<tString> args;
      args.Add(new tString(("-F" + Path("main.prw")).c_str()));
      args.Add(new tString(("/I" + Dir()).c_str()));
      run.Init(args, 1);
      tString out, err;
      run.doIt(out, err);
      seen.out += Str(out) + "\n--- " + Str(err) + "\n===\n";
    }
    return seen;
  }

  void ExpectSame(const std::string& text) {
    const Seen with = Process(text, true);
    const Seen without = Process(text, false);
    EXPECT_EQ(with.lines, without.lines) << text;
    EXPECT_EQ(with.out, without.out) << text;
  }
};

TEST_F(PlainLinesTest, SameLinesAndOutputAsThroughTheGrammar) {
  Write("std.ch",
        "#command ? [<list,...>] => QOut(<list>)\n"
        "#command SET <x:ON,OFF> => Set(<\"x\">)\n"
        "#xtranslate T(<x>, <y>) => [<x> + <y>]\n"
        "#define TWICE(a) (a + a)\n"
        "#define LIMIT 10\n");
  Write("inc.ch", "#define INC 1\n   x := INC\n");
  const std::string start = "FUNCTION Main()\n";
  const char* const bodies[] = {
      // every terminal a plain line may hold, keywords and abbreviations too
      "   x := a->b + $c > d >= e < f <= g . h == i & j , k # l <> m != n + o ++ p -- q - r / s * t % u ^ v ** w\n"
      "   y := .or. .and. .not. .t. .f. ! (1) [2] {3} = 4 += 5 -= 6 *= 7 /= 8 := 9 : 10 | 11 @ 12 ; 13 ? 14\n"
      "   z := 1.5 .5 \"s\" 's' \"\" '' \\a \\ \\n.x M->v MEMVAR->w FIELD->f x->END1\n"
      "   ANNOUNCE TRY ENDTRY CATCH THROW BEGIN SEQUENCE BREAK RECOVER USING DECLARE DO WITH CASE\n"
      "   ENDCASE OTHERWISE WHILE EXIT LOOP END ENDDO PROCEDURE _FIELD LOCAL PRIVATE PUBLIC RETURN\n"
      "   EXTERN IN FOR TO NEXT STEP FUNCTION IF IIF ELSE ELSEIF ENDIF NIL STATIC MAIN _ObjNewClass\n"
      "   _ObjClassData _ObjClassMethod _ObjEndClass ALIAS DATE NUMERIC LOGICAL AS retu func endd\n",
      // rules applied to plain lines, statements split at ";"
      "   ? 1, TWICE(2), LIMIT\n   SET ON ; x := T(1, 2)\n   a := 1; b := 2 ;c := 3\n",
      // blanks only, tabs, empty lines, comments of every form
      "   \n\t\n\n   // a comment\n   x := 1 // after\n   && old\n* a comment line\n   ** another\n"
      "   y := /* inside */ 2\n   /* over\n   lines */ z := 3\n   w := 4 && tail\n",
      // lines that go on: continuations, strings left open, an escaped line end
      "   x := 1 + ;\n      2\n   y := 3 ; // more\n      + 4\n   s := \"open\n   t := 'open\n   u := \\\n   v\n",
      // directives between plain lines, conditionals that skip them
      "   a := 1\n#define NEW 2\n   b := NEW\n#ifdef NOPE\n   c := 3\n#else\n   d := 4\n#endif\n#ifndef NOPE\n   e := 5\n"
      "#endif\n#include \"inc.ch\"\n   f := INC\n#command GO => Go()\n   GO\n",
      // an SQL block: plain lines and COLUMN lines inside
      "   BEGINSQL ALIAS qry\n   SELECT a, b FROM %table:items% WHERE x = %exp:y%\n   COLUMN d AS DATE\n"
      "   ORDER BY a\n   ENDSQL\n   n := 1\n",
      // errors after plain tokens: a syntax error, a bad character, brackets
      "   x := 1\n   y => 2 \x80\n",
      "   x := 1\n   y := 2 \x80 =>\n",
      "   x := (1\n",
      "   x := 1\n   y := 2 \x80",
      // no final line end, CR LF and lone CR line ends
      "   x := 1\r\n   y := 2\r   z := 3",
  };
  for (const char* body : bodies) ExpectSame(start + body + "RETURN NIL\n");
  // A file's first line and an include's lines.
  ExpectSame("   x := 1\n");
  ExpectSame("x");
  ExpectSame("");
}

// The shortcut is taken: plain lines reduce nothing.
TEST_F(PlainLinesTest, PlainLinesSkipTheGrammar) {
  const std::string text = "FUNCTION Main()\n   x := 1\n   y := x + 2\nRETURN NIL\n";
  EXPECT_LT(Process(text, true).reductions, Process(text, false).reductions);
}

}  // namespace
