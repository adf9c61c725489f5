// The build-time generator of the completion vocabularies: a bad data row
// must stop the build, naming the file and line, and leave no output.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

struct GenResult {
  int status;
  std::string stderrText;
  std::string output;
};

GenResult Generate(const TempDir& dir, const std::string& kind, const std::string& data) {
  const std::string input = dir.Write("rows.txt", data);
  const std::string output = dir / "rows.cpp";
  ChildProcess gen(CATALOG_GEN_BIN, {kind, "Symbol", input, output});
  std::optional<int> status = gen.WaitExit();
  return {status.value_or(-1), gen.Stderr(), ReadFile(output)};
}

std::string Row(std::initializer_list<std::string> cells) {
  std::string line;
  for (const std::string& cell : cells) line += (line.empty() ? "\"" : "\t\"") + cell + "\"";
  return line + "\n";
}

}  // namespace

TEST(CatalogGen, BadRowsFailWithTheirLine) {
  const std::string good = Row({"DTOC", "Norel Function", "DTOC( date, character )", "DTOC( ${1:date}, ${2:character} )"});
  struct Case {
    const char* kind;
    std::string data;
    std::string error;  // after "<file>:"
  } cases[] = {
      {"norel-functions", "# comment\n" + good + Row({"DATE", "Norel Function", "DATE(  )"}),
       "3: error: expected 4 cells, found 3"},
      {"norel-functions", good + Row({"DATE", "Norel Function", "DATA(  )", "DATE(  )"}),
       "2: error: label does not begin with the name and \"(\""},
      {"norel-functions", good + Row({"DATE", "Norel Function", "DATE(  )", "DATE( )"}),
       "2: error: snippet does not match the label; expected \"DATE(  )\""},
      {"norel-functions", good + Row({"DATE", "Norel Function", "DATE( date )", "DATE( ${2:date} )"}),
       "2: error: snippet does not match the label; expected \"DATE( ${1:date} )\""},
      {"norel-functions", good + Row({"AT", "Norel Function", "AT( logical )", "AT( ${1:logical} )"}),
       "2: error: unknown parameter word \"logical\""},
      {"norel-functions", good + Row({"AT", "Norel Function", "AT( date,character )", "AT( ${1:date,character} )"}),
       "2: error: unknown parameter word \"date,character\""},
      {"norel-functions", good + Row({"AT", "Norel Function", "AT(date )", "AT(${1:date} )"}),
       "2: error: label's parameters are not \"( \" words \" )\" or \"(  )\""},
      {"norel-functions", good + "\n" + good, "3: error: duplicate name \"DTOC\" (first on line 1)"},
      {"norel-functions", Row({"dtoc", "Norel Function", "dtoc(  )", "dtoc(  )"}),
       "1: error: name \"dtoc\" holds a character other than A-Z, 0-9, _ and ."},
      {"norel-functions", Row({"DATE", "Norel Function", "DATE(  )", "DATE(  )"}) + "\"DATE\" \"x\"\n",
       "2: error: expected a tab or the end of the line at column 7"},
      {"norel-functions", "\"DATE\t\"x\"\n", "1: error: cell at column 1 has no closing double quote"},
      {"norel-functions", Row({"DATE", "Fun\xE7\xE3o", "DATE(  )", "DATE(  )"}), "1: error: cell is not valid UTF-8"},
      {"norel-functions", Row({"DATE", "", "DATE(  )", "DATE(  )"}), "1: error: empty cell"},
      {"4gl-functions", Row({"SPEXISTS", "4GL DB Function", "SPEXIST(cName)", "SPEXISTS(${1:character} )"}),
       "1: error: label does not begin with the name"},
      {"4gl-functions", Row({"SPEXISTS", "4GL DB Function", "SPEXISTS(cName)", "SPEXISTS(${1:character}, ${3:any} )"}),
       "1: error: placeholder 2 expected"},
      {"4gl-functions", Row({"SPEXISTS", "4GL DB Function", "SPEXISTS(cName)", "SPEXISTS(${1:text} )"}),
       "1: error: unknown parameter word \"text\""},
      {"keywords", Row({"IF"}) + Row({"ELSE"}) + Row({"IF"}), "3: error: duplicate name \"IF\" (first on line 1)"},
      {"keywords", Row({"IF", "ELSE"}), "1: error: expected 1 cell, found 2"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    GenResult run = Generate(dir, c.kind, c.data);
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_EQ(run.stderrText, dir / "rows.txt:" + c.error + "\n");
    EXPECT_EQ(run.output, "") << c.error;
  }
}

TEST(CatalogGen, GoodRowsBecomeConstants) {
  TempDir dir;
  GenResult run = Generate(dir, "norel-functions",
                     Row({"DTOC", "Converte uma data\\", "DTOC( date )", "DTOC( ${1:date} )"}) +
                         Row({"DATE", "Retorna a fun\xC3\xA7\xC3\xA3o", "DATE(  )", "DATE(  )"}));
  EXPECT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(run.output.find("std::span<const CatalogRowText> Symbol()"), std::string::npos);
  EXPECT_NE(run.output.find(R"x({"DTOC"sv, "Converte uma data\\"sv, "DTOC( date )"sv, "DTOC( ${1:date} )"sv},)x"),
            std::string::npos);
  EXPECT_NE(run.output.find(R"("Retorna a fun\303\247\303\243o"sv)"), std::string::npos);

  run = Generate(dir, "keywords", "# two\n" + Row({"BEGINSQL "}) + Row({"controlkey"}));
  EXPECT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(run.output.find("const std::vector<std::string> Symbol = {\n    \"BEGINSQL \",\n    \"controlkey\",\n};"),
            std::string::npos);
}
