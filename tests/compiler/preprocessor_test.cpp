// The preprocessor entry: golden translations through the in-process entry,
// result codes, the files a call leaves, naming, the engine's snapshot across
// files, and the safety of copies and names.
#include "compiler/preprocessor/preprocessor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "entry_fixture.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

void ReplaceAll(std::string& text, const std::string& find, const std::string& with) {
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
    text.replace(at, find.size(), with);
}

// ---- golden translations ------------------------------------------------------------

// tests/compiler/fixtures/entry/ holds the sources, their standard header and
// includes; <source>.expected is the preprocessed text (folder names taken
// out) and <source>.experr the error text when there is one.
// NOREL_UPDATE_GOLDEN=1 rewrites them from the actual output; review every
// diff it makes.
struct GoldenCase {
  const char* source;
  const char* options;
};

class EntryGoldenTest : public EntryFixture, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(EntryGoldenTest, TranslationIsByteExact) {
  const fs::path fixtures = fs::path(NOREL_COMPILER_FIXTURES) / "entry";
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".exp") == std::string::npos) Write(name, testsupport::ReadFile(entry.path()));
  }
  const std::vector<std::string> before = Listing();
  const GoldenCase& c = GetParam();
  const std::string command = "@Eenv  @Dfolder @I7 @F" + Path(c.source) + " " + c.options;
  tString err, out;
  const int code = qbpre::executeQbpreDll(4, command.c_str(), err, out, tString(), nullptr);
  std::string text(out.Str(), static_cast<size_t>(out.Len()));
  std::string error(err.Str(), static_cast<size_t>(err.Len()));
  ReplaceAll(text, Dir() + "/", "");
  ReplaceAll(error, Dir() + "/", "");
  const fs::path expected = fixtures / (std::string(c.source) + ".expected");
  const fs::path experr = fixtures / (std::string(c.source) + ".experr");
  if (getenv("NOREL_UPDATE_GOLDEN")) {
    std::ofstream(expected, std::ios::binary) << text;
    if (!error.empty()) std::ofstream(experr, std::ios::binary) << error;
    return;
  }
  EXPECT_EQ(text, testsupport::ReadFile(expected));
  EXPECT_EQ(error, fs::exists(experr) ? testsupport::ReadFile(experr) : std::string());
  EXPECT_EQ(code, error.empty() ? qbpre::kPreOk : qbpre::kPreFailed);
  EXPECT_EQ(Listing(), before);  // nothing is written beside the sources
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EntryGoldenTest,
                         ::testing::Values(GoldenCase{"longpage.qbh", ""},
                                           GoldenCase{"debugpage.qbh", "/QBH_DEBUGINFO /DHTTPSEND"},
                                           GoldenCase{"userpage.ahu", ""}, GoldenCase{"content.prg", ""},
                                           GoldenCase{"dialog.prg", ""}, GoldenCase{"sql.prg", ""}));

// ---- the command line and the result codes ------------------------------------------------

class EntryTest : public EntryFixture {};

TEST_F(EntryTest, BannerAndUsage) {
  EXPECT_EQ(CallRaw({"-V"}).code, qbpre::kPreOk);
  const std::vector<std::string> banner = testhooks::Prints();
  ASSERT_EQ(banner.size(), 3u);
  EXPECT_EQ(banner[0], "\n" + std::string(70, '-') + "\n");
  // The build's date and time follow.
  EXPECT_EQ(banner[1].rfind("NOREL Preprocessor 9.x - Build 7.00.210324P - ", 0), 0u) << banner[1];

  struct Case {
    std::vector<std::string> args;
    int code;
    bool usage;
  };
  Write("a.prg", "? 1\n");
  const Case cases[] = {
      {{"-v", "@Eenv"}, qbpre::kPreUsage, true},  // -v with more is an ordinary argument
      {{"@Dfolder", "@F" + Path("a.prg")}, qbpre::kPreUsage, true},
      {{"@Eenv", "@F" + Path("a.prg")}, qbpre::kPreUsage, true},
      {{"@Eenv", "@Dfolder", "@I", "@F" + Path("a.prg")}, qbpre::kPreUsage, true},
      {{"@Eenv", "@Dfolder"}, qbpre::kPreUsage, false},  // nothing to do
      {{"@Eenv", "@Dfolder", "@F" + Path("a.prg")}, qbpre::kPreOk, false},
  };
  for (const Case& c : cases) {
    testhooks::Clear();
    const EntryResult r = CallRaw(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0];
    if (c.usage) {
      EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"NOREL preprocessor only runs when called by Quillwork."});
    }
  }
}

