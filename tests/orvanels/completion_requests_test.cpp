// Completion and signature help end to end, through a running language
// server and its completion manager.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "ls_session.h"
#include "orvanels/code_complete_cache.h"
#include "orvanels/completion_response.h"

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out;
}

class CompletionRequests : public ::testing::Test {
 protected:
  // Opens `text` as a document of `languageId` and returns its uri.
  std::string Open(const std::string& name, const std::string& languageId, const std::string& text) {
    std::string uri = "file://" + (session_.tree() / name);
    session_.Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
                  R"(","languageId":")" + languageId + R"(","version":1,"text":")" + Escape(text) + R"("}}})");
    return uri;
  }
  std::string Ask(const std::string& method, const std::string& uri, int line, int character) {
    std::string id = std::to_string(++lastId_);
    session_.Send(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method +
                  R"(","params":{"textDocument":{"uri":")" + uri + R"("},"position":{"line":)" +
                  std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}}}");
    return session_.ReplyTo(id);
  }
  // The completion reply's items, checked for the reply's own shape.
  rapidjson::Value& Items(const std::string& reply) {
    document_.Parse(reply.c_str());
    EXPECT_FALSE(document_.HasParseError()) << reply;
    EXPECT_TRUE(document_.HasMember("result")) << reply;
    return document_["result"]["items"];
  }

  LsSession session_;
  rapidjson::Document document_;
  int lastId_ = 0;
};

std::vector<std::string> Keys(const rapidjson::Value& object) {
  std::vector<std::string> keys;
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) keys.push_back(it->name.GetString());
  return keys;
}

std::string Range(int l1, int c1, int l2, int c2) {
  return R"({"start":{"line":)" + std::to_string(l1) + R"(,"character":)" + std::to_string(c1) +
         R"(},"end":{"line":)" + std::to_string(l2) + R"(,"character":)" + std::to_string(c2) + "}}";
}

std::string RangeOf(const rapidjson::Value& item) {
  const auto& r = item["textEdit"]["range"];
  return Range(r["start"]["line"].GetInt(), r["start"]["character"].GetInt(), r["end"]["line"].GetInt(),
               r["end"]["character"].GetInt());
}

size_t CountKind(const rapidjson::Value& items, int kind) {
  size_t count = 0;
  for (const auto& item : items.GetArray()) count += item["kind"].GetInt() == kind;
  return count;
}

TEST_F(CompletionRequests, ReplyShapeEditsAndRanking) {
  std::string uri = Open("a.norel", "norel", "x := Emp\n");
  std::string reply = Ask("textDocument/completion", uri, 0, 8);
  EXPECT_EQ(reply.rfind(R"({"jsonrpc":"2.0","id":1,"result":{"isIncomplete":false,"items":[{"label":)", 0), 0u)
      << reply;
  auto& items = Items(reply);
  ASSERT_GT(items.Size(), 0u);
  for (rapidjson::SizeType i = 0; i < items.Size(); ++i) {
    const auto& item = items[i];
    std::vector<std::string> expected = {"label", "kind", "detail"};
    if (item.HasMember("documentation")) expected.push_back("documentation");
    expected.insert(expected.end(), {"sortText", "insertText", "filterText", "insertTextFormat", "textEdit"});
    EXPECT_EQ(Keys(item), expected);
    EXPECT_EQ(item["sortText"].GetString(), ToSortText(i));
    EXPECT_EQ(RangeOf(item), Range(0, 5, 0, 8));
    EXPECT_STREQ(item["textEdit"]["newText"].GetString(), item["insertText"].GetString());
    std::string filter = item["filterText"].GetString();
    for (char c : filter) EXPECT_FALSE(c >= 'A' && c <= 'Z') << filter;  // sent lower-cased
  }
  EXPECT_STREQ(items[0]["filterText"].GetString(), "empty");
}

TEST_F(CompletionRequests, FunctionsFromTheThirdTypedCharacter) {
  std::string uri = Open("a.norel", "norel", "x := Em\nx := Emp\n");
  EXPECT_EQ(CountKind(Items(Ask("textDocument/completion", uri, 0, 7)), 3), 0u);
  EXPECT_GT(CountKind(Items(Ask("textDocument/completion", uri, 1, 8)), 3), 0u);
}

