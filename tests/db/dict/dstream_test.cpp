#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "db/dict/catvalid.h"
#include "db_fixtures.h"
#include "lib_base/memstream.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

// The expected bytes of a stream, item by item.
class Bytes {
 public:
  Bytes& Text(const char* text) {
    out.append(text);
    out.push_back('\0');
    return *this;
  }
  Bytes& Int(int value) {
    char bytes[4];
    memcpy(bytes, &value, 4);
    out.append(bytes, 4);
    return *this;
  }
  Bytes& Bool(bool value) {
    out.push_back(value ? 1 : 0);
    return *this;
  }
  // A character field of size 4 without prompt, flags or rules.
  Bytes& Alpha4(const char* name) { return Text(name).Text("").Text("").Int(1).Int(1).Int(4).Int(0).Int(0).Int(0); }

  std::string out;
};

std::string Written(dFile& table) {
  TMemoryStream stream;
  table.save(&stream);
  return std::string(reinterpret_cast<const char*>(stream.Data() + stream.HeaderSize()), stream.DataLength());
}

void Fill(TMemoryStream& stream, const std::string& bytes) {
  stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  stream.Position(0);
}

class StreamTest : public HookedTest {};

TEST_F(StreamTest, TwoCharacterFieldsWriteAndReadBack) {
  dFile table("T", "Test table", nullptr, "t.dbf");
  table + new dAlpha("NAME", "Name", 10, 1, -1, -1);
  table + new dAlpha("city", "City", 20, 0, 5, 6);
  const std::string expected = Bytes()
                                   .Text("T").Text("Test table").Text("t.dbf").Text("").Bool(false).Int(2)
                                   .Text("NAME").Text("").Text("Name").Int(1).Int(1).Int(10).Int(0).Int(1).Int(0)
                                   .Text("CITY").Text("").Text("City").Int(1).Int(1).Int(20).Int(0).Int(0).Int(0)
                                   .Bool(false).Int(0).Int(0)
                                   .out;
  EXPECT_EQ(Written(table), expected);

  TMemoryStream stream;
  Fill(stream, expected);
  dFile back(nullptr, nullptr);
  back.load(&stream);
  EXPECT_EQ(Str(back.Name()), "T");
  EXPECT_EQ(Str(back.Description()), "Test table");
  EXPECT_EQ(Str(back.FileName()), "t.dbf");
  ASSERT_EQ(back.fields.Count(), 2);
  dVar* city = back.fields[1];
  EXPECT_EQ(Str(city->Name()), "CITY");
  EXPECT_EQ(Str(city->Prompt()), "City");
  EXPECT_EQ(city->Size(), 20);
  EXPECT_EQ(city->OffSet(-1), 0) << "offset and number are not written";
  EXPECT_EQ(city->FNumber(), 0);
  EXPECT_EQ(back.fields[0]->Flags(), 1);
  EXPECT_EQ(Written(back), expected);
}

TEST_F(StreamTest, AnEmptyNumericMaskIsWrittenAsTheGeneratedOne) {
  dFile table("P", "");
  table + new dNumber("PRICE", "Price", 10, 2, 8, CPP_TYPE{}, -1, -1);
  const std::string expected = Bytes()
                                   .Text("P").Text("").Text("P").Text("").Bool(false).Int(1)
                                   .Text("PRICE").Text("Z.ZZZ.ZZZ.ZZ9,99").Text("Price").Int(12).Int(2).Int(10)
                                   .Int(2).Int(8).Int(0)
                                   .Bool(false).Int(0).Int(0)
                                   .out;
  EXPECT_EQ(Written(table), expected);
  TMemoryStream stream;
  Fill(stream, expected);
  dFile back(nullptr, nullptr);
  back.load(&stream);
  EXPECT_EQ(Str(back.fields[0]->mask), "Z.ZZZ.ZZZ.ZZ9,99") << "the generated mask comes back stored";
}