TEST_F(EntryTest, ResultsAndTexts) {
  Write("good.prg", "FUNCTION Main()\n   ? 1\nRETURN NIL\n");
  Write("bad.prg", "FUNCTION Main()\n   IF a\nRETURN NIL\n");
  Write("notes.txt", "anything");

  EntryResult r = Call({"@F" + Path("good.prg")});
  EXPECT_EQ(r.code, qbpre::kPreOk);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "FUNCTION Main()\n   QOut( 1)\nRETURN NIL\n");

  // An unsupported extension is skipped: both texts stay as they were.
  r = Call({"@F" + Path("notes.txt")});
  EXPECT_EQ(r.code, qbpre::kPreOk);
  EXPECT_EQ(r.out, "untouched");
  EXPECT_EQ(r.err, "untouched");

  // An engine error stops the call at that file; its error names the source.
  testhooks::Clear();
  r = Call({"@F" + Path("bad.prg"), "@F" + Path("good.prg")});
  EXPECT_EQ(r.code, qbpre::kPreFailed);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "bad(2) Error C2024  Unclosed control structures\n");
  EXPECT_EQ(testhooks::Prints().back(), "NOREL Preprocessor: Could not execute -F" + Path("bad.prg") + ".");

  // A source named among the engine arguments is read from its own file.
  Write("other.prg", "? \"other\"\n");
  r = Call({"@F" + Path("good.prg"), "-F" + Path("other.prg")});
  EXPECT_EQ(r.out, "QOut( \"other\")\nFUNCTION Main()\n   QOut( 1)\nRETURN NIL\n");

  // Two files are preprocessed independently; the texts are the last one's.
  Write("defs.prg", "#define ONLY_HERE 1\n? ONLY_HERE\n");
  Write("uses.prg", "? ONLY_HERE\n");
  r = Call({"@F" + Path("defs.prg"), "@F" + Path("uses.prg")});
  EXPECT_EQ(r.code, qbpre::kPreOk);
  EXPECT_EQ(r.out, "QOut( ONLY_HERE)\n");
}

