// The navigation requests end to end: each answers an empty list under the
// id exactly as sent.
#include <gtest/gtest.h>

#include "ls_session.h"

TEST(NavigationRequests, AnswerAnEmptyListUnderTheIdAsSent) {
  LsSession session;
  const std::string position =
      R"("params":{"textDocument":{"uri":"file:///nowhere/a.norel"},"position":{"line":3,"character":4}})";
  const std::string references =
      R"("params":{"textDocument":{"uri":"file:///nowhere/a.norel"},"position":{"line":0,"character":0},)"
      R"("context":{"includeDeclaration":true,"role":4}})";
  for (std::string method : {"definition", "typeDefinition", "implementation", "references", "documentHighlight"}) {
    SCOPED_TRACE(method);
    std::string params = method == "references" ? references : position;
    struct Case {
      std::string id;
      std::string params;  // empty: no "params" member at all
    } cases[] = {{"7", params}, {"\"abc\"", params}, {"-2", ""}, {"\"\"", ""}};
    for (const Case& c : cases) {
      std::string request = R"({"jsonrpc":"2.0","id":)" + c.id + R"(,"method":"textDocument/)" + method + "\"";
      if (!c.params.empty()) request += "," + c.params;
      EXPECT_EQ(session.Ask(request + "}"), R"({"jsonrpc":"2.0","id":)" + c.id + R"(,"result":[]})");
    }
  }
  std::string log = session.Log();
  EXPECT_NE(log.find("Start Running textDocument/documentHighlight"), std::string::npos);
  EXPECT_NE(log.find("End Running textDocument/references"), std::string::npos);
}

TEST(NavigationRequests, ParamsOfTheWrongTypeAreRejectedAndServingGoesOn) {
  LsSession session;
  std::string reply = session.Ask(
      R"({"jsonrpc":"2.0","id":1,"method":"textDocument/references","params":{"context":{"role":"all"}}})");
  EXPECT_NE(reply.find(R"("id":1,"error":{"code":-32602)"), std::string::npos) << reply;
  EXPECT_NE(reply.find("'textDocument/references' /params/context/role, expected unsigned short"), std::string::npos)
      << reply;
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/definition","params":{"position":{}}})"),
            R"({"jsonrpc":"2.0","id":2,"result":[]})");
}