// The key records of a table whose fields are ID, PID and NAME.
struct KeyedTables {
  KeyedTables() {
    dFile* parent = new dFile("P", "");
    *parent + new dAlpha("ID", "", 4, 0, -1, -1);
    *parent + new dPrimary("PK", "", 0, "ID", "p", "ID", nullptr, 1);
    catalog + parent;
    child = new dFile("C", "");
    for (const char* name : {"ID", "PID", "NAME"}) *child + new dAlpha(name, "", 4, 0, -1, -1);
    *child + new dForeignKey("P", "FK_P", "to p", static_cast<FOREIGN_KEY_TYPE>(3), 0, "PID", "c_fk", "PID");
    *child + new dIndex("BYNAME", "by name", 0x80, "NAME", "c1", "NAME", nullptr, 1);
    *child + new dIndex("BYID", "", 0, "ID", "c2", "ID", nullptr, 1);
    *child + new dIndex("BOTH", "", 0, "ID,NAME", "c3", "ID+NAME", nullptr, 0);
    catalog + child;
  }
  Catalog catalog;
  dFile* child;
};

TEST_F(StreamTest, AForeignKeyAndThreeIndexesFollowTheirCounts) {
  KeyedTables tables;
  const std::string expected =
      Bytes()
          .Text("C").Text("").Text("C").Text("").Bool(false).Int(3)
          .Alpha4("ID").Alpha4("PID").Alpha4("NAME")
          .Bool(false)
          .Int(1)
          .Text("FK_P").Text("c_fk").Text("to p").Text("PID").Bool(false).Bool(true).Int(0).Text("P").Int(3)
          .Int(3)
          .Text("BYNAME").Text("c1").Text("by name").Text("NAME").Bool(false).Bool(false).Int(0)
          .Text("BYID").Text("c2").Text("").Text("ID").Bool(false).Bool(false).Int(0)
          .Text("BOTH").Text("c3").Text("").Text("ID,NAME").Bool(false).Bool(false).Int(0)
          .out;
  EXPECT_EQ(Written(*tables.child), expected);
}

TEST_F(StreamTest, KeysAndIndexesReadBackInStep) {
  KeyedTables tables;
  *tables.child + new dPrimary("CPK", "child key", 0, "ID,NAME", "cpk", "ID+NAME", nullptr, 1);
  tables.child->fields[2]->rules.Add(new vCatValid("rule"));
  const std::string written = Written(*tables.child);
  TMemoryStream stream;
  Fill(stream, written);
  dFile back(nullptr, nullptr);
  back.load(&stream);
  EXPECT_EQ(stream.Remaining(), 0u) << "every record consumed";
  ASSERT_NE(back.PrimaryKey(), nullptr);
  EXPECT_TRUE(back.PrimaryKey()->isPrimary());
  EXPECT_EQ(Str(back.PrimaryKey()->fieldList), "ID,NAME");
  ASSERT_EQ(back.foreignKeys.Count(), 1);
  EXPECT_EQ(Str(back.foreignKeys[0]->ForeignFile()), "P");
  EXPECT_EQ(back.foreignKeys[0]->type, 3);
  ASSERT_EQ(back.indexes.Count(), 3);
  EXPECT_EQ(Str(back.indexes[2]->Name()), "BOTH");
  EXPECT_EQ(back.fields[2]->rules.Count(), 1);
  // Resolved by the caller in its own table, the definition writes the
  // same bytes again.
  for (int i = 0; i < back.fields.Count(); ++i) back.fields[i]->fileDef = &back;
  back.PrimaryKey()->SplitIdx(&back);
  back.foreignKeys[0]->SplitIdx(&back);
  for (int i = 0; i < back.indexes.Count(); ++i) back.indexes[i]->SplitIdx(&back);
  EXPECT_EQ(back.PrimaryKey()->keyFields[1], back.FindVar("NAME"));
  EXPECT_EQ(Written(back), written);
}

