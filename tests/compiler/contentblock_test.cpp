// Content blocks: the assignments a block becomes, and the texts that stay.
#include "compiler/preprocessor/contentblock.h"

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace {

TEST(ContentBlockTest, Blocks) {
  struct Case {
    const char* text;
    bool result;
    const char* parsed;
  };
  const Case cases[] = {
      {"   BeginContent var cHtml\n   <b>Hello %Exp:cName%</b>\r\n   It's done\r   EndContent",
       true,
       "   \n   cHtml := '<b>Hello ' + cName + '</b>' + CHR(10)\n   cHtml += 'It' + CHR(39) + 's done' + CHR(10)\n   \n"},
      // Empty lines assign nothing; deeper lines keep the extra blanks.
      {"beginCONTENT VAR c\n\n    deeper\nless\nendcontent\n", true, "\n\nc := '    deeper' + CHR(10)\nc += 'less' + CHR(10)\n\n"},
      {"BeginContent var c\n\n\nEndContent\n", true, "\n\n\n\n"},
      {"BeginContent var c optimize\n   a  b   \n\tt\t\nEndContent\n", true,
       "\nc := 'a  b' + CHR(10)\nc += '\tt\t' + CHR(10)\n\n"},
      {"BeginContent var c\n%exp:x% %Exp:y%\nEndContent\n", true, "\nc := '%exp:x% ' + y + '' + CHR(10)\n\n"},
      // A line without a variable starts no block and stays.
      {"BeginContent x\nBeginContent var c\nt\nEndContent\n", true, "BeginContent x\n\nc := 't' + CHR(10)\n\n"},
      // No complete block: the text stays.
      {"x := 1\n", false, "x := 1\n"},
      {"BeginContent var c\nt\n", false, "BeginContent var c\nt\n"},
      {"BeginContent var a\nt\nEndContent\nBeginContent var b\nu\n", true, "BeginContent var a\nt\nEndContent\nBeginContent var b\nu\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(qbpre::BCParse(text), c.result) << c.text;
    EXPECT_EQ(text, c.parsed) << c.text;
  }
}

class ContentListTest : public EntryFixture {};

TEST_F(ContentListTest, SourcesOfTheList) {
  tDiskManLocal files("", "");
  const std::string block = "BeginContent var c\nt\nEndContent\n";
  Write("a.yelk", block);
  Write("b.GDX", "x := 1\n");
  Write("c.qbh", block);
  qbpre::tPreSourceList list(3);
  list[0].name = Path("a.yelk");
  list[1].name = Path("b.GDX");
  list[2].name = Path("c.qbh");
  EXPECT_TRUE(qbpre::DoBCPreprocessor(files, list));
  EXPECT_EQ(list[0].translatedBy, qbpre::tTranslator::kContent);
  EXPECT_EQ(list[0].text, "\nc := 't' + CHR(10)\n\n");
  EXPECT_FALSE(list[1].hasText);
  EXPECT_FALSE(list[2].hasText);
  EXPECT_EQ(Read("a.yelk"), block);
}

}  // namespace
