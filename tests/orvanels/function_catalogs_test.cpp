// The built-in function catalogs of ConnectionManager: counts, order, the
// rows users read verbatim, and the label/snippet notation of every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orvanels/connection_manager.h"
#include "text_fingerprint.h"

namespace {

using Catalog = std::vector<std::vector<std::string>>;

std::vector<std::string> Column(const Catalog& catalog, size_t cell) {
  std::vector<std::string> column;
  for (const auto& row : catalog) column.push_back(row.at(cell));
  return column;
}

const std::vector<std::string>* FindRow(const Catalog& catalog, const std::string& name) {
  for (const auto& row : catalog)
    if (row[0] == name) return &row;
  return nullptr;
}

// The parameter words of a Norel label, after checking the frame
// "NAME( w, w )" or "NAME(  )"; an empty optional when the label is malformed.
std::optional<std::vector<std::string>> LabelWords(const std::string& name, const std::string& label) {
  if (label.rfind(name + "(", 0) != 0) return std::nullopt;
  std::string rest = label.substr(name.size() + 1);
  if (rest == "  )") return std::vector<std::string>{};
  if (rest.size() < 4 || rest.front() != ' ' || rest.substr(rest.size() - 2) != " )") return std::nullopt;
  rest = rest.substr(1, rest.size() - 3) + ", ";
  std::vector<std::string> words;
  for (size_t start = 0, comma; (comma = rest.find(", ", start)) != std::string::npos; start = comma + 2)
    words.push_back(rest.substr(start, comma - start));
  return words;
}

std::string SnippetFor(const std::string& name, const std::vector<std::string>& words) {
  if (words.empty()) return name + "(  )";
  std::string snippet = name + "(";
  for (size_t k = 0; k < words.size(); ++k)
    snippet += (k ? ", ${" : " ${") + std::to_string(k + 1) + ":" + words[k] + "}";
  return snippet + " )";
}

}  // namespace

TEST(NorelFunctionCatalog, HoldsTheNamesInCatalogOrder) {
  Catalog catalog = ConnectionManager::getNorelFunctions();
  ASSERT_EQ(catalog.size(), 960u);
  std::vector<std::string> names = Column(catalog, 0);
  EXPECT_EQ(TextFingerprint(names), 0x13ce4fb876ecc371ULL);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 960u);

  EXPECT_EQ(names.front(), "__ACCFILTERBLOCK");
  EXPECT_EQ(names.back(), "YEAR");
  auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_EQ(at("AADD"), 78);  // every name with a leading "_" comes first
  EXPECT_EQ(at("__XCHGHCONS") + 1, at("_DBSKIPPER"));
  EXPECT_EQ(at("_VTREADBYTES") + 1, at("AADD"));
  EXPECT_EQ(at("FT_FUSE") + 1, at("FTPVERSION"));
  EXPECT_EQ(at("VARGET") + 1, at("VARGET_A"));
  EXPECT_EQ(at("VARGET_A") + 1, at("VARGETA"));
  // The list, not an alphabetical rule, decides: DEVOVEV stands after VEKPARSEFULL.
  EXPECT_EQ(at("VEKPARSEFULL") + 1, at("DEVOVEV"));
  EXPECT_EQ(at("DEVOVEV") + 1, at("W2BIN"));
}