TEST_F(CompletionRequests, OtherLanguagesGetTheDirectivesAlone) {
  std::vector<lsCompletionItem> directives;
  CodeCompleteCache::LoadDirectives(directives);
  for (const char* languageId : {"Norel", "4GL", "txt"}) {
    std::string uri = Open(std::string("a.") + languageId, languageId, "\n");
    auto& items = Items(Ask("textDocument/completion", uri, 0, 0));
    EXPECT_EQ(items.Size(), directives.size()) << languageId;
    EXPECT_EQ(CountKind(items, 9), directives.size()) << languageId;
  }
}

TEST_F(CompletionRequests, NothingToCompleteGetsTheEmptyReply) {
  const std::string empty = R"(,"result":{"isIncomplete":false,"items":[]}})";
  EXPECT_EQ(Ask("textDocument/completion", "file:///nowhere/a.norel", 0, 0), R"({"jsonrpc":"2.0","id":1)" + empty);
  std::string uri = Open("a.norel", "norel", "x := Emp\n");
  session_.Send(R"({"jsonrpc":"2.0","method":"$norel/toggleFunctionalities","params":{"enableAutoComplete":false}})");
  EXPECT_EQ(Ask("textDocument/completion", uri, 0, 8), R"({"jsonrpc":"2.0","id":2)" + empty);
}

TEST_F(CompletionRequests, AnOpenParenOnALaterLineInsertsLabels) {
  std::string uri = Open("a.norel", "norel", "x := Emp  \n\n   (a)\n");
  auto& items = Items(Ask("textDocument/completion", uri, 0, 8));
  ASSERT_GT(CountKind(items, 3), 0u);
  for (const auto& item : items.GetArray()) {
    EXPECT_STREQ(item["insertText"].GetString(), item["label"].GetString());
    EXPECT_STREQ(item["textEdit"]["newText"].GetString(), item["label"].GetString());
  }
}

TEST_F(CompletionRequests, HostileCursorsAndTextsGetWellFormedReplies) {
  struct Case {
    std::string text;
    int line, character;
    std::string range;
  };
  const Case cases[] = {
      {"   \xc3\xa9 Emp\n", 0, 8, Range(0, 5, 0, 8)},  // edits count characters, not bytes
      {"x := Emp\n", 0, 50, Range(0, 5, 0, 8)},       // past its line
      {"x := Emp", 9, 3, Range(0, 5, 0, 8)},          // past the document: at its end
      {"x := " + std::string(150, 'a') + "\n", 0, 155, Range(0, 5, 0, 155)},
      {"\xff\xfe Emp", 0, 6, Range(0, 3, 0, 6)},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string uri = Open("h" + std::to_string(n++) + ".norel", "norel", c.text);
    auto& items = Items(Ask("textDocument/completion", uri, c.line, c.character));
    for (const auto& item : items.GetArray()) EXPECT_EQ(RangeOf(item), c.range) << c.line << ":" << c.character;
  }
}

TEST_F(CompletionRequests, WrongMemberTypesAreNamed) {
  session_.Send(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/completion","params":{"position":{"line":"1"}}})");
  EXPECT_EQ(session_.ReplyTo("7"), R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Fail to parse )"
                                   R"('textDocument/completion' /params/position/line, expected int"}})");
  session_.Send(R"({"jsonrpc":"2.0","id":8,"method":"textDocument/signatureHelp","params":{"position":{"character":true}}})");
  EXPECT_EQ(session_.ReplyTo("8"), R"({"jsonrpc":"2.0","id":8,"error":{"code":-32602,"message":"Fail to parse )"
                                   R"('textDocument/signatureHelp' /params/position/character, expected int"}})");
}

