#include "orvanels/serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "log_capture.h"
#include "orvanels/absolute_path.h"
#include "orvanels/json.h"

namespace {

// Reads `json` (one value) into `value`; returns the error text, empty on success.
template <typename T>
std::string ReadInto(const std::string& json, T& value) {
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  EXPECT_FALSE(document.HasParseError()) << json;
  JsonReader reader(&document);
  try {
    Reflect(reader, value);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

struct Inner {
  int number = 7;
  std::vector<std::string> names;
};
REFLECT_STRUCT(Inner, number, names)

struct Outer {
  std::string title = "default";
  std::optional<int> maybe;
  Inner inner;
  bool flag = false;
};
REFLECT_STRUCT(Outer, title, maybe, inner, flag)

}  // namespace

// Reads `json` as a T: the error text and the stored value as text.
template <typename T>
std::pair<std::string, std::string> ReadAs(const std::string& json) {
  T value{};
  std::string error = ReadInto(json, value);
  if constexpr (std::is_same_v<T, std::string>)
    return {error, value};
  else
    return {error, std::to_string(value)};
}

TEST(Serializer, BasicTypesAcceptOnlyTheirJsonTypes) {
  using Read = std::pair<std::string, std::string> (*)(const std::string&);
  struct Case {
    const char* json;
    Read read;
    const char* error;  // "" when the read succeeds
    const char* stored;
  } cases[] = {
      {"300", ReadAs<uint8_t>, "", "44"},
      {"\"1\"", ReadAs<uint8_t>, "uint8_t", ""},
      {"70000", ReadAs<unsigned short>, "", "4464"},
      {"1.5", ReadAs<unsigned short>, "unsigned short", ""},
      {"-5", ReadAs<int>, "", "-5"},
      {"4294967296", ReadAs<int>, "int", ""},
      {"true", ReadAs<int>, "int", ""},
      {"4294967296", ReadAs<long>, "", "4294967296"},
      {"\"x\"", ReadAs<long>, "long", ""},
      {"-1", ReadAs<unsigned>, "unsigned", ""},
      {"4294967297", ReadAs<unsigned>, "", "1"},
      {"18446744073709551615", ReadAs<unsigned long>, "", "18446744073709551615"},
      {"-1", ReadAs<unsigned long>, "unsigned long", ""},
      {"true", ReadAs<bool>, "", "1"},
      {"1", ReadAs<bool>, "bool", ""},
      {"\"a\"", ReadAs<std::string>, "", "a"},
      {"5", ReadAs<std::string>, "std::string", ""},
      {"null", ReadAs<std::string>, "std::string", ""},
  };
  for (const Case& c : cases) {
    auto [error, stored] = c.read(c.json);
    EXPECT_EQ(error, c.error) << c.json;
    if (!*c.error) {
      EXPECT_EQ(stored, c.stored) << c.json;
    }
  }
}

TEST(Serializer, TextDropsOnlyALeadingEmbeddingMarkAndStopsAtNul) {
  std::string value;
  EXPECT_EQ(ReadInto("\"\xE2\x80\xAA" "foo\"", value), "");
  EXPECT_EQ(value, "foo");
  EXPECT_EQ(ReadInto("\"a\xE2\x80\xAA" "b\"", value), "");
  EXPECT_EQ(value, "a\xE2\x80\xAA" "b");
  EXPECT_EQ(ReadInto("\"ab\\u0000cd\"", value), "");
  EXPECT_EQ(value, "ab");
}

TEST(Serializer, RecordReadKeepsDefaultsOfAbsentMembersAndIgnoresUnknownOnes) {
  Outer value;
  EXPECT_EQ(ReadInto(R"({"flag":true,"extra":[1,2],"inner":{"names":["x"]}})", value), "");
  EXPECT_EQ(value.title, "default");
  EXPECT_FALSE(value.maybe.has_value());
  EXPECT_EQ(value.inner.number, 7);
  EXPECT_EQ(value.inner.names, std::vector<std::string>{"x"});
  EXPECT_TRUE(value.flag);
}

TEST(Serializer, RecordReadStopsAtTheFirstMismatchKeepingWhatWasRead) {
  Outer value;
  rapidjson::Document document;
  document.Parse(R"({"title":"t","inner":{"number":1,"names":["a",5]},"flag":true})");
  JsonReader reader(&document);
  try {
    Reflect(reader, value);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "std::string");
  }
  EXPECT_EQ(reader.GetPath(), "/inner/names/0");
  EXPECT_EQ(value.title, "t");
  EXPECT_EQ(value.inner.number, 1);
  EXPECT_EQ(value.inner.names, std::vector<std::string>{"a"});
  EXPECT_FALSE(value.flag);
}

TEST(Serializer, ListMemberHoldingAnObjectFailsWithArray) {
  Inner value;
  EXPECT_EQ(ReadInto(R"({"names":{"a":1}})", value), "array");
}

TEST(Serializer, OptionalNullKeepsEarlierValueAndEmptyOptionalIsNotWritten) {
  Outer value;
  value.maybe = 3;
  EXPECT_EQ(ReadInto(R"({"maybe":null})", value), "");
  EXPECT_EQ(value.maybe, 3);
  EXPECT_EQ(ReadInto(R"({"maybe":4})", value), "");
  EXPECT_EQ(value.maybe, 4);

  Outer fresh;
  EXPECT_EQ(ToJson(fresh), R"({"title":"default","inner":{"number":7,"names":[]},"flag":false})");
  fresh.maybe = 0;
  EXPECT_EQ(ToJson(fresh), R"({"title":"default","maybe":0,"inner":{"number":7,"names":[]},"flag":false})");
}

TEST(Serializer, ListsAppendWhenRead) {
  std::vector<int> values{1};
  EXPECT_EQ(ReadInto("[2,3]", values), "");
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

TEST(Serializer, WriterFormsOfBasicTypes) {
  struct All {
    uint8_t small = 200;
    unsigned u = 4000000000u;
    unsigned long big = 18446744073709551615ul;
    std::string text = std::string("a\"\0b", 4);
    std::string_view view;
    JsonNull none;
    SerializeFormat format = SerializeFormat::Json;
  } all;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  JsonWriter json(&writer);
  json.StartObject();
  ReflectMember(json, "small", all.small);
  ReflectMember(json, "u", all.u);
  ReflectMember(json, "big", all.big);
  ReflectMember(json, "text", all.text);
  ReflectMember(json, "view", all.view);
  ReflectMember(json, "none", all.none);
  ReflectMember(json, "format", all.format);
  json.Key("nan");
  json.Double(std::nan(""));
  json.EndObject();
  EXPECT_EQ(std::string(buffer.GetString()),
            R"({"small":200,"u":4000000000,"big":18446744073709551615,"text":"a\"\u0000b","view":"","none":null,)"
            R"("format":"json","nan":null})");
}

TEST(Serializer, SerializeFormatReadsAnyTextAndRefusesMessagePack) {
  LogCapture log;
  SerializeFormat format = SerializeFormat::Json;
  EXPECT_EQ(ReadInto("\"msgpack\"", format), "");
  EXPECT_NE(log.Text().find("*** Formato MessagePack nao habilitado ***"), std::string::npos);
  EXPECT_EQ(ReadInto("17", format), "");
  EXPECT_EQ(format, SerializeFormat::Json);
}

TEST(AbsolutePath, ComparesBytesAndReadsNonStringsAsEmpty) {
  EXPECT_NE(AbsolutePath("/a/B"), AbsolutePath("/a/b"));
  EXPECT_NE(AbsolutePath("/a/b"), AbsolutePath("/a/b/"));
  EXPECT_EQ(AbsolutePath("/a/b"), AbsolutePath::BuildDoNotUse("/a/b"));

  AbsolutePath path("/old");
  EXPECT_EQ(ReadInto("5", path), "");
  EXPECT_EQ(path.path, "");
  // No mark removal for paths.
  EXPECT_EQ(ReadInto("\"\xE2\x80\xAA/x\"", path), "");
  EXPECT_EQ(path.path, "\xE2\x80\xAA/x");
  EXPECT_EQ(ToJson(path), "\"\xE2\x80\xAA/x\"");
}

TEST(Serializer, WriterReplacesEachInvalidUtf8SequenceByTheReplacementCharacter) {
  const std::string kBad = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xFF\xFE", kBad + kBad},
      {"a\x80z", "a" + kBad + "z"},                       // a lone continuation byte
      {"a\xE2\x82z", "a" + kBad + "z"},                   // a sequence cut short counts once
      {"\xE2\x82", kBad},                                 // ... also at the end
      {"\xC0\xAF", kBad + kBad},                          // overlong
      {"\xE0\x80\xAF", kBad + kBad + kBad},               // overlong, three bytes
      {"\xED\xA0\x80", kBad + kBad + kBad},               // an encoded surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},    // past U+10FFFF
      {"\xF0\x9F\x98", kBad},
      {"\xC3\xA9\xC3", "\xC3\xA9" + kBad},
  };
  for (const Case& c : cases) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    JsonWriter json(&writer);
    json.StartObject();
    json.Key(c.in.c_str());
    json.String(c.in.data(), c.in.size());
    json.Key("z");
    json.String(c.in.c_str());
    json.EndObject();
    // Keys, counted and terminated texts alike.
    EXPECT_EQ(std::string(buffer.GetString(), buffer.GetSize()),
              "{\"" + c.out + "\":\"" + c.out + "\",\"z\":\"" + c.out + "\"}")
        << c.in;
  }
}

TEST(Serializer, DeepNestingIsParsedAndRewrittenWithoutRecursion) {
  const int kDepth = 200000;
  std::string deep = "{\"a\":" + std::string(kDepth, '[') + "1" + std::string(kDepth, ']') + "}";
  rapidjson::Document document;
  ASSERT_TRUE(ParseJson(document, deep));
  EXPECT_TRUE(document.IsObject());
  EXPECT_EQ(CompactJson(deep), deep);
  EXPECT_EQ(CompactJson("\xEF\xBB\xBF { \"b\" : [ 1 , true ] } "), "{\"b\":[1,true]}");

  std::string unfinished(300000, '[');
  EXPECT_FALSE(ParseJson(document, unfinished));
  EXPECT_EQ(CompactJson(unfinished), std::nullopt);
}
