// Readers and writers of the records the fixed-answer requests carry:
// commands and code lenses (code_lens.h), symbol information
// (symbol_information.h), document edits (text_document_edit.h) and the
// diagnostics a code action receives (text_document.h).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "orvanels/code_lens.h"
#include "orvanels/json.h"
#include "orvanels/symbol_information.h"
#include "orvanels/text_document.h"
#include "orvanels/text_document_edit.h"

namespace {

// Reads `json` into `value`; the error as "<member path>: <expected type>",
// empty on success.
template <typename T>
std::string ReadInto(const std::string& json, T& value) {
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  EXPECT_FALSE(document.HasParseError()) << json;
  JsonReader reader(&document);
  try {
    Reflect(reader, value);
  } catch (const std::invalid_argument& e) {
    return reader.GetPath() + ": " + e.what();
  }
  return "";
}

lsLocation Location(const std::string& uri, int line) {
  lsLocation location;
  location.uri.uriText = uri;
  location.range = lsRange{lsPosition{line, 1}, lsPosition{line, 4}};
  return location;
}

}  // namespace

TEST(CodeLensArguments, AreReadByPlace) {
  struct Case {
    std::string json;
    std::string uri;
    int line;
    size_t locations;
    std::string error;
  } cases[] = {
      {R"(["file:///a",{"line":3,"character":1},[{"uri":"file:///b","range":{"start":{"line":2}}},{"uri":"c"}]])",
       "file:///a", 3, 2, ""},
      // Further elements are ignored, whatever they hold.
      {R"(["file:///a",{"line":3},[],"more",7,{"x":[]}])", "file:///a", 3, 0, ""},
      // Missing elements keep their defaults.
      {R"(["file:///a"])", "file:///a", 0, 0, ""},
      {R"([])", "", 0, 0, ""},
      {R"({"0":"file:///a"})", "", 0, 0, ": array"},
      {R"("file:///a")", "", 0, 0, ": array"},
      {R"([5])", "", 0, 0, "/0: std::string"},
      {R"(["a",{"line":"3"}])", "a", 0, 0, "/0/line: int"},
      {R"(["a",{},{"uri":"b"}])", "a", 0, 0, "/0: array"},
      {R"(["a",{},[{"range":{"end":{"character":false}}}]])", "a", 0, 0, "/0/0/range/end/character: int"},
  };
  for (const Case& c : cases) {
    lsCodeLensCommandArguments arguments;
    EXPECT_EQ(ReadInto(c.json, arguments), c.error) << c.json;
    EXPECT_EQ(arguments.documentUri.uriText, c.uri) << c.json;
    EXPECT_EQ(arguments.documentPosition.line, c.line) << c.json;
    EXPECT_EQ(arguments.locations.size(), c.locations) << c.json;
  }

  lsCodeLensCommandArguments arguments;
  ASSERT_EQ(ReadInto(R"(["u",{"line":1,"character":2},[{"uri":"x","range":{"start":{"line":9,"character":1},)"
                     R"("end":{"line":9,"character":4}}},{"uri":"y","range":{"start":{"line":3,"character":1},)"
                     R"("end":{"line":3,"character":4}}}]])",
                     arguments),
            "");
  EXPECT_EQ(arguments.locations, (std::vector<lsLocation>{Location("x", 9), Location("y", 3)}));
  // Written back as the same three-element array.
  EXPECT_EQ(ToJson(arguments),
            R"(["u",{"line":1,"character":2},[{"uri":"x","range":{"start":{"line":9,"character":1},)"
            R"("end":{"line":9,"character":4}}},{"uri":"y","range":{"start":{"line":3,"character":1},)"
            R"("end":{"line":3,"character":4}}}]])");
}

TEST(CodeLensArguments, ACommandReadsItsArgumentsByPlaceToo) {
  lsCommand<lsCodeLensCommandArguments> command;
  EXPECT_EQ(ReadInto(R"({"title":"t","command":"c","arguments":["u",{},[{"uri":"v"}],9]})", command), "");
  EXPECT_EQ(command.title, "t");
  EXPECT_EQ(command.command, "c");
  ASSERT_EQ(command.arguments.locations.size(), 1u);
  EXPECT_EQ(command.arguments.locations[0].uri.uriText, "v");

  lsCommand<lsCodeLensCommandArguments> wrong;
  EXPECT_EQ(ReadInto(R"({"command":"c","arguments":"u"})", wrong), "/arguments: array");
}

TEST(CommandArgs, AreWrittenAsTheUriAndTheEdits) {
  lsCommand<CommandArgs> command;
  command.title = "T";
  command.command = "c";
  command.arguments.documentUri.uriText = "file:///a%20b";
  command.arguments.textEdits.push_back(lsTextEdit{lsRange{lsPosition{0, 0}, lsPosition{0, 2}}, "x"});
  EXPECT_EQ(ToJson(command),
            R"({"title":"T","command":"c","arguments":["file:///a%20b",[{"range":{"start":{"line":0,"character":0},)"
            R"("end":{"line":0,"character":2}},"newText":"x"}]]})");
  command.arguments.textEdits.clear();
  EXPECT_EQ(ToJson(command), R"({"title":"T","command":"c","arguments":["file:///a%20b",[]]})");
}

TEST(CodeLens, WritesCommandOnlyWhenPresentAndDataAlways) {
  lsCodeLens<lsCodeLensUserData, lsCodeLensCommandArguments> lens;
  lens.range = lsRange{lsPosition{1, 2}, lsPosition{3, 4}};
  const std::string range = R"({"start":{"line":1,"character":2},"end":{"line":3,"character":4}})";
  EXPECT_EQ(ToJson(lens), R"({"range":)" + range + R"(,"data":{}})");

  lens.command.emplace();
  lens.command->title = "2 references";
  lens.command->command = "norel.showReferences";
  lens.command->arguments.documentUri.uriText = "u";
  EXPECT_EQ(ToJson(lens), R"({"range":)" + range +
                              R"(,"command":{"title":"2 references","command":"norel.showReferences",)"
                              R"("arguments":["u",{"line":0,"character":0},[]]},"data":{}})");
}

TEST(SymbolInformation, WritesEveryMemberInOrderEmptyNamesIncluded) {
  std::string name = "main";
  std::string container;
  lsSymbolInformation symbol;
  symbol.name = name;
  symbol.kind = lsSymbolKind::Function;
  symbol.location = Location("file:///a.prg", 4);
  symbol.containerName = container;
  const std::string location =
      R"({"uri":"file:///a.prg","range":{"start":{"line":4,"character":1},"end":{"line":4,"character":4}}})";
  EXPECT_EQ(ToJson(symbol), R"({"name":"main","kind":12,"location":)" + location + R"(,"containerName":""})");

  lsSymbolInformation unnamed;
  EXPECT_EQ(ToJson(unnamed), R"({"name":"","kind":0,"location":{"uri":"","range":{"start":{"line":0,)"
                             R"("character":0},"end":{"line":0,"character":0}}},"containerName":""})");

  container = "Program";
  symbol.containerName = container;
  symbol.kind = lsSymbolKind::TypeParameter;
  EXPECT_EQ(ToJson(symbol), R"({"name":"main","kind":26,"location":)" + location + R"(,"containerName":"Program"})");
}

TEST(TextDocumentEdit, WritesTheVersionOnlyWhenItHoldsOne) {
  lsTextDocumentEdit edit;
  edit.textDocument.uri.uriText = "file:///a";
  edit.edits.push_back(lsTextEdit{lsRange{lsPosition{1, 0}, lsPosition{1, 3}}, "abc"});
  const std::string edits = R"([{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":3}},)"
                            R"("newText":"abc"}])";
  EXPECT_EQ(ToJson(edit), R"({"textDocument":{"uri":"file:///a"},"edits":)" + edits + "}");
  edit.textDocument.version = 0;
  EXPECT_EQ(ToJson(edit), R"({"textDocument":{"uri":"file:///a","version":0},"edits":)" + edits + "}");
  edit.textDocument.version = -7;
  edit.edits.clear();
  EXPECT_EQ(ToJson(edit), R"({"textDocument":{"uri":"file:///a","version":-7},"edits":[]})");

  lsWorkspaceEdit workspace;
  EXPECT_EQ(ToJson(workspace), R"({"documentChanges":[]})");
  workspace.documentChanges.push_back(edit);
  EXPECT_EQ(ToJson(workspace), R"({"documentChanges":[{"textDocument":{"uri":"file:///a","version":-7},"edits":[]}]})");
}

TEST(Diagnostic, ReadsWithoutCodeAndKeepsTheDefaults) {
  struct Case {
    std::string json;
    std::optional<lsDiagnosticSeverity> severity;
    std::string source;
    std::string message;
    std::string error;
  } cases[] = {
      {R"({})", std::nullopt, "OrvaneLS", "", ""},
      {R"({"severity":null,"message":"m"})", std::nullopt, "OrvaneLS", "m", ""},
      {R"({"severity":2,"source":"lint"})", lsDiagnosticSeverity::Warning, "lint", "", ""},
      {R"({"severity":1,"source":""})", lsDiagnosticSeverity::Error, "", "", ""},
      // "code" is not read, whatever its type.
      {R"({"code":"E1","severity":4})", lsDiagnosticSeverity::Hint, "OrvaneLS", "", ""},
      {R"({"code":{"value":[1]}})", std::nullopt, "OrvaneLS", "", ""},
      {R"({"severity":"high"})", std::nullopt, "OrvaneLS", "", "/severity: int"},
      {R"({"severity":true})", std::nullopt, "OrvaneLS", "", "/severity: int"},
      {R"({"source":null})", std::nullopt, "OrvaneLS", "", "/source: std::string"},
  };
  for (const Case& c : cases) {
    lsDiagnostic diagnostic;
    EXPECT_EQ(ReadInto(c.json, diagnostic), c.error) << c.json;
    EXPECT_EQ(diagnostic.severity, c.severity) << c.json;
    EXPECT_EQ(diagnostic.source, c.source) << c.json;
    EXPECT_EQ(diagnostic.message, c.message) << c.json;
  }
}
