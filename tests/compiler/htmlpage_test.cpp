// HTML pages: quoting, expression lines, how text lines fall into text
// functions, and which list entries are pages.
#include "compiler/preprocessor/htmlpage.h"

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace {

// The body of the page function (between its declaration and its return).
std::string Body(std::string page, bool debug = false, bool send = false) {
  qbpre::HTMLParse(page, "p", debug, false, send);
  const std::string head = "Local __Response := \"\"\n\n";
  const size_t start = page.find(head) + head.size();
  const size_t end = page.find("\n" + std::string(debug ? "__IGNOREDEBUGLINE__()\n" : "") + "Return(__Response)\n\n");
  return page.substr(start, end - start);
}

TEST(HtmlPageTest, PrepareQuotes) {
  struct Case {
    const char* text;
    char quote;
    const char* prepared;
  };
  const Case cases[] = {
      {"", '\'', ""},
      {"plain", '\'', "plain"},
      {"say \"hi\"", '\'', "say \"hi\""},
      {"it's", '"', "it's"},
      {"It's \"ok\"", '"', "It's \" + CHR(34) + \"ok\" + CHR(34) + \""},
      {"\"a\" b's", '\'', "\"a\" b' + CHR(39) + 's"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(qbpre::PrepareQuotes(text), c.quote) << c.text;
    EXPECT_EQ(text, c.prepared) << c.text;
  }
}

TEST(HtmlPageTest, EvalInLine) {
  EXPECT_EQ(qbpre::EvalInLine("<%= x %>"), "'' + cValToChar( x ) + ''");
  EXPECT_EQ(qbpre::EvalInLine("<p>Hello <%= cName %>!</p>"), "'<p>Hello ' + cValToChar( cName ) + '!</p>'");
  EXPECT_EQ(qbpre::EvalInLine("a<%=x%>b<%=y%>c's"), "'a' + cValToChar(x) + 'b' + cValToChar(y) + \"c's\"");
}

TEST(HtmlPageTest, TextFunctionsHoldThirtyOneLines) {
  std::string page;
  for (int i = 0; i < 63; ++i) page += "<br>\n";
  qbpre::HTMLParse(page, "p", false, false, false);
  EXPECT_NE(page.find("Static Function PlainH_3()"), std::string::npos);
  EXPECT_EQ(page.find("Static Function PlainH_4()"), std::string::npos);
  EXPECT_EQ(Body("<br>\n<br>\n"), "__Response += PlainH_1()\n");
}

TEST(HtmlPageTest, Lines) {
  struct Case {
    const char* page;
    const char* body;
  };
  const Case cases[] = {
      {"  #Include \"x.ch\"\n<% y %>\n", "\n y \n"},  // the include moved to the header
      {"<%= x %>\n", "__Response += '' + cValToChar( x ) + '' + CRLF\n"},
      // Text pieces before "<%" first, the rest of the line's text last.
      {"a, <% x %> b\n", "__Response += PlainH_1()\n x \n__Response += PlainH_2()\n"},
      // A script over lines.
      {"<% IF a\nb()\nENDIF %>\n", " IF a\nb()\nENDIF \n__Response += PlainH_1()\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.page), c.body) << c.page;
  std::string page = "  #Include \"x.ch\"\n";
  qbpre::HTMLParse(page, "p", false, false, false);
  EXPECT_EQ(page.rfind("#include \"DEDEDIZ.OR\"\n#define CRLF CHR(13)+CHR(10)\n  #Include \"x.ch\"\n\nHTML Function p(", 0),
            0u);
}

TEST(HtmlPageTest, DebugInformationAndSending) {
  EXPECT_EQ(Body("<% DO CASE %>\n<% CASE a %>\n<% OTHERWISE %>\n", true),
            "__SYNCHRONIZEDEBUG__(1)\n DO CASE \n CASE a \n__SYNCHRONIZEDEBUG__(3)\n OTHERWISE \n");
  EXPECT_EQ(Body("<%= x %>\n", false, true),
            "__Response += '' + cValToChar( x ) + '' + CRLF\n__Response := HttpSend(__Response)\n");
  std::string page = "<b>\n";
  qbpre::HTMLParse(page, "p", false, true, true);
  EXPECT_NE(page.find("USERHTML Function p("), std::string::npos);
  EXPECT_NE(page.find("CRLF\n__Response := HTTPSend(__Response)\nReturn(__Response)\n"), std::string::npos);
}

class HtmlListTest : public EntryFixture {};

TEST_F(HtmlListTest, PagesOfTheList) {
  tDiskManLocal files("", "");
  Write("a.Qbh", "<b>\n");
  Write("empty.qbh", "");
  qbpre::tPreSourceList list(4);
  list[0].name = Path("a.Qbh");
  list[1].name = Path("empty.qbh");
  list[2].name = Path("missing.ahu");
  list[3].name = Path("code.prg");
  EXPECT_TRUE(qbpre::DoQBHPreprocessor(files, list, false, false));
  EXPECT_EQ(list[0].translatedBy, qbpre::tTranslator::kPage);
  EXPECT_NE(list[0].text.find("HTML Function a("), std::string::npos);
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(list[i].hasText) << i;
  qbpre::tPreSourceList none(1);
  none[0].name = Path("code.prg");
  EXPECT_FALSE(qbpre::DoQBHPreprocessor(files, none, false, false));
}

}  // namespace
