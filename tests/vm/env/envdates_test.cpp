// The application's date picture, text-date conversions, the display text of
// values and formatting through a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "quiet_client.h"
#include "test_hooks.h"
#include "vm/env/datefrmt.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/values/varlist.h"

namespace {

std::vector<std::string> Tokens(const tDateFrmtLst& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]->text.Str());
  return out;
}

TEST(DateFormatTest, APictureBecomesOneTokenPerRun) {
  const struct {
    const char* picture;
    std::vector<std::string> tokens;
  } cases[] = {
      {"mm/dd/yy", {"mm", "/", "dd", "/", "yy"}},
      {"MM/DD/YYYY", {"mm", "/", "dd", "/", "yyyy"}},
      {"dd.mm.yyyy", {"dd", ".", "mm", ".", "yyyy"}},
      {"yyyymmdd", {"yyyy", "mm", "dd"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    tDateFrmtLst list(c.picture);
    EXPECT_EQ(Tokens(list), c.tokens) << c.picture;
  }
  tDateFrmtLst list("dd-mm/yy");
  ASSERT_NE(list.separator, nullptr);
  EXPECT_STREQ(list.separator->text.Str(), "/") << "the last separator added";
  EXPECT_NE(dynamic_cast<tDateTokenYear*>(list[4]), nullptr);
  // Rebuilding empties the list first.
  tDateFrmtLst::setDateFormat("yyyy", list);
  EXPECT_EQ(Tokens(list), std::vector<std::string>{"yyyy"});
  EXPECT_EQ(list.separator, nullptr);
}

// A thin client that counts the date settings sent to it.
class DateClient : public QuietClient {
 public:
  int SVEK_SETDATEFORMAT(const char* format, unsigned short) override {
    sent.push_back(std::string("format ") + format);
    return 0;
  }
  int SVEK_SETEPOCH(int year, unsigned short) override {
    sent.push_back("epoch " + std::to_string(year));
    return 0;
  }
  int SVEK_SETCENTURYON(unsigned char on, unsigned short) override {
    sent.push_back("century " + std::to_string(on));
    return 0;
  }
  std::vector<std::string> sent;
};

class Session : public tPublicEnv {
 public:
  Session() { handler.setProtocolImpl(&client, 0); }
  int remoteType() override { return 1; }
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  DateClient client;
  tProtocolHandler handler;
};

TEST(DateFormatTest, SettingsReachTheClientOnlyWhenTheyChange) {
  Session app;
  tInstrVar format(tString("dd/mm/yyyy"));
  app.setDateFormat(format, true);
  app.setDateFormat(format, true);
  tInstrVar number;
  number = 5.0;
  app.setDateFormat(number, true);  // not a text: nothing
  app.setEpoch(1950);
  app.setEpoch(1950);
  app.setCentury(1);
  app.setCentury(1);
  EXPECT_EQ(app.client.sent, (std::vector<std::string>{"format dd/mm/yyyy", "epoch 1950", "century 1"}));
  EXPECT_EQ(Tokens(app.getDateFrmLst()), (std::vector<std::string>{"dd", "/", "mm", "/", "yyyy"}));
  // Without `forward` the client is not told.
  tInstrVar other(tString("yyyy-mm-dd"));
  app.setDateFormat(other, false);
  EXPECT_EQ(app.client.sent.size(), 3u);
  EXPECT_STREQ(app.getGlobalDateFormat().Str(), "yyyy-mm-dd");
}

TEST(DateFormatTest, TextsAndDatesConvertThroughThePicture) {
  tPublicEnv app;
  tInstrVar format(tString("dd/mm/yyyy"));
  app.setDateFormat(format, false);
  const long double date = app.CtoD("05/03/2023");
  EXPECT_EQ(date, EncodeDate(2023, 3, 5, 0, false));
  tString text;
  app.DtoC(date, text);
  EXPECT_STREQ(text.Str(), "05/03/2023");
  app.DtoC(0, text);
  EXPECT_STREQ(text.Str(), "  /  /    ");
  // A two-digit year takes the epoch.
  tInstrVar shortYear(tString("dd/mm/yy"));
  app.setDateFormat(shortYear, false);
  app.setEpoch(1900);
  app.DtoC(app.CtoD("05/03/23"), text);
  EXPECT_STREQ(text.Str(), "05/03/23");
  EXPECT_EQ(app.CtoD("  /  /  "), 0);
}

TEST(DateFormatTest, StoDReadsEightCharactersOnly) {
  tPublicEnv app;
  const struct {
    const char* text;
    long double expected;
  } cases[] = {
      {"20230305", EncodeDate(2023, 3, 5, 0, false)},
      {"2023035", 0},
      {"202303051", 0},
      {"2023a305", 0},
      {"20231305", 0},  // no thirteenth month
      {"        ", 0},
      {"", 0},
      {"-0010101", 0},  // a sign reads, but no year before the first
  };
  for (const auto& c : cases) EXPECT_EQ(app.StoD(c.text), c.expected) << c.text;
  EXPECT_EQ(app.StoD(nullptr), 0);
}

std::string Shown(tInstrVar& value, tPublicEnv* app = nullptr) {
  tString out("stale");
  tPublicEnv::cValToChar(value, out, app);
  return out.Str();
}

TEST(ValueTextTest, EachTypeHasItsText) {
  const struct {
    double number;
    const char* text;
  } numbers[] = {
      {1.0 / 3, "0.333333333333333"}, {1234.5, "1234.5"}, {0, "0"}, {-0.0, "0"}, {-2.25, "-2.25"}, {42, "42"},
      {123456789012.5, "123456789012.5"},
  };
  for (const auto& c : numbers) {
    tInstrVar value;
    value = c.number;
    EXPECT_EQ(Shown(value), c.text) << c.number;
  }
  tInstrVar text(tString("abc"));
  EXPECT_EQ(Shown(text), "abc");
  tInstrVar logical;
  logical = static_cast<unsigned char>(1);
  EXPECT_EQ(Shown(logical), ".T.");
  tInstrVar nil;
  EXPECT_EQ(Shown(nil), "");
  tInstrVar array;
  array = new tVarList();
  EXPECT_EQ(Shown(array), "");
  tInstrVar date;
  date = static_cast<long double>(EncodeDate(2023, 3, 5, 0, false));
  EXPECT_EQ(Shown(date), "") << "a date needs an application";
  tPublicEnv app;
  EXPECT_EQ(Shown(date, &app), "03/05/23");
}

TEST(TransformTest, OversizedPicturesAndTextsAreIgnored) {
  tPublicEnv app;
  tString out;
  tInstrVar number;
  number = 12.5;
  testhooks::Clear();
  app.Transform(number, std::string(1025, '9').c_str(), out);
  EXPECT_STREQ(out.Str(), "12.5");
  std::string printed;
  for (const std::string& p : testhooks::Prints()) printed += p;
  EXPECT_NE(printed.find("[WARNING] tPublicEnv::Transform() picture ignored - Picture too big (over 1 KB)."),
            std::string::npos)
      << printed;
  testhooks::Clear();
  tInstrVar longText(tString(std::string(1025, 'a').c_str()));
  app.Transform(longText, "@!", out);
  EXPECT_EQ(out.Len(), 1025);
  printed.clear();
  for (const std::string& p : testhooks::Prints()) printed += p;
  EXPECT_NE(printed.find("[WARNING] - tPublicEnv::Transform() picture ignored - String too big (over 1 KB)."),
            std::string::npos);
  // A picture of exactly 1 KB is used.
  testhooks::Clear();
  app.Transform(number, std::string(1024, '9').c_str(), out);
  EXPECT_TRUE(testhooks::Prints().empty());
  tInstrVar text(tString("kept"));
  app.Transform(text, "", out);
  EXPECT_STREQ(out.Str(), "kept");
  tInstrVar logical;
  logical = static_cast<unsigned char>(0);
  app.Transform(logical, "@!", out);
  EXPECT_STREQ(out.Str(), ".F.");
}

}  // namespace

#include "vm/values/contenttype.h"

namespace {

TEST(ValueTextTest, ADateTimeShowsThePartItsQualifiersSelect) {
  const long double stamp = EncodeDateTime(2023, 3, 5, 14, 7, 9, 456, 0, false);
  const struct {
    int from, to, digits;
    bool valid;
    const char* text;
  } cases[] = {
      {1, 6, -1, true, "2023-03-05 14:07:09"}, {1, 3, -1, true, "2023-03-05"}, {4, 7, 3, true, "14:07:09.456"},
      {2, 5, -1, true, "03-05 14:07"},         {7, 7, 5, true, "45600"},       {1, 6, -1, false, ""},
      {6, 2, -1, true, ""},
  };
  for (const auto& c : cases) {
    tInstrVar value;
    value = stamp;
    value.Content()->setContType(ctDateTime);
    auto* type = dynamic_cast<rContentTypeDateTime*>(value.Content()->pType);
    ASSERT_NE(type, nullptr);
    type->setFromLimits(c.from, c.from == 7 ? c.digits : -1);
    type->setToLimits(c.to, c.digits);
    type->setIsValid(c.valid ? 1 : 0);
    EXPECT_EQ(Shown(value), c.text) << c.from << " to " << c.to;
  }
}

}  // namespace
