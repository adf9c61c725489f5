#include "vm/env/localenv.h"
#include "error_answer.h"
#include "lib_base/quitexception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/env.h"
#include "vm/nodes/funcall.h"
#include "vm/server/initglbs.h"
#include "vm/env/privateenv.h"
#include "vm/env/program.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm_fixtures.h"

namespace {

class LocalEnvTest : public HookedTest {};

tNamedVar* Declare(tLocalEnv& frame, const char* name) { return frame.VarList()->getVar(name, 0, &frame, 1); }

TEST_F(LocalEnvTest, ConstructorsSetKindConstantsFlagAndLinks) {
  tPublicEnv app;
  tLocalEnv scratch;
  EXPECT_EQ(scratch.kind, 0);
  EXPECT_EQ(scratch.constants, 1);
  EXPECT_EQ(scratch.app, nullptr);

  tLocalEnv local(&scratch, &app, nullptr);
  EXPECT_EQ(local.kind, 4);
  EXPECT_EQ(local.constants, 0);
  EXPECT_EQ(local.owner(), &scratch);
  EXPECT_EQ(local.app, &app);
  EXPECT_EQ(local.Refs(), 0);
  EXPECT_EQ(local.getNextLocalEnv(), nullptr);
  EXPECT_EQ(local.getPreviousLocalEnv(), nullptr);

  tLocalEnv classFrame(nullptr, &app, nullptr, 6);
  EXPECT_EQ(classFrame.kind, 6);
  EXPECT_EQ(app.baseFrame.kind, 1);
}

TEST_F(LocalEnvTest, ListsAreMadeOnDemandOnly) {
  tLocalEnv frame(nullptr, nullptr, nullptr);
  EXPECT_EQ(frame.getVarListPointer(), nullptr);
  EXPECT_EQ(frame.getFuncListPointer(), nullptr);
  EXPECT_EQ(frame.getIntFuncListPointer(), nullptr);
  EXPECT_EQ(frame.getIntClassListPointer(), nullptr);
  tVariableList* made = frame.VarList();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->bucketCount, 512);
  EXPECT_EQ(frame.getVarListPointer(), made);
  EXPECT_EQ(frame.VarList(), made);
}

TEST_F(LocalEnvTest, ReferenceCountStopsAt32700AndNeverGoesBelowZero) {
  tLocalEnv frame(nullptr, nullptr, nullptr);
  frame.refs = 32699;
  EXPECT_EQ(frame.IncRefs(), 32699);
  EXPECT_EQ(frame.Refs(), 32700);
  EXPECT_EQ(AssertText([&] { frame.IncRefs(); }), "Reference counter overflow ( over 32700 ) on tLocalEnv::IncRefs()");
  EXPECT_EQ(frame.Refs(), 32700);

  frame.refs = 1;
  frame.DecRefs();
  EXPECT_EQ(frame.Refs(), 0);
  EXPECT_EQ(testhooks::AllLogText().find("Underflow"), std::string::npos);
  frame.DecRefs();
  EXPECT_EQ(frame.Refs(), 0);
  const std::string log = testhooks::AllLogText();
  EXPECT_NE(log.find("\n[FATAL][SERVER] ["), std::string::npos);
  EXPECT_NE(log.find("[Thread "), std::string::npos);
  EXPECT_NE(log.find("] Unlink Underflow on tLocalEnv::DecRefs\n"), std::string::npos);
}

TEST_F(LocalEnvTest, ScratchFrameErrorsBecomeConstantsAssertions) {
  tLocalEnv scratch;
  struct Case {
    bool fatal;
    unsigned line;
  };
  for (const Case& c : {Case{false, 219}, Case{true, 232}}) {
    auto e = CatchAssert([&] {
      if (c.fatal)
        scratch.UnRecoverableException(3, 10, "division by zero", 12);
      else
        scratch.RecoverableException(3, 10, "division by zero", 12);
    });
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->message,
                 "ERROR IN CONSTANTS OPTIMIZATION ( Line 12 : division by zero ) -- CHECK CONSTANT PARAMETERS INFORMED");
    EXPECT_STREQ(e->file, "localenv");
    EXPECT_EQ(e->line, c.line);
  }
}

