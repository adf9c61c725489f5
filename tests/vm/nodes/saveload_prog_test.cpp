#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "stream_fixtures.h"
#include "vm/nodes/codeblockref.h"
#include "vm/values/contenttype.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/nodes/vars.h"

namespace {

const Bytes kEmptyList = {0x02, 0x00, 0x00, 'F'};
// The body record of an empty program: statement list, no RECOVER, empty
// static definitions.
const Bytes kEmptyBody = Bytes{0x00, 0x00, 'F', 'F'} + kEmptyList;

class ProgramRecordTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    MemoryRepository::Install();
  }
  void TearDown() override { MemoryRepository::Remove(); }

  // Stores the program under its source name.
  static void Store(tProgram& program) {
    tInstrVarStream stream;
    program.save(&stream);
    MemoryRepository::Objects()[program.srcName.Str()] = StreamBytes(stream);
  }
};

tInterFunction* Function(const char* name, int kind = eFuncNormal, tInstrVar* body = nullptr, int line = 0) {
  auto* f = new tInterFunction();
  f->fname = name;
  f->kind = kind;
  f->body = body;
  f->line = line;
  return f;
}

// A body of two statements on lines 20 and 21.
tStatList* TwoLineBody() {
  auto* body = new tStatList(20u);
  body->Add(new tVarRefIdConst("A", 20));
  body->Add(new tVarRefIdConst("B", 21));
  return body;
}

Bytes ProgramBytes(tProgram& program) {
  tInstrVarStream stream;
  program.save(&stream);
  return StreamBytes(stream);
}

std::unique_ptr<tProgram> ReadProgram(const Bytes& bytes, tPublicEnv* env = nullptr) {
  auto node = ReadBack(bytes, env);
  auto* program = dynamic_cast<tProgram*>(node.get());
  EXPECT_NE(program, nullptr);
  node.release();
  return std::unique_ptr<tProgram>(program);
}

TEST_F(ProgramRecordTest, AnEmptyProgramWritesEmptyDefinitionsAndTwoZeroCounts) {
  tProgram program;
  program.SrcName("main.prg");
  ASSERT_EQ(program.staticDefs, nullptr);
  const Bytes bytes = ProgramBytes(program);
  EXPECT_EQ(bytes, (Bytes{0x01} + kEmptyBody + U16(0) + U16(0) + Txt("main.prg")));
  // Once saved the program keeps the list it wrote.
  ASSERT_NE(program.staticDefs, nullptr);
  EXPECT_EQ(program.staticDefs->Count(), 0);

  tPublicEnv env;
  auto back = ReadProgram(bytes, &env);
  EXPECT_STREQ(back->SrcName(nullptr), "main.prg");
  EXPECT_EQ(env.getProgramList().Count(), 1);
  EXPECT_EQ(env.getInstrVarStream().curProgram, nullptr);
  back.reset();
  EXPECT_EQ(env.getProgramList().Count(), 0);
}

TEST_F(ProgramRecordTest, AResourceStreamTravelsUnderCode104) {
  tProgram program(nullptr, 1);
  program.SrcName("res.prg");
  program.resource.Write("xyz", 3, -1);
  const Bytes bytes = ProgramBytes(program);
  EXPECT_EQ(bytes, (Bytes{0x68} + kEmptyBody + U16(0) + U16(0) + Txt("res.prg") + I32(3) + Bytes{'x', 'y', 'z'}));
  EXPECT_EQ(program.eType(), 1);

  auto back = ReadProgram(bytes);
  EXPECT_EQ(back->eType(), 1);
  EXPECT_EQ(back->hasResource, 1);
  ASSERT_EQ(back->resource.DataLength(), 3u);
  EXPECT_EQ(memcmp(back->resource.Data(), "xyz", 3), 0);
}