TEST_F(EntryTest, FilesLeftBehind) {
  Write("std.ch", "#command ? [<list,...>] => QOut(<list>)\n");
  Write("a.gdw", "? 1\n");
  Write("b.GDW", "FUNCTION Main()\n   IF a\nRETURN NIL\n");
  Write("c.prg", "? 3\n");
  Write("c.errprg", "an old error");
  const std::vector<std::string> before = Listing();

  EXPECT_EQ(Call({"@F" + Path("a.gdw")}, true).code, qbpre::kPreOk);
  EXPECT_EQ(Read("a.ppx_gdw"), "QOut( 1)\n");
  EXPECT_FALSE(Exists("a.ppo"));

  const EntryResult r = Call({"@F" + Path("b.GDW")}, true);
  EXPECT_EQ(r.code, qbpre::kPreFailed);
  EXPECT_EQ(Read("b.ppo"), "");
  EXPECT_EQ(Read("b.errGDW"), r.err);

  EXPECT_EQ(Call({"@F" + Path("c.prg")}, true).code, qbpre::kPreOk);
  EXPECT_EQ(Read("c.erx_prg"), "an old error");  // a success sets an earlier error file aside

  std::vector<std::string> expected = before;
  for (const char* made : {"a.ppx_gdw", "b.errGDW", "b.ppo", "c.erx_prg", "c.ppx_prg"}) expected.push_back(made);
  std::erase(expected, "c.errprg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(), expected);

  // Another output folder.
  fs::create_directory(Path("out"));
  EXPECT_EQ(Call({"@F" + Path("a.gdw"), "@O" + Path("out")}, true).code, qbpre::kPreOk);
  EXPECT_EQ(Listing("out"), std::vector<std::string>{"a.ppx_gdw"});

  // An output file that cannot be made.
  const EntryResult lost = Call({"@F" + Path("b.GDW"), "@O" + Path("missing")}, true);
  EXPECT_EQ(lost.code, qbpre::kPreCannotWrite);
  EXPECT_NE(lost.err.find("\r\nError creating out file: " + Path("missing/b.errGDW") + "\r\n"), std::string::npos);
  EXPECT_EQ(testhooks::Prints().back(), "NOREL Preprocessor. Error creating " + Path("missing/b.ppo") + ".");
}

// The naming extension: a translated source is named after its own
// extension in lower case; a listed name with a translator's old copy
// extension after the source it stood for.
TEST_F(EntryTest, ExtensionMap) {
  Write("DEDEDIZ.OR", "");
  Write("std.ch", "#xtranslate HTML Function => Function\n#xtranslate USERHTML Function => Function\n");
  Write("P.QBH", "<p>page</p>\n");
  Write("u.ahu", "<p>user</p>\n");
  Write("c.PRG", "FUNCTION Main()\n   LOCAL c\n   BeginContent var c\n   text\n   EndContent\nRETURN c\n");
  Write("plain.PRG", "? 1\n");
  Write("x.pyelk_", "x := 1\n");
  Write("y.qb_", "y := 1\n");
  struct Case {
    std::vector<std::string> sources;
    std::vector<std::string> made;
  };
  const Case cases[] = {
      {{"P.QBH"}, {"P.ppx_qbh"}},
      {{"u.ahu"}, {"u.ppx_ahu"}},
      {{"c.PRG"}, {"c.ppx_prg"}},
      {{"plain.PRG"}, {"plain.ppx_PRG"}},
      {{"x.pyelk_"}, {"x.ppx_yelk"}},
      {{"y.qb_"}, {}},  // only with a page in the call
      {{"u.ahu", "y.qb_"}, {"u.ppx_ahu", "y.ppx_qbh"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& s : c.sources) args.push_back("@F" + Path(s));
    fs::remove_all(Path("out"));
    fs::create_directory(Path("out"));
    args.push_back("@O" + Path("out"));
    const EntryResult r = Call(args, true);
    EXPECT_EQ(r.code, qbpre::kPreOk) << c.sources[0] << ": " << r.err;
    std::vector<std::string> made = c.made;
    std::sort(made.begin(), made.end());
    EXPECT_EQ(Listing("out"), made) << c.sources[0];
  }
  // The page's output names it by its naming extension.
  EXPECT_EQ(Call({"@F" + Path("P.QBH")}).out.rfind("#line 1 \"DEDEDIZ.OR\"\n#line 2 \"" + Path("P.qbh") + "\"\n", 0),
            0u);
}

TEST_F(EntryTest, EngineArgumentsAndIncludeFolders) {
  Write("inc/lib.ch", "#define FROM_LIB 2\n");
  Write("a.prg", "#include \"lib.ch\"\n#ifdef HTTPSEND\n? \"send\"\n#endif\n? FLAG, FROM_LIB, NAME\n");
  const EntryResult r = Call({"@F" + Path("a.prg"), "/DFLAG=1 /DNAME=\"n\"", "/DHTTPSEND", "-I\"" + Path("inc") + "\""});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "QOut( 1, 2, \"n\")\n");

  // The caller's include folders replace -I.
  std::vector<const char*> argv{"qbpre", "@Ee", "@Dd"};
  const std::string file = "@F" + Path("a.prg");
  argv.push_back(file.c_str());
  argv.push_back("-I/nowhere");
  tString err, out;
  const tString folders(Path("inc").c_str());
  EXPECT_EQ(qbpre::Preprocessor(5, argv.data(), err, out, false, &folders, nullptr), qbpre::kPreOk) << err.Str();
}

TEST_F(EntryTest, ListFiles) {
  Write("a.prg", "? 1\n");
  Write("b.prg", "? 2\n");
  Write("list.txt", Path("a.prg") + ";\n " + Path("b.prg") + "\n");
  const EntryResult r = Call({"@L" + Path("list.txt")});
  EXPECT_EQ(r.code, qbpre::kPreOk) << r.err;
  EXPECT_EQ(r.out, "QOut( 2)\n");
  EXPECT_EQ(Call({"@L" + Path("nolist.txt")}).code, qbpre::kPreUsage);  // adds nothing
}

// ---- in-memory sources ----------------------------------------------------------------------

TEST_F(EntryTest, InMemorySource) {
  Write("a.prg", "? \"from the disk\"\n");
  Write("b.prg", "? \"b\"\n");
  // The text stands for the first source; the others are not handled.
  // An in-memory text's names start where the caller stands: the header
  // comes from an include folder.
  const std::string inc = "-I" + Dir();
  EntryResult r = Call({"@F" + Path("a.prg"), "@F" + Path("b.prg"), inc}, true, "? \"in memory\"\r\n");
  EXPECT_EQ(r.code, qbpre::kPreOk);
  EXPECT_EQ(r.out, "QOut( \"in memory\")\n");
  EXPECT_FALSE(Exists("b.ppx_prg"));
  EXPECT_TRUE(Exists("a.ppx_prg"));

  // An empty text is the source, not the file of the same name.
  r = Call({"@F" + Path("a.prg"), inc}, false, "");
  EXPECT_EQ(r.code, qbpre::kPreOk);
  EXPECT_EQ(r.out, "\n");

  // A text without any name.
  r = Call({}, false, "? 1\n");
  EXPECT_EQ(r.code, qbpre::kPreFailed);
  EXPECT_EQ(r.err, "File not found \n");

  // A page handed in memory is translated.
  Write("DEDEDIZ.OR", "");
  Write("std.ch", "#xtranslate HTML Function => Function\n");
  r = Call({"@F" + Path("mem.qbh"), inc}, false, "<b>x</b>\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Function mem(__aCookies"), std::string::npos);
  EXPECT_NE(r.out.find("__Response += \"<b>x</b>\" + CHR(13)+CHR(10)"), std::string::npos) << r.out;
}