TEST_F(LocalEnvTest, ErrorsGoToTheApplicationOrAreRefusedWithoutOne) {
  tLocalEnv orphan(nullptr, nullptr, nullptr);
  EXPECT_EQ(AssertText([&] { orphan.RecoverableException(3, 1, "x", 1); }), "invalid publicEnv");
  EXPECT_EQ(AssertText([&] { orphan.UnRecoverableException(3, 1, "x", 1); }), "invalid publicEnv");

  tPublicEnv app;
  AnswerErrors(app);
  tLocalEnv frame(nullptr, &app, nullptr);
  EXPECT_NE(frame.RecoverableException(3, 56, "broken", 7), nullptr);
  EXPECT_EQ(app.lastError.genCode, 56);
  EXPECT_STREQ(app.lastError.description.Str(), "broken");
  EXPECT_EQ(app.lastError.line, 7);
}

TEST_F(LocalEnvTest, SharingFrameUsesTheReferencedListsAndSparesThemWhenItDies) {
  tPublicEnv app;
  tLocalEnv origin(nullptr, &app, nullptr, 3);
  tNamedVar* kept = Declare(origin, "KEPT");
  auto sharing = std::make_unique<tLocalEnv>(nullptr, &origin, 3);
  EXPECT_EQ(sharing->sharesLists, 1);
  EXPECT_EQ(sharing->app, &app);
  EXPECT_EQ(sharing->VarList(), origin.getVarListPointer());
  ASSERT_NE(origin.getFuncListPointer(), nullptr);
  EXPECT_EQ(sharing->getFuncListPointer(), origin.getFuncListPointer());
  EXPECT_EQ(sharing->getIntFuncListPointer(), origin.getIntFuncListPointer());
  EXPECT_EQ(sharing->callFunctions, origin.callFunctions);
  EXPECT_EQ(sharing->classes, origin.classes);
  EXPECT_EQ(sharing->getIntClassListPointer(), origin.classes);
  origin.functions->Add(new tInterFunction());
  origin.classes->Add(new tClassInterface("POINT"));

  sharing.reset();
  ASSERT_NE(origin.getVarListPointer(), nullptr);
  EXPECT_EQ(origin.VarList()->Count(), 1);
  EXPECT_EQ(origin.VarList()->getVar("KEPT", 0, &origin, 1), kept);
  EXPECT_EQ(origin.functions->Count(), 1);
  EXPECT_EQ(origin.classes->Count(), 1);

  tLocalEnv emptied(nullptr, &origin, 3);
  emptied.loadRefVars(nullptr);
  EXPECT_EQ(emptied.getVarListPointer(), nullptr);
  EXPECT_EQ(emptied.getFuncListPointer(), nullptr);
  EXPECT_EQ(emptied.classes, nullptr);
}

TEST_F(LocalEnvTest, SharedFunctionListsTakeTheMethodNameLength) {
  const int saved = glbMethodVarLen;
  for (int length : {10, 255}) {
    glbMethodVarLen = length;
    tLocalEnv origin(nullptr, nullptr, nullptr, 3);
    tLocalEnv sharing(nullptr, &origin, 3);
    EXPECT_EQ(origin.functions->nameLength, length);
    EXPECT_EQ(origin.intFunctions->nameLength, length);
  }
  glbMethodVarLen = saved;
}

TEST_F(LocalEnvTest, ProgramStaticFrameOwnsTheListsItsCallsShare) {
  tPublicEnv app;
  tProgram program(&app);
  tStaticEnv* own = program.staticEnv();
  EXPECT_EQ(own->kind, 3);
  EXPECT_EQ(own->program, &program);
  EXPECT_EQ(own->app, nullptr);
  own->FunctionList().Add(new tInterFunction());

  tStaticEnv call(nullptr, nullptr, nullptr);
  call.loadRefVars(&program);
  EXPECT_EQ(call.program, &program);
  EXPECT_EQ(call.getFuncListPointer(), own->getFuncListPointer());
  EXPECT_EQ(call.getVarListPointer(), own->getVarListPointer());

  tStaticEnv none(nullptr, nullptr, nullptr);
  none.loadRefVars(static_cast<tProgramAbs*>(nullptr));
  EXPECT_EQ(none.getFuncListPointer(), nullptr);
}