TEST_F(ProgramRecordTest, AFunctionWithoutBodyWritesItsHeaderAndParameterNames) {
  std::unique_ptr<tInterFunction> f(Function("Init", eFuncInit, nullptr, 70000));
  f->Add(new tParmDefDet("a", 'N', nullptr));
  f->Add(new tParmDefDet("b", 'C', nullptr));
  f->setFName("INIT");
  tInstrVarStream stream;
  f->save(&stream);
  EXPECT_EQ(StreamBytes(stream), (Bytes{0xC3, 0x70, 0x11, 0x00} + Txt("Init") + Bytes{'F'} + I32(2) + Txt("a") +
                                  Txt("b") + I32(0) + I32(0) + Bytes{'I'} + Txt("INIT") + I32(70000)));

  stream.Position(0);
  stream.currentLine = 0;
  std::unique_ptr<tStreamable> node(stream.ReadNode());
  auto* back = dynamic_cast<tInterFunction*>(node.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, eFuncInit);
  EXPECT_EQ(back->line, 70000);  // the full line, not the header's 16 bits
  EXPECT_EQ(back->body, nullptr);
  EXPECT_STREQ(back->regName, "INIT");
  ASSERT_EQ(back->Count(), 2);
  EXPECT_STREQ(back->Get(1)->name.Str(), "b");
  EXPECT_EQ(back->Get(1)->type, 'U');  // types are not stored
  EXPECT_EQ(back->Get(1)->hash, 'b');
}

