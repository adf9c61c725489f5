// Dialog blocks: decoding, the markers of each statement and their turn
// into #line directives.
#include "compiler/preprocessor/dialogblocks.h"

#include <gtest/gtest.h>

namespace {

std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

TEST(DialogBlocksTest, HexToStr) {
  struct Case {
    const char* hex;
    const char* text;
  };
  const Case cases[] = {
      {"414243", "ABC"},
      {"41\r\n42", "A\r\nB"},  // a pair holding a line end is copied
      {"4142\n", "AB\n"},
      {"41x2", ""},             // any other character: nothing at all
      {"4a", ""},               // lower-case digits are not digits
      {"414", ""},              // a last unpaired digit
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qbpre::HexToStr(c.hex), c.text) << c.hex;
}

TEST(DialogBlocksTest, EachStatementGetsItsMarker) {
  std::string code = "a := 1 ;\r\n  + 2\r\nx:Activate()\r\nb\r\nleft out";
  qbpre::SynchronizeDebugger(code, 7);
  EXPECT_EQ(code,
            "__IGNOREDEBUGLINE__()\r\na := 1 ;\r\n  + 2\r\n"
            "__SYNCHRONIZEDEBUG__(7)\r\nx:Activate()\r\n"
            "__IGNOREDEBUGLINE__()\r\nb\r\n");
  std::string none = "no line end";
  qbpre::SynchronizeDebugger(none, 1);
  EXPECT_EQ(none, "");
}

TEST(DialogBlocksTest, Expansion) {
  const std::string block = "//$BEGINDIALOGDEF_X\r\n//$DIALOGCODE=" + Hex("o:ACTIVATE()") + "\r\n//$ENDDIALOGDEF_X\r\n";
  struct Case {
    std::string source;
    std::string copy;
    bool expanded;
  };
  const Case cases[] = {
      // The begin marker's line names the block, counting lines an earlier
      // block inserted.
      {"a\r\nb\r\n" + block + "c\r\n", "a\r\nb\r\n__SYNCHRONIZEDEBUG__(3)\r\no:ACTIVATE()\r\nc\r\n", true},
      {block + block, "__SYNCHRONIZEDEBUG__(1)\r\no:ACTIVATE()\r\n__SYNCHRONIZEDEBUG__(3)\r\no:ACTIVATE()\r\n", true},
      // Lower-case digits decode to nothing: the block vanishes.
      {"a\r\n//$BEGINDIALOGDEF_\r\n//$DIALOGCODE=4a\r\n//$ENDDIALOGDEF_\r\nb", "a\r\nb", true},
      // The code marker behind the end marker: left alone.
      {"//$BEGINDIALOGDEF_\r\n//$ENDDIALOGDEF_\r\n//$DIALOGCODE=41\r\n",
       "//$BEGINDIALOGDEF_\r\n//$ENDDIALOGDEF_\r\n//$DIALOGCODE=41\r\n", false},
      // LF line ends: the block ends with the line of its end marker.
      {"//$BEGINDIALOGDEF_\n//$DIALOGCODE=" + Hex("x") + "\r\n//$ENDDIALOGDEF_ rest\nafter\n",
       "__IGNOREDEBUGLINE__()\r\nx\r\nafter\n", true},
  };
  for (const Case& c : cases) {
    std::string text = c.source;
    unsigned char expanded = 0;
    EXPECT_TRUE(qbpre::ExpandDialogBlocks(text, expanded));
    EXPECT_EQ(text, c.copy) << c.source;
    EXPECT_EQ(expanded != 0, c.expanded) << c.source;
  }
  std::string plain = "no blocks";
  unsigned char expanded = 0;
  EXPECT_FALSE(qbpre::ExpandDialogBlocks(plain, expanded));
}

TEST(DialogBlocksTest, MarkersBecomeLineDirectives) {
  struct Case {
    const char* text;
    const char* converted;
  };
  const Case cases[] = {
      {"__IGNOREDEBUGLINE__()\nx\n", "#line 0 \"a.prg\"\nx\n"},
      {"__SYNCHRONIZEDEBUG__( 12 )\n", "#line 12 \"a.prg\"\n"},
      {"__SYNCHRONIZEDEBUG__(1 2)", "#line 12 \"a.prg\""},
      {"__SYNCHRONIZEDEBUG__(x)y", "#line 0 \"a.prg\"y"},
      {"__SYNCHRONIZEDEBUG__(3", "#line 3 \"a.prg\""},  // no ")": to the end
      {"__SYNCHRONIZEDEBUG__(99999999999)", "#line 2147483647 \"a.prg\""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    qbpre::ConvertDebugMarkers(text, "a.prg");
    EXPECT_EQ(text, c.converted) << c.text;
  }
  // A name holding a marker does not make the conversion run on.
  std::string text = "__IGNOREDEBUGLINE__()";
  qbpre::ConvertDebugMarkers(text, "__IGNOREDEBUGLINE__().prg");
  EXPECT_EQ(text, "#line 0 \"__IGNOREDEBUGLINE__().prg\"");
}

}  // namespace