// ---- the standard header's snapshot ------------------------------------------------------------

// The files of one call share one engine: the second file loads the
// standard header's snapshot instead of reading the header again.
TEST_F(EntryTest, SecondFileUsesTheStandardHeaderSnapshot) {
  Write("std.ch", "#command SAY <x> => QOut(<x>)\n#include \"more.ch\"\n");
  Write("more.ch", "#define MORE 7\n");
  Write("a.prg", "SAY 1\n");
  Write("b.prg", "#include \"more.ch\"\nSAY MORE\n");
  const EntryResult r = Call({"@F" + Path("a.prg"), "@F" + Path("b.prg")});
  EXPECT_EQ(r.code, qbpre::kPreOk) << r.err;
  EXPECT_EQ(r.out, "\nQOut(7)\n");  // the header's include counts as included
}

// ---- mended behaviour ---------------------------------------------------------------------------

TEST_F(EntryTest, FailedCopiesAreReportedFailures) {
  Write("ok.prg", std::string(4093, 'x') + "\n");
  Write("long.prg", "a\n" + std::string(4094, 'x') + "\n");
  EXPECT_EQ(Call({"@F" + Path("ok.prg")}).code, qbpre::kPreOk);

  EntryResult r = Call({"@F" + Path("long.prg"), "@F" + Path("ok.prg")}, true);
  EXPECT_EQ(r.code, qbpre::kPreFailed);
  EXPECT_EQ(r.err, "NOREL Preprocessor: source line TOO BIG - file " + Path("long.prg") + " line 1\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Read("long.errprg"), r.err);
  EXPECT_FALSE(Exists("ok.ppx_prg"));  // the call stopped there

  r = Call({"@F" + Path("gone.prg")});
  EXPECT_EQ(r.code, qbpre::kPreFailed);
  EXPECT_EQ(r.err, "NOREL Preprocessor: Cannot copy " + Path("gone.prg") + "...\n");
}

TEST_F(EntryTest, LongPathsAndManyArguments) {
  // A name far beyond any path buffer: reported whole.
  const std::string huge = Path(std::string(40000, 'n') + ".prg");
  EntryResult r = Call({"@F" + huge});
  EXPECT_EQ(r.code, qbpre::kPreFailed);
  EXPECT_EQ(r.err, "NOREL Preprocessor: Cannot copy " + huge + "...\n");

  // A real source deeper than 255 characters, with an include beside it.
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += std::string(40, static_cast<char>('a' + i)) + "/";
  Write(deep + "inc.ch", "#define BESIDE 3\n");
  Write(deep + "main.prg", "#include \"inc.ch\"\n? BESIDE\n");
  r = Call({"@F" + Path(deep + "main.prg"), "-I" + Dir()}, true);
  EXPECT_EQ(r.code, qbpre::kPreOk) << r.err;
  EXPECT_EQ(r.out, "#line 1 \"inc.ch\"\n#line 2 \"" + Path(deep + "main.prg") + "\"\nQOut( 3)\n");
  EXPECT_TRUE(Exists(deep + "main.ppx_prg"));

  // Any number of defines through the driver's one-text form.
  std::string command = "@Ee @Dd @F" + Path("many.prg");
  std::string source;
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    command += " /DN" + std::to_string(i) + "=" + std::to_string(i);
    source += "? N" + std::to_string(i) + "\n";
    expected += "QOut( " + std::to_string(i) + ")\n";
  }
  Write("many.prg", source);
  tString err, out;
  EXPECT_EQ(qbpre::executeQbpreDll(153, command.c_str(), err, out, tString(), nullptr), qbpre::kPreOk) << err.Str();
  EXPECT_STREQ(out.Str(), expected.c_str());
}