TEST(NorelFunctionCatalog, RowsGivenInFullAreExact) {
  const std::vector<std::vector<std::string>> rows = {
      {"__ACCFILTERBLOCK", "Norel Function", "__ACCFILTERBLOCK( block )", "__ACCFILTERBLOCK( ${1:block} )"},
      {"DATE", "Retorna a data do sistema como sendo um valor do tipo data.", "DATE(  )", "DATE(  )"},
      {"AADD",
       "A função AADD() adiciona um novo elemento no final de um array, aumentando o seu tamanho. O conteúdo do novo "
       "elemento será o resultado fornecido pela expressão.",
       "AADD( array, any )", "AADD( ${1:array}, ${2:any} )"},
      {"DTOC", "Converte uma data em uma String.", "DTOC( date, character )", "DTOC( ${1:date}, ${2:character} )"},
      {"DBSEEK", "Localiza um registro com determinado valor da expressão de chave de índice.", "DBSEEK( any, LO, LO )",
       "DBSEEK( ${1:any}, ${2:LO}, ${3:LO} )"},
      {"HTTPSETPART", "Norel Function", "HTTPSETPART( LR )", "HTTPSETPART( ${1:LR} )"},
      {"DEC_ADD", "Norel Function", "DEC_ADD( FR, FR )", "DEC_ADD( ${1:FR}, ${2:FR} )"},
      {"EXECLIB", "Norel Function", "EXECLIB( json )", "EXECLIB( ${1:json} )"},
      {"REFLECTION.GETDATAVALUE", "Norel Function", "REFLECTION.GETDATAVALUE( object, character )",
       "REFLECTION.GETDATAVALUE( ${1:object}, ${2:character} )"},
      {"HMGET", "Norel Function", "HMGET( object, any, any )", "HMGET( ${1:object}, ${2:any}, ${3:any} )"},
      {"ASCAN", "Busca um elemento em um vetor.", "ASCAN( any, any, numeric, numeric )",
       "ASCAN( ${1:any}, ${2:any}, ${3:numeric}, ${4:numeric} )"},
      {"__LOADRMT", "Norel Function", "__LOADRMT( character, any, any, any, any, any, any, any, any, any, any )",
       "__LOADRMT( ${1:character}, ${2:any}, ${3:any}, ${4:any}, ${5:any}, ${6:any}, ${7:any}, ${8:any}, ${9:any}, "
       "${10:any}, ${11:any} )"},
      {"DBGOTO", "Posiciona a tabela corrente em um determinado registro, conforme a ordem física (sequência sobre o",
       "DBGOTO( numeric )", "DBGOTO( ${1:numeric} )"},
      {"USEREXCEPTION", "Força um erro, na linguagem Norel, para que possa ser tratado posteriormente.",
       "USEREXCEPTION( character )", "USEREXCEPTION( ${1:character} )"},
      {"BIN2STR", "Norel Function", "BIN2STR( character, any, LO )", "BIN2STR( ${1:character}, ${2:any}, ${3:LO} )"},
      {"SLEEP", "Faz com que a thread corrente deixe de ser executada de acordo com o valor informado como parametro.",
       "SLEEP( numeric )", "SLEEP( ${1:numeric} )"},
  };
  Catalog catalog = ConnectionManager::getNorelFunctions();
  for (const auto& expected : rows) {
    const std::vector<std::string>* row = FindRow(catalog, expected[0]);
    ASSERT_NE(row, nullptr) << expected[0];
    EXPECT_EQ(*row, expected);
  }
  // Every row the table above gives without a Portuguese sentence says so plainly.
  std::set<std::string> sentences;
  for (const auto& expected : rows)
    if (expected[1] != "Norel Function") sentences.insert(expected[0]);
  for (const auto& row : catalog)
    if (!sentences.count(row[0])) {
      EXPECT_EQ(row[1], "Norel Function") << row[0];
    }
}

TEST(NorelFunctionCatalog, EveryRowFollowsTheNotation) {
  const std::set<std::string> words = {"character", "numeric", "date", "array", "block", "object",
                                       "json",      "any",     "LO",   "LR",    "FR"};
  for (const auto& row : ConnectionManager::getNorelFunctions()) {
    ASSERT_EQ(row.size(), 4u);
    const std::string& name = row[0];
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_."), std::string::npos) << name;
    std::optional<std::vector<std::string>> parameters = LabelWords(name, row[2]);
    ASSERT_TRUE(parameters) << row[2];
    for (const std::string& word : *parameters) EXPECT_TRUE(words.count(word)) << name << ": " << word;
    EXPECT_EQ(row[3], SnippetFor(name, *parameters));
  }
}

TEST(NorelFunctionCatalog, VariadicBuiltInsListTheirRunOfAny) {
  struct Case {
    const char* name;
    std::vector<std::string> fixed;
    size_t anys;
  } cases[] = {
      {"ARRAY", {"numeric"}, 16}, {"EVAL", {"block"}, 28},        {"CONOUT", {}, 24},          {"QOUT", {}, 24},
      {"IPCGO", {"character"}, 48}, {"TCSPEXEC", {"character"}, 60}, {"__LOADRMT", {"character"}, 10},
  };
  Catalog catalog = ConnectionManager::getNorelFunctions();
  for (const Case& c : cases) {
    const std::vector<std::string>* row = FindRow(catalog, c.name);
    ASSERT_NE(row, nullptr) << c.name;
    std::vector<std::string> expected = c.fixed;
    expected.insert(expected.end(), c.anys, "any");
    EXPECT_EQ(LabelWords(c.name, (*row)[2]), expected) << c.name;
  }
  const std::string tcspexec = (*FindRow(catalog, "TCSPEXEC"))[3];
  EXPECT_TRUE(tcspexec.ends_with(", ${61:any} )")) << tcspexec;
}

TEST(NorelFunctionCatalog, CallsReturnIndependentEqualLists) {
  Catalog first = ConnectionManager::getNorelFunctions();
  Catalog second = ConnectionManager::getNorelFunctions();
  EXPECT_EQ(first, second);
  first[0][0] = "CHANGED";
  first.pop_back();
  EXPECT_EQ(second.size(), 960u);
  EXPECT_EQ(second[0][0], "__ACCFILTERBLOCK");
  EXPECT_EQ(ConnectionManager::getNorelFunctions(), second);
}

