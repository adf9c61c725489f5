// The standard header's snapshot: a later compilation by the same engine
// loads it instead of reading the header, and the records read back into
// rules that match as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "compiler/norelpre/norelpre16.h"
#include "pre_fixture.h"

namespace {

constexpr char kHeader[] =
    "#command ? [<list,...>] => QOut(<list>)\n"
    "#command SET <x:ON,TO FILE,&> => Set(<\"x\">)\n"
    "#xcommand CLEAR => Clear()\n"
    "#translate DEFAULT(<v>, <d>) => IIF(<v> == NIL, <d>, <v>)\n"
    "#translate DEFAULT(<v>) => <v>\n"
    "#xtranslate NOTHING <x> =>\n"
    "#define TWICE(a) ((a) + (a))\n"
    "#define LIMIT 10\n"
    "#include \"more.ch\"\n";

class PchTest : public PreFixture {
 protected:
  void SetUp() override {
    PreFixture::SetUp();
    Write("std.ch", kHeader);
    Write("more.ch", "#define MORE 7\n");
  }
  // Compiles a file with the engine, as the entry does for each of its files.
  PreResult Compile(precomp::NorelPre16& pre, const std::string& file) {
    tAutoArray<tString> args;
    args.Add(new tString(("-F" + Path(file)).c_str()));
    pre.Init(args, 1);
    tString out, err;
    pre.doIt(out, err);
    return {std::string(out.Str(), static_cast<size_t>(out.Len())), std::string(err.Str(), static_cast<size_t>(err.Len()))};
  }
  static std::string Printed(precomp::tXChgArray* table) {
    tString text;
    // The common printed form: a rule read back is a plain rule, whatever made it.
    for (int i = 0; i < table->Count(); ++i) (*table)[i]->tBaseXChg::print(&text);
    return text.Str();
  }
  static std::string Bytes(TMemoryStream& stream) {
    std::string bytes(stream.DataLength(), '\0');
    stream.Read(bytes.data(), stream.DataLength(), 0);
    return bytes;
  }
};

TEST_F(PchTest, LaterCompilationsLoadTheSnapshot) {
  const std::string statements = "? LIMIT, TWICE(2), DEFAULT(x, 1), MORE\nSET ON\nCLEAR\nNOTHING x\n";
  Write("a.prg", statements);
  Write("b.prg", "#include \"std.ch\"\n#include \"more.ch\"\n" + statements);
  precomp::NorelPre16 pre;
  const PreResult first = Compile(pre, "a.prg");
  EXPECT_EQ(first.err, "");
  std::filesystem::remove(Path("std.ch"));  // never opened again
  std::filesystem::remove(Path("more.ch"));
  const PreResult second = Compile(pre, "b.prg");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.out, "\n\n" + first.out);  // both includes are known already
  EXPECT_EQ(first.out,
            "QOut( 10, ((2) + (2)), IIF(x == NIL, 1, x), 7)\nSet(\"ON\")\nClear()\n");

  // A new engine has no snapshot: the header is looked for again.
  precomp::NorelPre16 fresh;
  EXPECT_EQ(Compile(fresh, "a.prg").err, "a(0) Error C2090  File not found std.ch\n");
}