TEST_F(ProgramRecordTest, KindLettersReadBackAsKinds) {
  const struct {
    char letter;
    int kind;
  } cases[] = {{'F', 0}, {'M', 1}, {'T', 2}, {'I', 3}, {'E', 4}, {'L', 5}, {'X', 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    const Bytes bytes = Bytes{0x43, 0x00} + Txt("F") + Bytes{'F'} + I32(0) + I32(0) + I32(0) + Bytes{static_cast<unsigned char>(c.letter)} +
                        Txt("") + I32(1);
    tInstrVarStream stream;
    Fill(stream, bytes);
    std::unique_ptr<tStreamable> node(stream.ReadNode());
    EXPECT_EQ(static_cast<tInterFunction*>(node.get())->kind, c.kind);
  }
  // Any other kind is written as "F".
  std::unique_ptr<tInterFunction> odd(Function("F", 9));
  tInstrVarStream stream;
  odd->save(&stream);
  EXPECT_EQ(StreamBytes(stream)[stream.DataLength() - 6], 'F');
}

// The writer patches the body's place into the function record; an ordinary
// load steps over the body, a keep-as-compiled load reads it.
TEST_F(ProgramRecordTest, FunctionBodiesAreSteppedOverAndReadOnFirstUse) {
  tProgram program;
  program.SrcName("lazy.prg");
  program.staticEnv()->FunctionList().Add(Function("F", eFuncNormal, TwoLineBody(), 20));
  const Bytes bytes = ProgramBytes(program);
  // Header (1), empty body record (8), counts (4), then the function: its
  // fixed part is 19 bytes with the line field, so the body starts at 32.
  // The body's first header needs no line: the function's header carried it.
  auto* written = static_cast<tInterFunction*>(program.staticEnv()->FunctionList()[0]);
  EXPECT_EQ(written->bodyOffset, 32u);
  const Bytes body = Bytes{0x02, 0x02, 0x00, 0x1F, 'U'} + Txt("A") + Bytes{0x9F, 0x15, 0x00, 'U'} + Txt("B") + Bytes{'F'};
  EXPECT_EQ(written->bodyLength, body.size());
  EXPECT_EQ(bytes, (Bytes{0x01} + kEmptyBody + U16(0) + U16(1) + Bytes{0xC3, 0x14, 0x00, 0x00} + Txt("F") + Bytes{'T'} +
                    I32(0) + I32(32) + I32(static_cast<int>(body.size())) + body + Bytes{'F'} + Txt("") + I32(20) +
                    Txt("lazy.prg")));
  Store(program);

  tPublicEnv env;
  std::unique_ptr<tProgram> loaded(env.loadProgram("lazy.prg"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->SrcName(nullptr), "lazy.prg");  // read after the stepped-over body
  auto* f = static_cast<tInterFunction*>(loaded->staticEnv()->FunctionList()[0]);
  EXPECT_EQ(f->body, nullptr);
  EXPECT_EQ(f->program, loaded.get());
  EXPECT_EQ(env.baseFrame.func("f", -1, 0, 1), f);

  tInstrVar* read = f->Block(&env);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(f->body, read);
  auto* list = dynamic_cast<tStatList*>(read);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ((*list)[0]->line, 20);
  EXPECT_EQ((*list)[1]->line, 21);
  EXPECT_EQ(f->Block(&env), read);  // read once

  env.baseFrame.keepAsCompiled = 1;
  std::unique_ptr<tProgram> compiled(env.loadProgram("lazy.prg", true));
  EXPECT_NE(static_cast<tInterFunction*>(compiled->staticEnv()->FunctionList()[0])->body, nullptr);
}

TEST_F(ProgramRecordTest, TwoProgramsThroughOneStreamKeepTheirLines) {
  tProgram a, b;
  a.SrcName("a.prg");
  b.SrcName("b.prg");
  a.Add(new tVarRefIdConst("X", 30));
  b.Add(new tVarRefIdConst("Y", 40));
  Store(a);
  Store(b);
  tPublicEnv env;
  std::unique_ptr<tProgram> first(env.loadProgram("a.prg"));
  std::unique_ptr<tProgram> second(env.loadProgram("b.prg"));
  EXPECT_EQ((*first)[0]->line, 30);
  EXPECT_EQ((*second)[0]->line, 40);
  EXPECT_STREQ((*second)[0]->name(), "Y");
  EXPECT_EQ(env.getInstrVarStream().loadDepth, 0);
}

TEST_F(ProgramRecordTest, ARootThatIsNoProgramIsRefused) {
  MemoryRepository::Objects()["list.prg"] = kEmptyList;
  tPublicEnv env;
  EXPECT_EQ(Refusal([&] { env.loadProgram("list.prg"); }), "Invalid RPO/BIN. Please update RPO and BIN files.");
  EXPECT_EQ(env.loadProgram("missing.prg"), nullptr);
}

TEST_F(ProgramRecordTest, InitAndExitFunctionsBecomeTheProgramsCalls) {
  tProgram program;
  program.SrcName("hooks.prg");
  tFunctionList& functions = program.staticEnv()->FunctionList();
  functions.Add(Function("ONEXIT", eFuncExit));
  functions.Add(Function("SECONDEXIT", eFuncExit));
  functions.Add(Function("ONINIT", eFuncInit));
  functions.Add(Function("HIDDEN", eFuncT));
  Store(program);

  tPublicEnv env;
  std::unique_ptr<tProgram> loaded(env.loadProgram("hooks.prg"));
  ASSERT_NE(loaded->exitCall, nullptr);
  EXPECT_STREQ(loaded->exitCall->FuncName(nullptr, nullptr), "ONEXIT");
  EXPECT_EQ(loaded->exitCall->function, loaded->staticEnv()->FunctionList()[0]);
  ASSERT_NE(loaded->initCall, nullptr);
  EXPECT_STREQ(loaded->initCall->FuncName(nullptr, nullptr), "ONINIT");
  EXPECT_NE(env.baseFrame.func("SECONDEXIT", -1, 0, 1), nullptr);  // registered all the same
  EXPECT_EQ(env.baseFrame.func("HIDDEN", -1, 0, 1), nullptr);       // kind "T" is not registered
  ASSERT_EQ(env.getExitProgs().Count(), 1);
  EXPECT_STREQ(env.getExitProgs()[0], "hooks.prg");
  EXPECT_STREQ(env.getInitProgs()[0], "hooks.prg");

  // A second (forced) load registers nothing twice: the trace says so.
  testhooks::Clear();
  std::unique_ptr<tProgram> again(env.loadProgram("hooks.prg", true));
  std::string printed;
  for (const std::string& line : testhooks::Prints()) printed += line;
  EXPECT_NE(printed.find("\nFunction ONEXIT duplicated.\n"), std::string::npos) << printed;
  again.reset();
  loaded.reset();
  EXPECT_EQ(env.baseFrame.func("ONEXIT", -1, 0, 1), nullptr);
}

TEST_F(ProgramRecordTest, AnnotationsReadIntoJsonObjects) {
  std::unique_ptr<tInterFunction> f(Function("F"));
  auto* note = new tAnnotation(new tIdentifier(0u, "Route", false));
  auto* path = new tConst();
  *path = tString("/a");
  note->propertyNames.Add(new tString("path"));
  note->propertyValues.Add(path);
  auto* again = new tConst();
  *again = tString("/b");
  note->propertyNames.Add(new tString("path"));
  note->propertyValues.Add(again);
  f->annotations.Add(note);
  tInstrVarStream stream;
  f->save(&stream);
  const Bytes bytes = StreamBytes(stream);
  const Bytes tail = Bytes{'A', 0x01} + Txt("Route") + Bytes{0x02} + Txt("path") + Bytes{0x19, 'C'} + Txt("/a") +
                     Txt("path") + Bytes{0x19, 'C'} + Txt("/b") + Bytes{'F'} + Txt("") + I32(0);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);

  tPublicEnv env;
  tInstrVarStream in(&env);
  Fill(in, bytes);
  std::unique_ptr<tStreamable> node(in.ReadNode());
  auto* back = static_cast<tInterFunction*>(node.get());
  ASSERT_EQ(back->annotations.Count(), 1);
  EXPECT_STREQ(back->annotations[0]->name.Str(), "Route");
  tHashMap* values = back->annotations[0]->get_tJsonObj();
  ASSERT_NE(values, nullptr);
  tInstrVar value;
  ASSERT_TRUE(values->getValue(tString("path"), value));
  EXPECT_STREQ(value.get_tString().Str(), "/a");  // the first of two equal keys

  // A run-time annotation has no value nodes to write.
  EXPECT_EQ(Refusal([&] { back->save(&in); }), "Cannot store annotation Route: it was read from a compiled object");
}

TEST_F(ProgramRecordTest, ACountByteAbove127ReadsNoAnnotations) {
  const Bytes bytes = Bytes{0x43, 0x00} + Txt("F") + Bytes{'F'} + I32(0) + I32(0) + I32(0) + Bytes{'A', 0x80, 'F'} +
                      Txt("") + I32(1);
  tInstrVarStream stream;
  Fill(stream, bytes);
  std::unique_ptr<tStreamable> node(stream.ReadNode());
  EXPECT_EQ(static_cast<tInterFunction*>(node.get())->annotations.Count(), 0);
  EXPECT_EQ(stream.Remaining(), 0u);
}

// ---- Classes and members ------------------------------------------------------------------

TEST_F(ProgramRecordTest, AClassWithoutParentMembersOrMethods) {
  tClassInterface cls("point", nullptr, 0, nullptr, 0, nullptr, nullptr);
  tInstrVarStream stream;
  cls.save(&stream);
  EXPECT_EQ(StreamBytes(stream), (Txt("POINT") + Txt("") + U16(0) + U16(0)));
}

Bytes MemberBytes(tClassData& member) {
  tInstrVarStream stream;
  member.save(&stream);
  return StreamBytes(stream);
}

std::unique_ptr<tClassData> ReadMember(const Bytes& bytes) {
  tInstrVarStream stream;
  Fill(stream, bytes);
  return std::unique_ptr<tClassData>(tClassData::load(&stream));
}

TEST_F(ProgramRecordTest, MemberTypeTexts) {
  tInstrVar none;
  tClassData plain(0, "x", "Point", 'O', 8, &none, nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(MemberBytes(plain), (Bytes{8} + Txt("X") + Bytes{'O', 'F'} + Txt("POINT") + Bytes{'F'}));

  tInstrVar text(tString("abc"));
  tClassData attached(0, "y", nullptr, 'C', 0, &text, nullptr, 0, 0, 0, nullptr);
  const Bytes withText = Bytes{0} + Txt("Y") + Bytes{'C', 'F', 0xAD, 'a', 'b', 'c', 0xAC, '0', 0x00, 'F'};
  EXPECT_EQ(MemberBytes(attached), withText);
  auto back = ReadMember(withText);
  EXPECT_STREQ(back->typeName.Str(), "");
  EXPECT_STREQ(back->initialValue.get_tString().Str(), "abc");
  EXPECT_EQ(back->contentType, 0);
  EXPECT_EQ(back->typeLetter, 'C');

  tClassData stamp(0, "z", "t", 'D', 0, &text, nullptr, 8, 0, 0, nullptr);
  auto* limits = static_cast<rContentTypeDateTime*>(stamp.contentInfo);
  limits->setFromLimits(1, 4);
  limits->setToLimits(5, 2);
  const Bytes typed = Bytes{0} + Txt("Z") + Bytes{'D', 'F'} +
                      Bytes{'T', 0xAD, 'a', 'b', 'c', 0xAC, '8', 0xAB, '1', 0xAB, '4', 0xAB, '0', 0xAB, '5', 0xAB, '2',
                            0xAB, '0', 0x00, 'F'};
  EXPECT_EQ(MemberBytes(stamp), typed);
  back = ReadMember(typed);
  EXPECT_STREQ(back->typeName.Str(), "T");
  EXPECT_EQ(back->typeLetter, 'U');  // the stored letter is not used
  EXPECT_EQ(back->contentType, 8);
  auto* read = dynamic_cast<rContentTypeDateTime*>(back->contentInfo);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->fromQualifier, 1);
  EXPECT_EQ(read->fromPrecision, 4);
  EXPECT_EQ(read->toQualifier, 5);
  EXPECT_EQ(read->toPrecision, 2);

  tClassData sized(0, "w", nullptr, 'C', 0, &text, nullptr, 11, 30, 2, nullptr);
  back = ReadMember(MemberBytes(sized));
  EXPECT_EQ(back->contentType, 11);
  EXPECT_EQ(back->contentInfo->getLen(), 30);
  EXPECT_EQ(back->contentInfo->getPrec(), 2);
}

TEST_F(ProgramRecordTest, ClassesReadMembersInNameOrderAndRequireMethods) {
  tClassInterface cls("shape", "base", 0, nullptr, 0, nullptr, nullptr);
  tInstrVar none;
  cls.members.tAutoArray<tClassData>::Add(new tClassData(0, "zeta", nullptr, 'N', 0, &none, nullptr, 0, 0, 0, nullptr));
  cls.members.tAutoArray<tClassData>::Add(new tClassData(0, "Alpha", nullptr, 'N', 0, &none, nullptr, 0, 0, 0, nullptr));
  auto* method = new tInterMethod();
  method->fname = "AREA";
  cls.methodList.Add(method);
  tInstrVarStream stream;
  cls.save(&stream);
  const Bytes bytes = StreamBytes(stream);

  tInstrVarStream in;
  Fill(in, bytes);
  std::unique_ptr<tClassInterface> back(tClassInterface::load(&in, nullptr));
  EXPECT_STREQ(back->className.Str(), "SHAPE");
  EXPECT_STREQ(back->parentName.Str(), "BASE");
  ASSERT_EQ(back->members.Count(), 2);
  EXPECT_STREQ(back->members[0]->name.Str(), "ALPHA");
  ASSERT_EQ(back->methodList.Count(), 1);
  EXPECT_EQ(static_cast<tInterMethod*>(back->methodList[0])->cls, back.get());

  // A method entry that is no method.
  tClassInterface broken("shape", nullptr, 0, nullptr, 0, nullptr, nullptr);
  broken.methodList.Add(Function("NOTAMETHOD"));
  tInstrVarStream out;
  broken.save(&out);
  tInstrVarStream bad;
  Fill(bad, StreamBytes(out));
  bad.filePath = "/rpo/app.rpo";
  EXPECT_EQ(Refusal([&] { tClassInterface::load(&bad, nullptr); }), "Cannot read class SHAPE in /rpo/app.rpo");
  EXPECT_NE(testhooks::AllLogText().find("[FATAL][SERVER]"), std::string::npos);
}

TEST_F(ProgramRecordTest, ProgramClassesRegisterWithTheEnvironment) {
  tProgram program;
  program.SrcName("cls.prg");
  program.staticEnv()->ClassList().Add(new tClassInterface("point", nullptr, 0, nullptr, 0, nullptr, nullptr));
  Store(program);
  tPublicEnv env;
  std::unique_ptr<tProgram> loaded(env.loadProgram("cls.prg"));
  ASSERT_EQ(env.ClassList().Count(), 1);
  EXPECT_EQ(env.ClassList()[0]->program, loaded.get());
  loaded.reset();
  EXPECT_EQ(env.ClassList().Count(), 0);
}

// Counts the format keeps in 8 or 16 bits are refused when they do not fit,
// instead of being written in a form that reads back as something else.
TEST_F(ProgramRecordTest, CountsThatCannotBeReadBackAreRefused) {
  const struct {
    const char* name;
    std::function<void(tInstrVarStream&)> write;
    const char* refusal;
  } cases[] = {
      {"statements",
       [](tInstrVarStream& s) {
         tStatList list;
         for (int i = 0; i < 65536; ++i) list.Add(new tInstrVar());
         list.save(&s);
       },
       "Cannot store 65536 statements in one list: at most 65535 fit in a compiled object"},
      {"functions",
       [](tInstrVarStream& s) {
         tProgram program;
         for (int i = 0; i < 65536; ++i) program.staticEnv()->FunctionList().Add(Function("F"));
         program.save(&s);
       },
       "Cannot store 65536 functions in one program: at most 65535 fit in a compiled object"},
      {"classes",
       [](tInstrVarStream& s) {
         tProgram program;
         for (int i = 0; i < 65536; ++i)
           program.staticEnv()->ClassList().tAutoArray<tClassInterface>::Add(
               new tClassInterface("C", nullptr, 0, nullptr, 0, nullptr, nullptr));
         program.save(&s);
       },
       "Cannot store 65536 classes in one program: at most 65535 fit in a compiled object"},
      {"members",
       [](tInstrVarStream& s) {
         tClassInterface cls("C", nullptr, 0, nullptr, 0, nullptr, nullptr);
         tInstrVar none;
         for (int i = 0; i < 65536; ++i)
           cls.members.tAutoArray<tClassData>::Add(new tClassData(0, "M", nullptr, 'U', 0, &none, nullptr, 0, 0, 0, nullptr));
         cls.save(&s);
       },
       "Cannot store 65536 members in one class: at most 65535 fit in a compiled object"},
      {"methods",
       [](tInstrVarStream& s) {
         tClassInterface cls("C", nullptr, 0, nullptr, 0, nullptr, nullptr);
         for (int i = 0; i < 65536; ++i) cls.methodList.Add(new tInterMethod());
         cls.save(&s);
       },
       "Cannot store 65536 methods in one class: at most 65535 fit in a compiled object"},
      {"annotations",
       [](tInstrVarStream& s) {
         std::unique_ptr<tInterFunction> f(Function("F"));
         for (int i = 0; i < 128; ++i) f->annotations.Add(new tAnnotation(new tIdentifier(0u, "A", false)));
         f->save(&s);
       },
       "Cannot store 128 annotations of one function or member: at most 127 fit in a compiled object"},
      {"member annotations",
       [](tInstrVarStream& s) {
         tAutoArray<tAnnotationRT> notes;
         for (int i = 0; i < 128; ++i) notes.Add(new tAnnotation(new tIdentifier(0u, "A", false)));
         tInstrVar none;
         tClassData member(0, "M", nullptr, 'U', 0, &none, nullptr, 0, 0, 0, &notes);
         member.save(&s);
       },
       "Cannot store 128 annotations of one function or member: at most 127 fit in a compiled object"},
      {"annotation values",
       [](tInstrVarStream& s) {
         std::unique_ptr<tInterFunction> f(Function("F"));
         auto* note = new tAnnotation(new tIdentifier(0u, "A", false));
         for (int i = 0; i < 128; ++i) {
           note->propertyNames.Add(new tString("k"));
           note->propertyValues.Add(new tConst());
         }
         f->annotations.Add(note);
         f->save(&s);
       },
       "Cannot store 128 values in one annotation: at most 127 fit in a compiled object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tInstrVarStream stream;
    EXPECT_EQ(Refusal([&] { c.write(stream); }), c.refusal);
    EXPECT_EQ(stream.saveDepth, 0);
  }

  // The largest counts that fit are written and read back.
  tStatList full;
  for (int i = 0; i < 65535; ++i) full.Add(new tInstrVar());
  auto back = ReadBack(Record(full));
  EXPECT_EQ(static_cast<tStatList*>(back.get())->Count(), 65535);
}

}  // namespace