TEST(FourGLFunctionCatalog, AllRowsExact) {
  const Catalog expected = {
      {"CONNECT TO", "4GL DB Function", "CONNECT TO dbName DBTYPE dbType AS aliasConn USER username USING password",
       "CONNECT TO ${1:any} DBTYPE ${2:any} AS ${3:any} USER ${4:any} USING ${5:any}"},
      {"DBTABLEEXISTS", "4GL DB Function", "DBTABLEEXISTS( cName )", "DBTableExists(${1:any} )"},
      {"DISCONNECT", "4GL DB Function", "DISCONNECT alias", "DISCONNECT ${1:any}"},
      {"DISCONNECT ALL", "4GL DB Function", "DISCONNECT ALL", "DISCONNECT ALL"},
      {"GETDBSID", "4GL DB Function", "GETDBSID( dLogonDT )", "GETDBSID(${1:character} )"},
      {"GETDBTYPECONNECTED", "4GL DB Function", "GETDBTYPECONNECTED()", "GETDBTYPECONNECTED()"},
      {"SET CONNECTION", "4GL DB Function", "SET CONNECTION alias", "SET CONNECTION ${1:character}"},
      {"SETORACLESTMTCACHE", "4GL DB Function", "SETORACLESTMTCACHE( paramLogic, paramNumeric )",
       "SETORACLESTMTCACHE(${1:LO}, ${2:numeric} )"},
      {"SPEXISTS", "4GL DB Function", "SPEXISTS(cName)", "SPEXISTS(${1:character} )"},
      {"SETFINISHAPPHANDLER", "4GL Function", "SETFINISHAPPHANDLER( cNome_Funcao, cParametros )",
       "SETFINISHAPPHANDLER( ${1:character},${2:character} )"},
      {"ADDMEMBER", "4GL Function", "ADDMEMBER( cNomeVar, cNomeMembro, cTipoMembro )",
       "ADDMEMBER( ${1:character}, ${2:character}, ${3:character} )"},
      {"ARRAYADDITEM", "4GL Function", "ArrayAddItem( aName, nQtdade, nInitPos )",
       "ArrayAddItem( ${1:character}, ${2:numeric}, ${3:numeric} )"},
      {"ARRAYDELETEITEM", "4GL Function", "ARRAYDELETEITEM( aName, nQtdade <Optional>, nInitPos <Optional> )",
       "ARRAYDELETEITEM( ${1:character}, ${2:numeric}, ${3:numeric} )"},
      {"ARRAYLENGTH", "4GL Function", "ARRAYLENGTH( aName )", "ARRAYLENGTH( ${1:any} )"},
      {"fgl_getenv", "4GL Function", "fgl_getenv( cNomeVar )", "fgl_getenv( ${1:character} )"},
      {"fgl_getresource", "4GL Function", "fgl_getresource( cName )", "fgl_getresource( ${1:character} )"},
      {"fgl_setenv", "4GL Function", "fgl_setenv( cNomeVar, cValorVar <Optional> )",
       "fgl_setenv( ${1:character}, ${2:character} )"},
      {"fgl_setresource", "4GL Function", "fgl_setresource( cName, cChave <Optional> )",
       "fgl_setresource( ${1:character}, ${2:character} )"},
      {"FIND4GLFUNCTION", "4GL Function", "Find4GLFunction( cParam1,nParam2 )",
       "Find4GLFunction( ${1:character},${2:numeric} )"},
      {"FINDOBJECT", "4GL Function", "FINDOBJECT( cArq )", "FINDOBJECT( ${1:character} )"},
      {"GETPROFILEPATH", "4GL Function", "GETPROFILEPATH()", "GETPROFILEPATH()"},
      {"GETSRVVERSION", "4GL Function", "GETSRVVERSION()", "GETSRVVERSION()"},
      {"GETTICKCOUNT", "4GL Function", "GETTICKCOUNT()", "GETTICKCOUNT()"},
      {"REFRESHDATA", "4GL Function", "REFRESHDATA()", "REFRESHDATA()"},
      {"SETCLIENTDECIMALSYMBOL", "4GL Function", "SETCLIENTDECIMALSYMBOL( cParam1 )",
       "SETCLIENTDECIMALSYMBOL( ${1:character} )"},
      {"SHOWINFMEM", "4GL Function", "SHOWINFMEM( cParam1,aParam2 )", "SHOWINFMEM( ${1:character}, ${2:any} )"},
      {"SETFINISHREPORTHANDLER", "4GL Function", "SETFINISHREPORTHANDLER( cFunc )",
       "SETFINISHREPORTHANDLER( ${1:character} )"},
  };
  Catalog catalog = ConnectionManager::get4GLFunctions();
  ASSERT_EQ(catalog.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(catalog[i], expected[i]) << "row " << i + 1;

  catalog[0][0] = "CHANGED";
  EXPECT_EQ(ConnectionManager::get4GLFunctions(), expected);
}