TEST_F(LocalEnvTest, RecursionLevelsAreBuiltOnceByKind) {
  tPublicEnv app;
  app.getVarNameLen() = 255;
  tProgram program(&app);
  tLocalEnv caller(nullptr, &app, nullptr);
  tLocalEnv otherCaller(nullptr, &app, nullptr);

  tLocalEnv local(nullptr, &app, nullptr);
  Declare(local, "FIRST");
  Declare(local, "A_LONGER_VARIABLE_NAME");
  tLocalEnv* level = local.createRecurEnv(&caller, &program);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->kind, 4);
  EXPECT_EQ(level->Refs(), 1);
  EXPECT_EQ(level->app, &app);
  EXPECT_EQ(level->owner(), &caller);
  EXPECT_EQ(level->getPreviousLocalEnv(), &local);
  EXPECT_EQ(local.getNextLocalEnv(), level);
  ASSERT_EQ(level->VarList()->Count(), 2);
  EXPECT_STREQ((*level->VarList())[0]->varName, "FIRST");
  EXPECT_STREQ((*level->VarList())[1]->varName, "A_LONGER_VARIABLE_NAME");
  EXPECT_NE((*level->VarList())[0], (*local.VarList())[0]);

  EXPECT_EQ(local.createRecurEnv(&otherCaller, &program), level);
  EXPECT_EQ(level->owner(), &otherCaller);
  EXPECT_EQ(level->Refs(), 1);

  tPrivateEnv priv(nullptr, &app, nullptr);
  tLocalEnv* privLevel = priv.createRecurEnv(&caller, &program);
  ASSERT_NE(dynamic_cast<tPrivateEnv*>(privLevel), nullptr);
  EXPECT_EQ(privLevel->app, &app);
  EXPECT_EQ(privLevel->getVarListPointer(), nullptr);

  tStaticEnv statics(nullptr, program.staticEnv(), &program);
  statics.app = &app;
  auto* staticLevel = dynamic_cast<tStaticEnv*>(statics.createRecurEnv(&caller, &program));
  ASSERT_NE(staticLevel, nullptr);
  EXPECT_EQ(staticLevel->program, &program);
  EXPECT_EQ(staticLevel->sharesLists, 1);
  EXPECT_EQ(staticLevel->app, &app);
  EXPECT_EQ(staticLevel->getVarListPointer(), program.staticEnv()->getVarListPointer());

  for (char kind : {0, 1, 5, 6, 7}) {
    tLocalEnv other(nullptr, &app, nullptr, kind);
    EXPECT_EQ(other.createRecurEnv(&caller, &program), nullptr) << int(kind);
    EXPECT_EQ(other.getNextLocalEnv(), nullptr);
  }
  // Only the count the level holds for itself is left when the chain dies.
  level->DecRefs();
}

TEST_F(LocalEnvTest, ResetAndFreeReachEveryVariable) {
  tLocalEnv frame(nullptr, nullptr, nullptr);
  tNamedVar* a = Declare(frame, "A");
  tNamedVar* b = Declare(frame, "B");
  *a = 1.0;
  *b = tString("text");
  frame.resetVars(0);
  EXPECT_EQ(a->Type(), 'U');
  EXPECT_EQ(b->Type(), 'U');

  a->Content()->setContType(ctDecimal);
  ASSERT_NE(a->Content()->pType, nullptr);
  frame.resetVars(0);
  EXPECT_EQ(a->Content()->contType, ctDecimal);
  frame.resetVars(1);
  EXPECT_EQ(a->Content()->contType, 0);
  EXPECT_EQ(a->Content()->pType, nullptr);
}

