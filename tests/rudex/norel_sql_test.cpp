// Embedded SQL in Norel sources compiled into the SQL layer's nodes.
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "lib_base/quitexception.h"
#include "rudex/sqlnodes.h"
#include "vm/env/localenv.h"

namespace {

std::vector<tInstrVar*> SqlChildren(tInstrVar* node, bool& known) {
  auto* sql = dynamic_cast<t4GLSQLStmtAbs*>(node);
  known = sql != nullptr;
  return sql ? sql->operands : std::vector<tInstrVar*>{};
}

// Cursor options "i<insensitive>s<scroll>h<hold>", kinds, directions, the explicit AS and the fetch flag.
std::string SqlMark(tInstrVar* node) {
  if (auto* declare = dynamic_cast<t4GLDeclareCursorStmt*>(node))
    return "i" + std::to_string(declare->insensitive) + "s" + std::to_string(declare->scroll) + "h" +
           std::to_string(declare->hold);
  if (auto* direction = dynamic_cast<t4GLFetchDir*>(node)) return "k" + std::to_string(direction->kind);
  if (auto* readType = dynamic_cast<t4GLCurReadType*>(node)) return "k" + std::to_string(readType->kind);
  if (auto* field = dynamic_cast<t4GLField*>(node)) return "d" + std::to_string(field->direction);
  if (auto* item = dynamic_cast<t4GLSelect_Expression*>(node)) return item->explicitAs ? "as" : "";
  if (auto* fetch = dynamic_cast<t4GLFetchStmt*>(node)) return fetch->fetchFlag ? "f1" : "";
  if (auto* prepare = dynamic_cast<t4GLPrepareStmt*>(node)) return prepare->statementName.Str();
  return "";
}

using V = std::vector<std::string>;

class NorelSqlTest : public NorelCompileTest {
 protected:
  NorelSqlTest() {
    RegisterSqlNodes();
    norel_dump::extraChildren = SqlChildren;
    norel_dump::extraMark = SqlMark;
  }
  ~NorelSqlTest() override {
    norel_dump::extraChildren = nullptr;
    norel_dump::extraMark = nullptr;
  }