const std::set<std::string> kStreamRefusals = {"Invalid ReadVEKInt", "Invalid ReadVEKBoolean",
                                               "Invalid TMemoryStream::ReadVEKString",
                                               "Invalid String Len TMemoryStream::ReadVEKString"};

TEST_F(StreamTest, EveryShortenedStreamIsRefusedByTheStreamsAssertions) {
  KeyedTables tables;
  *tables.child + new dPrimary("CPK", "", 0, "ID", "cpk", "ID", nullptr, 1);
  tables.child->fields[0]->rules.Add(new vCatValid("rule"));
  const std::string written = Written(*tables.child);
  for (size_t length = 0; length < written.size(); ++length) {
    TMemoryStream stream;
    Fill(stream, written.substr(0, length));
    dFile back(nullptr, nullptr);
    const Raised refused = Assertion([&] { back.load(&stream); });
    EXPECT_TRUE(refused.raised) << length;
    EXPECT_EQ(kStreamRefusals.count(refused.message), 1u) << length << ": " << refused.message;
  }
}

TEST_F(StreamTest, LyingCountsAndUnendedTextsAreRefused) {
  const std::string head = Bytes().Text("T").Text("").Text("T").Text("").Bool(false).out;
  const std::string field = Bytes().Text("A").Text("").Text("").Int(1).Int(1).Int(4).Int(0).Int(0).out;
  const std::string tail = Bytes().Bool(false).Int(0).Int(0).out;
  const struct {
    const char* what;
    std::string bytes;
    const char* refusal;
  } cases[] = {
      {"a text without its NUL", "TAB", "Invalid String Len TMemoryStream::ReadVEKString"},
      {"a billion fields", head + Bytes().Int(1000000000).out + field + Bytes().Int(0).out + tail,
       "Invalid ReadVEKInt"},
      {"rules past the data", head + Bytes().Int(1).out + field + Bytes().Int(0x7FFFFFFF).out + tail,
       "Invalid ReadVEKInt"},
      {"a billion keys", head + Bytes().Int(0).Bool(false).Int(1000000000).out, "Invalid TMemoryStream::ReadVEKString"},
      {"a billion indexes", head + Bytes().Int(0).Bool(false).Int(0).Int(1000000000).out,
       "Invalid TMemoryStream::ReadVEKString"},
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    Fill(stream, c.bytes);
    dFile back(nullptr, nullptr);
    EXPECT_EQ(Assertion([&] { back.load(&stream); }).message, c.refusal) << c.what;
  }
}

// Each of ten fields claims as many empty rule records as bytes follow it:
// each count alone could be met, together they outnumber the stream.
TEST_F(StreamTest, RulesTogetherMayNotOutnumberTheStreamsBytes) {
  const std::string head = Bytes().Text("T").Text("").Text("T").Text("").Bool(false).Int(10).out;
  const std::string field = Bytes().Text("A").Text("").Text("").Int(1).Int(1).Int(4).Int(0).Int(0).Int(0).out;
  std::string bytes = head;
  for (int i = 0; i < 10; ++i) bytes += field;
  bytes += Bytes().Bool(false).Int(0).Int(0).out;
  for (int i = 0; i < 10; ++i) {
    const size_t countEnd = head.size() + (i + 1) * field.size();
    const int remaining = static_cast<int>(bytes.size() - countEnd);
    memcpy(&bytes[countEnd - 4], &remaining, 4);
  }
  TMemoryStream stream;
  Fill(stream, bytes);
  dFile back(nullptr, nullptr);
  EXPECT_EQ(Assertion([&] { back.load(&stream); }).message, "Invalid ReadVEKInt");
  int rules = 0;
  for (int i = 0; i < back.fields.Count(); ++i) rules += back.fields[i]->rules.Count();
  EXPECT_LE(rules, static_cast<int>(2 * bytes.size())) << "no more rules made than the bytes allow";
}

}  // namespace
}  // namespace Halvor::DB