TEST_F(LocalEnvTest, ChannelsAreFoundByExactNameFirstMatchFirst) {
  tLocalEnv frame(nullptr, nullptr, nullptr);
  tChannelHandleBindList& channels = *frame.getChannelHandleList();
  for (const char* name : {"in", "out", "out"}) channels.Add(new tChannelHandleBind(name, nullptr));
  EXPECT_EQ(channels[0]->handle, -1);
  EXPECT_EQ(channels[0]->delimiter, '|');
  struct Case {
    const char* name;
    bool found;
    int position;
  };
  for (const Case& c : {Case{"out", true, 1}, Case{"in", true, 0}, Case{"OUT", false, -1}, Case{"", false, -1}}) {
    int position = -1;
    EXPECT_EQ(channels.Find(c.name, position), c.found) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
}

// A local frame with code blocks bound to it, parked and cleaned the way an
// application does it after a call.
TEST_F(LocalEnvTest, BoundBlocksKeepAFrameAliveUntilCleanUp) {
  tPublicEnv app;
  tPublicEnv otherApp;
  auto* frame = new tLocalEnv(nullptr, &app, nullptr);
  auto* foreign = new tLocalEnv(nullptr, &otherApp, nullptr);
  frame->IncRefs();    // the call's reference
  foreign->IncRefs();

  // A block made outside the frame binds counted.
  auto* block = new tCodeBlock(nullptr);
  block->setCrEnv(frame);
  EXPECT_EQ(frame->Refs(), 2);
  EXPECT_EQ(frame->holders.Count(), 1);
  EXPECT_EQ(frame->bound.Count(), 1);
  EXPECT_EQ(AssertText([&] { frame->holders.Add(block, &block->holderNode); }),
            "Unexpected tCodeBlockManager::Add() -- tCodeBlock already on list");
  tRefNode<tCodeBlock> loose;
  EXPECT_FALSE(frame->holders.Remove(block, &loose));

  auto* foreignBlock = new tCodeBlock(nullptr);
  foreignBlock->setCrEnv(foreign);

  // The call ends: the blocks still hold their frames, which are parked.
  frame->DecRefs();
  app.LocalEnvManager()->Add(frame);
  app.LocalEnvManager()->Add(frame);
  EXPECT_EQ(app.LocalEnvManager()->Count(), 1);
  foreign->DecRefs();
  app.LocalEnvManager()->Add(foreign);

  testhooks::Clear();
  app.LocalEnvManager()->ShowLocalEnvs(&app);
  EXPECT_NE(testhooks::AllLogText().find("][LEAK] tPublicEnv "), std::string::npos);
  EXPECT_NE(testhooks::AllLogText().find(" Refs 1\n"), std::string::npos);

  app.LocalEnvManager()->CleanUp(&app);
  ASSERT_EQ(app.LocalEnvManager()->Count(), 1);
  EXPECT_EQ(app.LocalEnvManager()->First()->object, foreign);
  EXPECT_EQ(foreign->Refs(), 1);

  // Once its application has taken it back, the foreign block lets go and
  // the frame, with no references left, is deleted.
  app.LocalEnvManager()->Unlink(&foreign->managerNode);
  otherApp.LocalEnvManager()->Add(foreign);
  delete foreignBlock;
  EXPECT_EQ(otherApp.LocalEnvManager()->Count(), 0);
  EXPECT_FALSE(block->Bound());
  delete block;
}

TEST_F(LocalEnvTest, BlocksBindOnlyToLocalFramesAndUnbindWhenTheFrameDies) {
  tPublicEnv app;
  tLocalEnv privateFrame(nullptr, &app, nullptr, 2);
  tCodeBlock wrong(&privateFrame);
  EXPECT_EQ(AssertText([&] { wrong.setCrEnv(&privateFrame); }), "tCodeBlock::setCrEnv failed");
  EXPECT_FALSE(wrong.Bound());

  auto* frame = new tLocalEnv(nullptr, &app, nullptr);
  tCodeBlock first(nullptr);
  tCodeBlock second(nullptr);
  first.setCrEnv(frame);
  second.setCrEnv(frame);
  first.setCrEnv(frame);
  EXPECT_EQ(frame->Refs(), 2);
  // A block made in the frame binds there weakly: listed, not counted.
  tCodeBlock own(frame);
  own.setCrEnv(frame);
  EXPECT_EQ(frame->Refs(), 2);
  EXPECT_EQ(frame->bound.Count(), 3);
  EXPECT_EQ(frame->holders.Count(), 2);
  testhooks::Clear();
  delete frame;
  EXPECT_NE(testhooks::AllLogText().find("LocalEnv destructor called with  2  reference(s)."), std::string::npos);
  EXPECT_FALSE(first.Bound());
  EXPECT_FALSE(second.Bound());
  EXPECT_EQ(first.crEnv, nullptr);
}

TEST_F(LocalEnvTest, CircularArraysLetGoOfTheFramesBlocks) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  tNamedVar* list = Declare(frame, "LIST");
  list->ValueType('A');
  tVarList* array = list->get_tVarList();
  ASSERT_NE(array, nullptr);
  auto* element = new tInstrVar();
  element->ValueType('B');
  array->Add(element);
  tCodeBlock* block = element->get_tCodeBlock();
  block->setCrEnv(&frame);
  frame.IncRefs();  // the call's
  ASSERT_EQ(frame.Refs(), 2);

  frame.checkCircularArray(nullptr);
  // The block gives its count back and stays bound weakly.
  EXPECT_TRUE(block->Bound());
  EXPECT_EQ(block->weak, 1);
  EXPECT_EQ(block->crEnv, &frame);
  EXPECT_EQ(frame.Refs(), 1);
  EXPECT_EQ(frame.holders.Count(), 0);
  frame.DecRefs();
}