TEST_F(PchTest, RecordsReadBackTheSame) {
  Write("a.prg", "x\n");
  precomp::NorelPre16 pre;
  ASSERT_EQ(Compile(pre, "a.prg").err, "");
  TMemoryStream saved;
  pre.save(saved);

  precomp::NorelPre16 other;
  saved.Position(0);
  other.load(saved);
  EXPECT_EQ(saved.Remaining(), 0u);
  EXPECT_EQ(Printed(other.defines()), Printed(pre.defines()));
  EXPECT_EQ(Printed(other.translates()), Printed(pre.translates()));
  EXPECT_EQ(Printed(other.commands()), Printed(pre.commands()));
  // Equal keys keep their order.
  ASSERT_EQ(other.translates()->Count(), 3);
  EXPECT_STREQ((*other.translates())[0]->resultChain->token.Str(), "IIF");
  // The includes: the header with its own include below it.
  ASSERT_EQ(other.includes.Count(), 1);
  EXPECT_STREQ(other.includes[0]->name.Str(), "std.ch");
  ASSERT_EQ(other.includes[0]->child->includes.Count(), 1);
  EXPECT_STREQ(other.includes[0]->child->includes[0]->name.Str(), "more.ch");
  // A command reads back as a plain rule that still answers as a command.
  precomp::tBaseXChg* clear = (*other.commands())[0];
  EXPECT_EQ(dynamic_cast<precomp::tCommand*>(clear), nullptr);
  EXPECT_TRUE(clear->isCmd());
  EXPECT_FALSE((*other.defines())[0]->isCmd());

  TMemoryStream again;
  other.save(again);
  EXPECT_EQ(Bytes(again), Bytes(saved));
}

TEST_F(PchTest, MarkerRecords) {
  Write("a.prg", "x\n");
  precomp::NorelPre16 pre;
  ASSERT_EQ(Compile(pre, "a.prg").err, "");
  int lo = 0, hi = -1;
  ASSERT_TRUE(pre.commands()->FindRange("SET", true, lo, hi));
  precomp::tMatchMarker* restricted = (*pre.commands())[lo]->matchChain->next;
  ASSERT_EQ(restricted->kind, precomp::rtMatchRestrict);

  TMemoryStream stream;
  restricted->save(stream);
  stream.Position(0);
  auto token = [&] {
    std::string text = stream.ReadVEKString(-1, true).Str();
    stream.ReadVEKString(-1, true);
    stream.ReadVEKInt(-1, true);
    stream.ReadVEKInt(-1, true);
    return text;
  };
  EXPECT_EQ(stream.ReadVEKByte(-1, true), 5);
  EXPECT_EQ(token(), "x");
  EXPECT_EQ(stream.ReadVEKBoolean(-1, true), 0);  // optional head
  EXPECT_EQ(stream.ReadVEKBoolean(-1, true), 0);  // after an optional
  EXPECT_EQ(stream.ReadVEKByte(-1, true), 0);     // no next marker
  EXPECT_EQ(stream.ReadVEKInt(-1, true), 0);      // no clauses
  EXPECT_EQ(stream.ReadVEKInt(-1, true), 3);      // alternatives
  EXPECT_EQ(token(), "ON");
  EXPECT_EQ(stream.ReadVEKByte(-1, true), 0);
  EXPECT_EQ(token(), "TO");
  EXPECT_EQ(stream.ReadVEKByte(-1, true), 1);
  EXPECT_EQ(token(), "FILE");
  EXPECT_EQ(stream.ReadVEKByte(-1, true), 0);
  EXPECT_EQ(token(), "&");
  EXPECT_EQ(stream.ReadVEKByte(-1, true), 0);
  EXPECT_EQ(stream.Remaining(), 0u);

  // A rule without a result writes the byte 0 for it and reads back none.
  ASSERT_TRUE(pre.translates()->FindRange("NOTHING", true, lo, hi));
  precomp::tBaseXChg* nothing = (*pre.translates())[lo];
  ASSERT_EQ(nothing->resultChain, nullptr);
  TMemoryStream rule;
  nothing->save(rule);
  EXPECT_EQ(Bytes(rule).back(), '\0');
  rule.Position(0);
  precomp::tBaseXChg loaded(&pre, rule);
  EXPECT_EQ(loaded.resultChain, nullptr);
  EXPECT_STREQ(loaded.key.Str(), "NOTHING");
  // Reading past the end is the stream's assertion.
  const std::unique_ptr<tAssertException> past = CatchAssert([&] { precomp::loadMM(rule); });
  ASSERT_NE(past, nullptr);
  EXPECT_STREQ(past->message, "Invalid ReadVEKByte");
}

}  // namespace