  // The dump of the statements of F between its heading and RETURN 1.
  std::string Statements(const std::string& lines, bool withLines = false) {
    if (!Compile("FUNCTION F()\n" + lines + "RETURN 1\n")) return "error: " + message;
    const std::string body = Body("F", withLines);
    const size_t open = body.find('(');
    return body.substr(open + 1, body.rfind(", 72") - open - 1);
  }
};

struct Case {
  const char* lines;
  const char* dump;
};

TEST_F(NorelSqlTest, CursorStatements) {
  const Case cases[] = {
      {"PREPARE s1 FROM \"select * from t\"\n", "1049 S1(27 S1, 2(25 'select * from t'))"},
      {"PREPARE s1 FROM txt\n", "1049 S1(27 S1, 2(31 TXT))"},
      {"EXECUTE s1\n", "1050(27 S1, -, -)"},
      {"DECLARE c1 SCROLL CURSOR FOR s1\n", "1107 i0s1h0(27 C1, 27 S1, -)"},
      {"DECLARE c1 INSENSITIVE CURSOR WITH HOLD FOR s1 FOR UPDATE\n", "1107 i1s0h1(27 C1, 27 S1, 1058 k1(-))"},
      {"DECLARE c1 CURSOR FOR s1 FOR UPDATE OF a, b\n", "1107 i0s0h0(27 C1, 27 S1, 1058 k2(2(31 A, 31 B)))"},
      {"DECLARE c1 CURSOR FOR s1 FOR READ ONLY\n", "1107 i0s0h0(27 C1, 27 S1, -)"},
      {"DECLARE c1 CURSOR FOR SELECT a FROM t\n\n",
       "1015 i0s0h0(27 C1, 1010(1002(2(31 A)), -, 1005(1000(1013(27 T, -))), -, -, -, -, -), -)"},
      {"DECLARE CURSORNAME(cn) SCROLL CURSOR FOR s1\n", "1083 i0s1h0(27 CN, 27 S1, -)"},
      {"OPEN c1\n", "1057(27 C1, -)"},
      {"OPEN c1 USING a, b + 1\n", "1057(27 C1, 2(31 A, 16(31 B, 25 1)))"},
      {"OPEN CURSORNAME(cn)\n", "1087(27 CN, -)"},
      {"CLOSE c1\n", "1056(27 C1)"},
      {"CLOSE CURSORNAME(cn)\n", "1086(27 CN)"},
      {"FREE c1\n", "1051(27 C1)"},
      {"FREE CURSORNAME(cn)\n", "1085(27 CN)"},
      {"FREE STMTNAME(sn)\n", "1085(27 SN)"},
      {"FETCH c1 INTO a, b\n", "1017(1016 k0(-), 27 C1, 1004(2(31 A, 31 B)))"},
      {"FETCH NEXT c1 INTO x\n", "1017(1016 k0(-), 27 C1, 1004(2(31 X)))"},
      {"FETCH PRIOR c1 INTO x\n", "1017(1016 k1(-), 27 C1, 1004(2(31 X)))"},
      {"FETCH PREVIOUS c1 INTO x\n", "1017(1016 k2(-), 27 C1, 1004(2(31 X)))"},
      {"FETCH FIRST c1 INTO x\n", "1017(1016 k3(-), 27 C1, 1004(2(31 X)))"},
      {"FETCH CURRENT c1 INTO x\n", "1017(1016 k4(-), 27 C1, 1004(2(31 X)))"},
      {"FETCH LAST c1 INTO x\n", "1017(1016 k5(-), 27 C1, 1004(2(31 X)))"},
      {"FETCH ABSOLUTE 5 c1 INTO x\n", "1017(1016 k6(25 5), 27 C1, 1004(2(31 X)))"},
      {"FETCH RELATIVE -1 c1 INTO x\n", "1017(1016 k7(33 op1(25 1)), 27 C1, 1004(2(31 X)))"},
      {"FETCH CURSORNAME(cn) INTO x\n", "1084 f1(1016 k0(-), 27 CN, 1004(2(31 X)))"},
      {"PUT c1\n", "1066(27 C1, -)"},
      {"PUT c1 FROM a, 2\n", "1066(27 C1, 2(31 A, 25 2))"},
      {"PUT CURSORNAME(cn)\n", "1088(27 CN, -)"},
      {"PUT CURSORNAME(cn) FROM a\n", "1088(27 CN, 2(31 A))"},
      {"DELETE FROM t\nWHERE a = 1\n", "1024(-, 1005(1000(1013(27 T, -))), 1007(34 =0(31 A, 25 1)))"},
      {"DELETE FROM t\n", "1024(-, 1005(1000(1013(27 T, -))), -)"},
      {"continueforeach\n", "1072"},
  };
  for (const Case& c : cases) EXPECT_EQ(Statements(c.lines), c.dump) << c.lines;
}

TEST_F(NorelSqlTest, SelectStatements) {
  const Case cases[] = {
      {"SELECT a, b FROM t\nWHERE x = 1 orderby a descendnt\n",
       "1010(1002(2(31 A, 31 B)), -, 1005(1000(1013(27 T, -))), 1007(34 =0(31 X, 25 1)), -, -, "
       "1008(2(1018 d1(31 A))), -)"},
      {"SELECT * FROM t, u\n", "1010(1002(2(1025)), -, 1005(1000(1013(27 T, -), 1013(27 U, -))), -, -, -, -, -)"},
      {"SELECT a x, b AS y FROM t\n",
       "1010(1002(2(1055(31 A, 27 X), 1055 as(31 B, 27 Y))), -, 1005(1000(1013(27 T, -))), -, -, -, -, -)"},
      {"SELECT a\nINTO v FROM t\n", "1010(1002(2(31 A)), 1004(2(31 V)), 1005(1000(1013(27 T, -))), -, -, -, -, -)"},
      {"SELECT a FROM t\ngroupby a orderby a, b ascendnt\n",
       "1010(1002(2(31 A)), -, 1005(1000(1013(27 T, -))), -, 1009(31 A), -, 1008(2(1018 d0(31 A), 1018 d2(31 B))), "
       "-)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Statements(c.lines), c.dump) << c.lines;
}

TEST_F(NorelSqlTest, IntoAndWhereStartNewLines) {
  // On the FETCH line INTO is the clause; after a select list on the same line it is a column alias.
  EXPECT_EQ(Statements("FETCH c1\nINTO a\n"), "1017(1016 k0(-), 27 C1, 1004(2(31 A)))");
  EXPECT_EQ(Statements("SELECT a INTO FROM t\n"),
            "1010(1002(2(1055(31 A, 27 INTO))), -, 1005(1000(1013(27 T, -))), -, -, -, -, -)");
  EXPECT_EQ(Statements("SELECT a FROM t WHERE x = 1\n").rfind("error: ", 0), 0u);
  EXPECT_EQ(Statements("SELECT a FROM t\nWHERE x = 1\n", true),
            "1010@2(1002@2(2@2(31@2 A)), -, 1005@2(1000@2(1013@2(27@2 T, -))), 1007@3(34@3 =0(31@3 X, 25@3 1)), -, "
            "-, -, -)");
}

TEST_F(NorelSqlTest, FindExpansion) {
  const Case cases[] = {
      {"fnndabl c1 INTO a, b dbnameabl db FOR SELECT x FROM t\n",
       "2(64 CONNECTTODB(31 SESSION, 27 CONNECTTODB, 2(27 DB)), "
       "1015 i0s0h0(27 C1, 1010(1002(2(31 X)), -, 1005(1000(1013(27 T, -))), -, -, -, -, -), 1058 k0(-)), "
       "1057(27 C1, -), "
       "1017(1016 k0(-), 27 C1, 1004(2(31 A, 31 B))), "
       "49 ABLAVAILABLE(27 ABLAVAILABLE, 2(31 A, 31 B)))"},
      {"fnndabl LAST c1 dbnameabl db FOR SELECT x FROM t\n",
       "2(64 CONNECTTODB(31 SESSION, 27 CONNECTTODB, 2(27 DB)), "
       "1015 i0s0h0(27 C1, 1010(1002(2(31 X)), -, 1005(1000(1013(27 T, -))), -, -, -, -, -), 1058 k0(-)), "
       "1057(27 C1, -))"},
      {"fnndabl CURSORNAME(cn) INTO a dbnameabl db FOR SELECT x FROM t\n",
       "2(1083 i0s0h0(27 CN, 1010(1002(2(31 X)), -, 1005(1000(1013(27 T, -))), -, -, -, -, -), 1058 k0(-)), "
       "1087(27 CN, -), "
       "1084 f1(1016 k0(-), 27 CN, 1004(2(31 A))), "
       "49 ABLAVAILABLE(27 ABLAVAILABLE, 2(31 A)))"},
      // The call's arguments are copies of the targets as compiled, whatever their kind (a copied call,
      // like a stored one, finds its name when it first runs).
      {"fnndabl c1 INTO a[1], @z, f(1) dbnameabl db FOR SELECT x FROM t\n",
       "2(64 CONNECTTODB(31 SESSION, 27 CONNECTTODB, 2(27 DB)), "
       "1015 i0s0h0(27 C1, 1010(1002(2(31 X)), -, 1005(1000(1013(27 T, -))), -, -, -, -, -), 1058 k0(-)), "
       "1057(27 C1, -), "
       "1017(1016 k0(-), 27 C1, 1004(2(60(31 A, 93(25 1)), 61(31 Z), 50 F(27 F, 93(25 1))))), "
       "49 ABLAVAILABLE(27 ABLAVAILABLE, 2(60(31 A, 93(25 1)), 61(31 Z), 50(27 F, 93(25 1)))))"},
      // Without a FOR select fnndabl builds nothing.
      {"fnndabl c1 INTO a dbnameabl db\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Statements("x := 0\n" + std::string(c.lines)), std::string("36(31 X, 25 0)") + (*c.dump ? ", " : "") + c.dump) << c.lines;
}

TEST_F(NorelSqlTest, ForeachAblExpansion) {
  EXPECT_EQ(Statements("foreachabl c1 INTO a dbnameabl db FOR SELECT x FROM t\n  n := n + 1\n  m := 2\nendforeach\n"),
            "2(64 CONNECTTODB(31 SESSION, 27 CONNECTTODB, 2(27 DB)), "
            "1015 i0s0h0(27 C1, 1010(1002(2(31 X)), -, 1005(1000(1013(27 T, -))), -, -, -, -, -), 1058 k0(-)), "
            "1057(27 C1, -), "
            "1073(34 =0(25 1, 25 1), "
            "64 CONNECTTODB(31 SESSION, 27 CONNECTTODB, 2(27 DB)), "
            "1017(1016 k0(-), 27 C1, 1004(2(31 A))), "
            "12(34 =0(49 ABLAVAILABLE(27 ABLAVAILABLE, 2(31 A)), 25 .F.), 1075, -), "
            "36(31 N, 16(31 N, 25 1)), 36(31 M, 25 2)), "
            "1056(27 C1))");
  // Every node of the expansion takes the keyword's line.
  const std::string dump =
      Statements("x := 0\nFOREACHABL c1 INTO a dbnameabl db FOR SELECT x FROM t\nendforeach\n", true);
  EXPECT_NE(dump.find("1073@3(34@3 =0(25@3 1, 25@3 1), 64@3 CONNECTTODB(31@3 SESSION, 27@3 CONNECTTODB"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("12@3(34@3 =0(49@3 ABLAVAILABLE"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1056@3(27@3 C1)"), std::string::npos) << dump;
  // Without a FOR select it builds nothing.
  EXPECT_EQ(Statements("x := 0\nFOREACHABL c1 INTO a dbnameabl db\n  n := 1\nendforeach\n"), "36(31 X, 25 0)");
}

// Forms the SQL layer cannot run compile without a message into a node that names them.
TEST_F(NorelSqlTest, UnsupportedFormsNameThemselves) {
  const Case cases[] = {
      {"DELETE FROM t\nWHERE CURRENT OF c1\n", "1108 WHERE CURRENT OF"},
      {"DELETE FROM t\nWHERE CURRENT OF CURSORNAME(cn)\n", "1108 WHERE CURRENT OF"},
      {"BEGIN WORK\n", "1108 BEGIN WORK"},
      {"COMMIT WORK\n", "1108 COMMIT WORK"},
      {"ROLLBACK WORK\n", "1108 ROLLBACK WORK"},
      {"FOREACH c1 INTO a\n  n := n + 1\nendforeach\n", "1108 FOREACH"},
      {"FOREACH CURSORNAME(cn) USING k INTO a\nendforeach\n", "1108 FOREACH"},
      {"exitforeach\n", "1108 EXIT FOREACH"},
      {"SELECT a FROM t\nINTO TEMP tt\n", "1108 SELECT ... INTO TEMP"},
      {"SELECT a FROM t\nINTO TEMP tt WITH NO LOG\n", "1108 SELECT ... INTO TEMP"},
      {"DECLARE CURSORNAME(cn) CURSOR FOR SELECT a FROM t\n\n", "1108 DECLARE CURSORNAME ... FOR SELECT"},
      {"FOREACHABL CURSORNAME(cn) INTO a dbnameabl db FOR SELECT x FROM t\nendforeach\n", "1108 FOREACHABL CURSORNAME"},
      {"SELECT DISTINCT a FROM t\n", "1108 SELECT DISTINCT"},
      {"SELECT UNIQUE a FROM t\n", "1108 SELECT UNIQUE"},
      {"SELECT a FROM t\ngroupby a HAVING a > 1\n", "1108 HAVING"},
      {"SELECT a FROM t LEFT JOIN u ON t.k = u.k\n", "1108 JOIN"},
      {"SELECT a FROM OUTER t\n", "1108 OUTER"},
      {"SELECT a FROM t, OUTER (u, v)\n", "1108 OUTER"},
      {"SELECT a FROM (SELECT b FROM u\n)\n", "1108 sub-select"},
      {"SELECT a || b FROM t\n", "1108 ||"},
      {"EXECUTE s1 USING a\n", "1108 EXECUTE ... USING"},
      {"OPEN CURSORNAME(cn) USING a\n", "1108 OPEN CURSORNAME ... USING"},
      // The form stands for the whole statement it is part of.
      {"DECLARE c1 CURSOR FOR SELECT DISTINCT a FROM t\n\n", "1108 SELECT DISTINCT"},
      {"fnndabl c1 INTO a dbnameabl db FOR SELECT a FROM t\ngroupby a HAVING a > 1\n", "1108 HAVING"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Statements(c.lines), c.dump) << c.lines;
    EXPECT_EQ(Warnings(), V{}) << c.lines;
  }
  // A form inside a FOREACHABL body is the body's statement, not the loop's.
  const std::string loop = Statements("FOREACHABL c1 INTO a dbnameabl db FOR SELECT x FROM t\nBEGIN WORK\nendforeach\n");
  EXPECT_NE(loop.find("1108 BEGIN WORK), 1056(27 C1))"), std::string::npos) << loop;
}

TEST_F(NorelSqlTest, UnsupportedFormRaisesARunTimeError) {
  t4GLUnsupportedStmt statement(7, "BEGIN WORK");
  tLocalEnv frame(nullptr, &env, nullptr);
  try {
    statement.run(&frame, nullptr);
    ADD_FAILURE() << "no run-time error";
  } catch (tQuitException* quit) {
    // Unhandled, the error ends the application with its report.
    const std::string description = env.lastError.description.Str();
    EXPECT_NE(description.find("BEGIN WORK"), std::string::npos) << description;
    delete quit;
  }
}

}  // namespace