tClassInterface* Compiled(const char* name) { return new tClassInterface(name, nullptr, 0, nullptr, 0, nullptr, nullptr); }

TEST_F(LocalEnvTest, ClassesAreDeclaredAndFoundInTheFramesOwnLists) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr, 3);
  tClassInterface* point = Compiled("point");
  tClassInterface* engine = new tClassInterface("engine");
  EXPECT_EQ(frame.cls(point), point);
  EXPECT_EQ(frame.cls(engine), engine);
  EXPECT_EQ(frame.cls(static_cast<tClassInterface*>(nullptr)), nullptr);
  ASSERT_NE(frame.classes, nullptr);
  ASSERT_NE(frame.getIntClassListPointer(), nullptr);
  EXPECT_EQ(frame.classes->Count(), 1);
  EXPECT_EQ(frame.getIntClassListPointer()->Count(), 1);

  tClassInterfaceList natives;
  natives.Add(new tClassInterface("HASHMAP"));
  tClassInterfaceList* saved = glbIntClassLst;
  glbIntClassLst = &natives;
  struct Case {
    const char* name;
    unsigned char searchNative;
    tClassInterface* found;
  };
  const Case cases[] = {{"POINT", 0, point},         {"ENGINE", 0, engine}, {"point", 0, nullptr},
                        {"HASHMAP", 0, nullptr},      {"HASHMAP", 1, natives[0]}, {"", 1, nullptr},
                        {nullptr, 0, nullptr},        {nullptr, 1, nullptr}};
  for (const Case& c : cases)
    EXPECT_EQ(frame.cls(c.name, c.searchNative), c.found) << (c.name ? c.name : "(null)") << int(c.searchNative);
  glbIntClassLst = saved;
}

TEST_F(LocalEnvTest, ADuplicateClassIsError56) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr, 3);
  frame.cls(Compiled("POINT"));

  // The error reported and returning, the class is still declared (and
  // the frame's from then on).
  AnswerErrors(app);
  tClassInterface* again = Compiled("Point");
  EXPECT_EQ(frame.cls(again), again);
  EXPECT_EQ(app.lastError.genCode, 56);
  EXPECT_EQ(app.lastError.severity, 3);
  EXPECT_STREQ(app.lastError.description.Str(), "\nClass POINT duplicated.\n");
  EXPECT_EQ(frame.classes->Count(), 2);

  // A report that does not return declares nothing.
  StopAnsweringErrors(app);
  std::unique_ptr<tClassInterface> third(Compiled("POINT"));
  try {
    frame.cls(third.get());
    ADD_FAILURE() << "the report returned";
  } catch (tQuitException* e) {
    delete e;
  }
  EXPECT_EQ(frame.classes->Count(), 2);
}

// A recursion level copies the variables under the application's significant
// name length, 10 without an application: names that differ only after it
// become one variable.
TEST_F(LocalEnvTest, RecursionCopiesNamesUnderTheSignificantLength) {
  tPublicEnv app;
  app.getVarNameLen() = 255;
  struct Case {
    tPublicEnv* app;
    int copied;
  };
  for (const Case& c : {Case{nullptr, 1}, Case{&app, 2}}) {
    tLocalEnv local(nullptr, c.app, nullptr);
    Declare(local, "COUNTER_OF_A");
    Declare(local, "COUNTER_OF_B");
    tLocalEnv* level = local.createRecurEnv(nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->VarList()->Count(), c.copied) << (c.app ? "application" : "none");
    level->DecRefs();
  }
}

}  // namespace