// Copies go to unique files of the system temporary folder, only in trace
// mode, and a call removes nothing it did not make.
TEST_F(EntryTest, CopiesNeverTouchTheUsersFiles) {
  fs::create_directory(Path("tmp"));
  const char* oldTmp = getenv("TMPDIR");
  const std::string keep = oldTmp ? oldTmp : "";
  setenv("TMPDIR", Path("tmp").c_str(), 1);
  Write("src/a.prg", "? 1\r\n? 2\n");
  Write("src/qbpre0.prg", "a user's file");
  Write("src/c.gdw", "FUNCTION Main()\n   LOCAL c\n   BeginContent var c\n   x\n   EndContent\nRETURN c\n");
  Write("src/c.pw_", "a user's file too");
  Write("src/d.pyelk_", "? 4\n");

  const std::string inc = "-I" + Dir();
  EXPECT_EQ(Call({"@F" + Path("src/a.prg"), "-T", "@I0", inc}).code, qbpre::kPreOk);
  EXPECT_EQ(Call({"@F" + Path("src/a.prg"), "-T", "@I0", inc}).code, qbpre::kPreOk);
  const std::vector<std::string> temps = Listing("tmp");
  ASSERT_EQ(temps.size(), 2u);  // one unique copy a call, kept in trace mode
  for (const std::string& t : temps) {
    EXPECT_EQ(t.rfind("qbp", 0), 0u);
    EXPECT_EQ(Read("tmp/" + t), "? 1\r\n? 2\r\n");
  }
  EXPECT_EQ(Read("src/qbpre0.prg"), "a user's file");

  fs::remove_all(Path("tmp"));
  fs::create_directory(Path("tmp"));
  const EntryResult r =
      Call({"@F" + Path("src/c.gdw"), "@F" + Path("src/c.pw_"), "@F" + Path("src/d.pyelk_"), inc});
  EXPECT_EQ(r.code, qbpre::kPreOk) << r.err;
  EXPECT_EQ(Listing("src"),
            (std::vector<std::string>{"a.prg", "c.gdw", "c.pw_", "d.pyelk_", "qbpre0.prg"}));
  EXPECT_EQ(Read("src/c.pw_"), "a user's file too");
  EXPECT_TRUE(Listing("tmp").empty());
  if (oldTmp)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(EntryTest, ErrorsNameTheUsersSource) {
  Write("page.gdw", "FUNCTION Main()\n   LOCAL c\n   BeginContent var c\n   x\n   EndContent\n   IF c\nRETURN c\n");
  EntryResult r = Call({"@F" + Path("page.gdw")});
  EXPECT_EQ(r.err, "page(6) Error C2024  Unclosed control structures\n");
  Write("DEDEDIZ.OR", "");
  Write("bad.qbh", "<% IF x %>\n<p>never closed</p>\n");
  r = Call({"@F" + Path("bad.qbh")});
  EXPECT_EQ(r.err.rfind("bad(", 0), 0u) << r.err;
}

// ---- the compiler driver's form ---------------------------------------------------------------------

TEST(SplitNorelcTest, Pieces) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a  b   c", {"a", "b", "c"}},
      {"  lead trail  ", {"lead", "trail"}},
      {"@F\"my file.prg\" -T", {"@F\"my file.prg\"", "-T"}},
      {"x \"never closed and more", {"x", "\"never closed and more"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pieces;
    qbpre::splitNorelc(c.text, " ", pieces);
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

TEST_F(EntryTest, DriverFormWritesNoFiles) {
  Write("my file.prg", "? 1\n");
  const std::vector<std::string> before = Listing();
  tString err, out;
  const std::string command = "@Ee   @Dd @F\"" + Path("my file.prg") + "\"";
  EXPECT_EQ(qbpre::executeQbpreDll(3, command.c_str(), err, out, tString(), nullptr), qbpre::kPreOk) << err.Str();
  EXPECT_STREQ(out.Str(), "QOut( 1)\n");
  const tString folders(Dir().c_str());
  EXPECT_EQ(qbpre::executeQbpreDll(3, command.c_str(), err, out, folders, "? 2\n"), qbpre::kPreOk) << err.Str();
  EXPECT_STREQ(out.Str(), "QOut( 2)\n");
  EXPECT_EQ(Listing(), before);
}

}  // namespace