TEST_F(CompletionRequests, EveryRequestOfABurstGetsOneReply) {
  std::string uri = Open("a.norel", "norel", "x := Emp\n");
  const int kBurst = 50;
  for (int i = 1; i <= kBurst; ++i)
    session_.Send(R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                  R"(,"method":"textDocument/completion","params":{"textDocument":{"uri":")" + uri +
                  R"("},"position":{"line":0,"character":8}}})");
  std::multiset<int> answered;
  for (int i = 1; i <= kBurst; ++i) {
    rapidjson::Document reply;
    reply.Parse(session_.ReplyTo(std::to_string(i)).c_str());
    ASSERT_TRUE(reply.IsObject());
    answered.insert(reply["id"].GetInt());
    if (reply.HasMember("error")) EXPECT_EQ(reply["error"]["code"].GetInt(), -32603);
    else EXPECT_TRUE(reply["result"]["items"].IsArray());
  }
  // No second reply to any of them comes before the shutdown's.
  session_.Send(R"({"jsonrpc":"2.0","id":999,"method":"shutdown"})");
  for (std::string body = session_.Next(); body.find(R"("id":999,)") == std::string::npos && !body.empty();
       body = session_.Next()) {
    rapidjson::Document extra;
    extra.Parse(body.c_str());
    if (extra.IsObject() && extra.HasMember("id")) answered.insert(extra["id"].GetInt());
  }
  EXPECT_EQ(answered.size(), static_cast<size_t>(kBurst));
  for (int i = 1; i <= kBurst; ++i) EXPECT_EQ(answered.count(i), 1u);
}

TEST(CompletionSettings, UnfilteredListsKeepTheirOrderAndEdits) {
  LsSession session;
  session.Send(InitializeRequest("1", session.tree().path(), R"({"completion":{"filterAndSort":false}})"));
  session.ReplyTo("1");
  std::string uri = "file://" + (session.tree() / "a.norel");
  session.Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
               R"(","languageId":"norel","version":1,"text":"x := Zq\n\n("}}})");
  session.Send(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{"textDocument":{"uri":")" +
               uri + R"("},"position":{"line":0,"character":7}}})");
  rapidjson::Document reply;
  reply.Parse(session.ReplyTo("2").c_str());
  const auto& items = reply["result"]["items"];
  std::vector<lsCompletionItem> expected;
  CodeCompleteCache::LoadDirectives(expected);
  CodeCompleteCache::LoadNorelKeywords(expected);
  ASSERT_EQ(items.Size(), expected.size());  // nothing holds "zq", nothing dropped
  for (rapidjson::SizeType i = 0; i < items.Size(); ++i) {
    EXPECT_EQ(items[i]["label"].GetString(), expected[i].label);
    EXPECT_STREQ(items[i]["sortText"].GetString(), "");
    EXPECT_EQ(items[i]["filterText"].GetString(), *expected[i].filterText);  // case kept
    EXPECT_EQ(items[i]["insertText"].GetString(), expected[i].insertText);  // the "(" changes nothing
    EXPECT_EQ(RangeOf(items[i]), Range(0, 5, 0, 7));
  }
}

TEST_F(CompletionRequests, SignatureHelp) {
  std::string uri = Open("a.norel", "norel", "x := Empty(a\ny := f(a, g(b, c), \n");
  EXPECT_EQ(Ask("textDocument/signatureHelp", uri, 0, 12),
            R"({"jsonrpc":"2.0","id":1,"result":{"signatures":[{"label":"EMPTY","parameters":[{"label":"EMPTY"}]}],)"
            R"("activeSignature":0,"activeParameter":0}})");
  // Only the commas of the call's own level count; no item is labelled "F".
  EXPECT_EQ(Ask("textDocument/signatureHelp", uri, 1, 18),
            R"({"jsonrpc":"2.0","id":2,"result":{"signatures":[],"activeSignature":0,"activeParameter":2}})");
  EXPECT_EQ(Ask("textDocument/signatureHelp", "file:///nowhere/a.norel", 0, 3),
            R"({"jsonrpc":"2.0","id":3,"result":null})");
  std::string empty = Open("e.norel", "norel", "");
  EXPECT_EQ(Ask("textDocument/signatureHelp", empty, 0, 0), R"({"jsonrpc":"2.0","id":4,"result":null})");
}

}  // namespace
