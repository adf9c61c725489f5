#include "orvanels/signature_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanels/json.h"

namespace {

lsCompletionItem Item(std::string label, std::string insertText) {
  lsCompletionItem item;
  item.label = std::move(label);
  item.insertText = std::move(insertText);
  return item;
}

std::vector<std::vector<std::string>> Parameters(const lsSignatureHelp& help) {
  std::vector<std::vector<std::string>> out;
  for (const auto& signature : help.signatures) {
    out.emplace_back();
    for (const auto& parameter : signature.parameters) out.back().push_back(parameter.label);
  }
  return out;
}

TEST(SignatureHelpTest, ParametersCutFromTheInsertText) {
  struct Case {
    std::string insertText;
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {"ADDMEMBER( ${1:character}, ${2:character}, ${3:character} )",
       {" ${1:character}", " ${2:character}", " ${3:character} "}},
      {"ADDMEMBER()", {""}},
      {"ADDMEMBER", {"ADDMEMBER"}},
      {"ADDMEMBER(a,,b", {"a", "", "b"}},
      {"ADDMEMBER)a(b", {""}},  // a ")" before the "(" encloses nothing
  };
  for (const Case& c : cases) {
    lsSignatureHelp help = BuildSignatureHelp("addmember", 0, {Item("ADDMEMBER", c.insertText)});
    ASSERT_EQ(help.signatures.size(), 1u) << c.insertText;
    EXPECT_EQ(help.signatures[0].label, c.insertText);
    EXPECT_EQ(Parameters(help)[0], c.parameters) << c.insertText;
  }
}

TEST(SignatureHelpTest, OnlyTheUpperCasedNameMatches) {
  std::vector<lsCompletionItem> items = {Item("EMPTY", "EMPTY"), Item("empty", "empty(x)"),
                                         Item("EMPTYS", "EMPTYS(x)"), Item("EMPTY", "EMPTY(a, b)")};
  lsSignatureHelp help = BuildSignatureHelp("Empty", 0, items);
  ASSERT_EQ(help.signatures.size(), 2u);
  EXPECT_EQ(help.signatures[0].label, "EMPTY");
  EXPECT_EQ(help.signatures[1].label, "EMPTY(a, b)");

  lsSignatureHelp none = BuildSignatureHelp("nothing", 3, items);
  EXPECT_TRUE(none.signatures.empty());
  EXPECT_EQ(none.activeSignature, 0);
  EXPECT_EQ(none.activeParameter, 3);
}

TEST(SignatureHelpTest, ActiveSignatureIsTheSmallestThatReaches) {
  struct Case {
    int activeParameter;
    int activeSignature;
  };
  const std::vector<lsCompletionItem> items = {Item("F", "F(a, b, c)"), Item("F", "F(a, b)")};
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
    lsSignatureHelp help = BuildSignatureHelp("f", c.activeParameter, items);
    EXPECT_EQ(help.activeSignature, c.activeSignature) << c.activeParameter;
    EXPECT_EQ(help.activeParameter, c.activeParameter);
  }
}

TEST(SignatureHelpTest, WrittenShape) {
  lsSignatureHelp help = BuildSignatureHelp("f", 1, {Item("F", "F(a, b)")});
  EXPECT_EQ(ToJson(help),
            R"j({"signatures":[{"label":"F(a, b)","parameters":[{"label":"a"},{"label":" b"}]}],)j"
            R"j("activeSignature":0,"activeParameter":1})j");
}

}  // namespace
