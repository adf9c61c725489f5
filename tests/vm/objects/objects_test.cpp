#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib_base/memacct.h"
#include "object_fixtures.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"

namespace {

tClassInterface* UserClass(const char* name, const char* parent = nullptr, tProgram* program = nullptr,
                           unsigned char dynamic = 0) {
  return new tClassInterface(name, parent, 0, program, dynamic, nullptr, nullptr);
}

// A member whose initial value is a text (only texts are kept as initial
// values).
void AddMember(tClassInterface* cls, const char* name, const char* initial, char scope = 0) {
  tInstrVar value;
  value = tString(initial);
  cls->members.Add(new tClassData(cls->members.Count(), name, 'C', scope, &value, nullptr, nullptr));
}

tNamedVar* VarOf(tLocalEnv* frame, const char* name) {
  return frame->Find(tVariableList::hashfunc(name), name, 255, nullptr);
}

std::string AssertText(std::unique_ptr<tAssertException> failure) {
  return failure && failure->message ? failure->message : "";
}

class ClassDefinitionTest : public HookedTest {
 protected:
  tPublicEnv app;
};

TEST_F(ClassDefinitionTest, LongNameRuleGivesMembersTwoHundredFiftyFiveCharacters) {
  struct Case {
    const char* parent;
    bool programLongNames;
    int length;
  } cases[] = {
      {"wsclient", false, 255}, {"WsService", false, 255}, {"wsstruct", false, 255}, {"LongNameClass", false, 255},
      {"wsclientx", false, 10}, {nullptr, false, 10},      {nullptr, true, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent ? c.parent : "(none)");
    tProgram program;
    program.longNames = c.programLongNames ? 1 : 0;
    std::unique_ptr<tClassInterface> cls(UserClass("C", c.parent, &program));
    EXPECT_EQ(cls->nameCompareLength, c.length);
    EXPECT_EQ(cls->methodList.nameLength, c.length);
    EXPECT_EQ(cls->isLongNameClass(), c.length == 255);
  }
}

TEST_F(ClassDefinitionTest, AChildCopiesALongNameParentWhenItResolvesIt) {
  app.baseFrame.cls(UserClass("SERVICE", "WSSERVICE"));
  std::unique_ptr<tClassInterface> child(UserClass("CHILD", "SERVICE"));
  EXPECT_EQ(child->nameCompareLength, 10);
  EXPECT_EQ(child->ParentCls(nullptr), nullptr);  // without a frame only the cached parent
  tClassInterface* parent = child->ParentCls(&app.baseFrame);
  ASSERT_NE(parent, nullptr);
  EXPECT_STREQ(parent->className.Str(), "SERVICE");
  EXPECT_EQ(child->nameCompareLength, 255);
  EXPECT_EQ(child->methodList.nameLength, 255);
  EXPECT_EQ(child->ParentCls(nullptr), parent);
}

TEST_F(ClassDefinitionTest, IsMixedFollowsTheFromChainToALanguageClass) {
  app.baseFrame.cls(new BoxClass());
  app.baseFrame.cls(UserClass("MIDDLE", "BOX"));
  app.baseFrame.cls(UserClass("PLAIN"));
  std::unique_ptr<tClassInterface> grandchild(UserClass("GRAND", "MIDDLE"));
  std::unique_ptr<tClassInterface> orphan(UserClass("ORPHAN", "NOWHERE"));
  std::unique_ptr<tClassInterface> plainChild(UserClass("PC", "PLAIN"));
  BoxClass language;
  EXPECT_TRUE(grandchild->isMixed(&app));
  EXPECT_FALSE(orphan->isMixed(&app));
  EXPECT_FALSE(plainChild->isMixed(&app));
  EXPECT_FALSE(language.isMixed(&app));
}

TEST_F(ClassDefinitionTest, AFromCycleIsCaughtFromTheSeventeenthStep) {
  app.baseFrame.cls(UserClass("A", "B"));
  app.baseFrame.cls(UserClass("B", "A"));
  std::unique_ptr<tClassInterface> start(UserClass("S", "A"));
  const std::string text = AssertText(CatchAssert([&] { start->isMixed(&app); }));
  EXPECT_EQ(text, "Invalid Class interface circular inheritance on :B::A:");
}

TEST_F(ClassDefinitionTest, EveryWalkUpAFromCycleStopsWithTheSameAssertion) {
  auto* a = UserClass("A", "B");
  AddMember(a, "X", "x");
  app.baseFrame.cls(a);
  app.baseFrame.cls(UserClass("B", "A"));
  auto* object = new tClassInstance(a, &app.baseFrame, 0);
  tInstrVar holder;
  holder.assignObj(object);
  // The probes start where the walk stands at its 17th step.
  EXPECT_EQ(AssertText(CatchAssert([&] { object->ClassEnv(&app.baseFrame); })),
            "Invalid Class interface circular inheritance on :A::B:");
  // The member definitions (the frame exists now).
  tInstrVar member;
  EXPECT_EQ(AssertText(CatchAssert([&] { object->GetProperty("NOPE", &app.baseFrame, &member, nullptr, 1); }))
                .rfind("Invalid Class interface circular inheritance on ", 0),
            0u);
  tInstrVar report;
  report.ValueType('A');
  unsigned size = 0, depth = 0;
  EXPECT_EQ(AssertText(CatchAssert([&] { a->getSizeInfoArr(report, size, &app.baseFrame, depth); })).rfind(
                "Invalid Class interface circular inheritance on ", 0),
            0u);
}

TEST_F(ClassDefinitionTest, TheBaseDispatchOperationsAreAbstract) {
  tClassInterface cls("ENGINE");
  tInstrVar value;
  char type = 0;
  struct Case {
    const char* text;
    std::function<void()> call;
  } cases[] = {
      {"SetProperty Abstract", [&] { cls.SetProperty(nullptr, 0, &value); }},
      {"GetProperty Abstract", [&] { cls.GetProperty(nullptr, 0, &value); }},
      {"GetValueType Abstract", [&] { cls.GetValueType(nullptr, 0, type); }},
      {"MethodCall Abstract", [&] { cls.MethodCall(nullptr, nullptr, 0, nullptr, &value); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tAssertException> failure = CatchAssert(c.call);
    ASSERT_NE(failure, nullptr) << c.text;
    EXPECT_STREQ(failure->message, c.text);
    EXPECT_STREQ(failure->file, "classintf");
  }
}

TEST_F(ClassDefinitionTest, ShortNamesAndAnnotations) {
  const std::string longName(300, 'K');
  std::unique_ptr<tClassInterface> cls(UserClass(longName.c_str()));
  EXPECT_EQ(strlen(cls->ShortClassName()), 255u);
  EXPECT_EQ(cls->className.Len(), 300);

  tAutoArray<tAnnotationRT> notes;
  notes.Add(new tAnnotationRT("MyAnnot"));
  std::unique_ptr<tClassInterface> annotated(new tClassInterface("N", nullptr, 0, nullptr, 0, nullptr, &notes));
  EXPECT_EQ(notes.Count(), 0);
  EXPECT_TRUE(annotated->hasAnnotation("myannot"));
  EXPECT_FALSE(annotated->hasAnnotation("other"));
}

TEST_F(ClassDefinitionTest, DestroyingADynamicClassDestroysItsObjects) {
  auto* cls = UserClass("DYN", nullptr, nullptr, 1);
  auto* first = new tClassInstance(cls, &app.baseFrame, 0);
  auto* second = new tClassInstance(cls, &app.baseFrame, 0);
  EXPECT_EQ(cls->Instances()->Count(), 2);
  tInstrVar a, b;
  a.assignObj(first);
  b.assignObj(second);
  delete cls;
  EXPECT_EQ(a.Type(), 'U');
  EXPECT_EQ(b.Type(), 'U');
  EXPECT_EQ(a.get_tClassInstance(), nullptr);
  EXPECT_EQ(app.objectList->Count(), 0);
}

TEST_F(ClassDefinitionTest, RebindingMovesAnObjectBetweenInstanceLists) {
  std::unique_ptr<tClassInterface> one(UserClass("ONE", nullptr, nullptr, 1));
  std::unique_ptr<tClassInterface> two(UserClass("TWO", nullptr, nullptr, 1));
  std::unique_ptr<tClassInterface> fixed(UserClass("FIXED"));
  auto* object = new tClassInstance(one.get(), &app.baseFrame, 0);
  tInstrVar holder;
  holder.assignObj(object);
  object->ClassIntf(two.get());
  EXPECT_EQ(one->Instances()->Count(), 0);
  EXPECT_EQ(two->Instances()->Count(), 1);
  EXPECT_EQ(object->inClassList, 1);
  object->ClassIntf(fixed.get());
  EXPECT_EQ(two->Instances()->Count(), 0);
  EXPECT_EQ(object->inClassList, 0);
  EXPECT_EQ(fixed->InstancesIfAny(), nullptr);
}

class ObjectTest : public HookedTest {
 protected:
  tPublicEnv app;
};

TEST_F(ObjectTest, TheClassFrameHoldsSelfAndMembersSubclassFirst) {
  auto* base = UserClass("BASE");
  AddMember(base, "shared", "from base");
  AddMember(base, "only", "base only");
  app.baseFrame.cls(base);
  auto* sub = UserClass("SUB", "BASE");
  AddMember(sub, "shared", "from sub");
  app.baseFrame.cls(sub);

  auto* object = new tClassInstance(sub, &app.baseFrame, 0);
  tInstrVar holder;
  holder.assignObj(object);
  EXPECT_EQ(object->ClassEnvIfAny(), nullptr);
  tLocalEnv caller(&app.baseFrame, &app, nullptr);
  tLocalEnv* own = object->ClassEnv(&caller);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->kind, 6);
  EXPECT_EQ(own->owner(), &caller);
  EXPECT_EQ(object->ClassEnv(&app.baseFrame), own);  // made once; the caller becomes the owner
  EXPECT_EQ(own->owner(), &app.baseFrame);

  tNamedVar* self = VarOf(own, "SELF");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->get_tClassInstance(), object);
  EXPECT_EQ(object->refCount, 1);  // SELF does not count
  ASSERT_EQ(own->getVarListPointer()->Count(), 3);
  EXPECT_STREQ(VarOf(own, "SHARED")->get_tString().Str(), "from sub");
  EXPECT_STREQ(VarOf(own, "ONLY")->get_tString().Str(), "base only");

  // SELF copied into a variable that does not count (a local's) becomes nil
  // with the object.
  tLocalEnv local(&app.baseFrame, &app, nullptr);
  tNamedVar* kept = local.VarList()->getVar("KEPT", 10, &local, 1);
  kept->assign(*self);
  EXPECT_EQ(kept->get_tClassInstance(), object);
  EXPECT_EQ(object->refCount, 1);
  holder.setNil();
  EXPECT_EQ(kept->Type(), 'U');
}

// Typed members left nil get their type's initial value when the object is
// made from Yelk code; a member with a value keeps it.
TEST_F(ObjectTest, TypedMembersStartAtTheirTypesValueFromYelkCode) {
  for (bool yelk : {false, true}) {
    SCOPED_TRACE(yelk ? "Yelk" : "other");
    auto* cls = UserClass(yelk ? "TYPEDY" : "TYPEDN");
    const struct {
      const char* name;
      const char* type;
      char letter;
      unsigned char contentType;
    } members[] = {{"count", "integer", 'I', 25}, {"when", "date", 'D', 7}, {"flag", "logical", 'L', 6},
                   {"title", "character", 'C', 1}, {"any", "", 'U', 0}};
    for (const auto& m : members)
      cls->members.Add(new tClassData(cls->members.Count(), m.name, m.type, m.letter, 0, nullptr, nullptr,
                                      m.contentType, 0, 0, nullptr));
    AddMember(cls, "named", "kept");
    app.baseFrame.cls(cls);
    auto* object = new tClassInstance(cls, &app.baseFrame, 0);
    tInstrVar holder;
    holder.assignObj(object);
    tLocalEnv caller(&app.baseFrame, &app, nullptr);
    caller.extendedDialect = yelk ? 1 : 0;
    tLocalEnv* own = object->ClassEnv(&caller);
    EXPECT_EQ(VarOf(own, "COUNT")->currentLetter(), yelk ? 'N' : 'U');
    EXPECT_EQ(VarOf(own, "WHEN")->currentLetter(), yelk ? 'D' : 'U');
    EXPECT_EQ(VarOf(own, "FLAG")->currentLetter(), yelk ? 'L' : 'U');
    EXPECT_EQ(VarOf(own, "TITLE")->currentLetter(), yelk ? 'C' : 'U');
    EXPECT_EQ(VarOf(own, "ANY")->currentLetter(), 'U');
    EXPECT_STREQ(VarOf(own, "NAMED")->get_tString().Str(), "kept");
    if (yelk) EXPECT_EQ(VarOf(own, "COUNT")->get_vekdouble(), 0);
    object->ClassEnv(&app.baseFrame);
  }
}

TEST_F(ObjectTest, ObjectsJoinTheirApplicationAndDieBeforeItsJsonObjects) {
  struct Watcher : tClassInstance {
    Watcher(tClassInterface* cls, tLocalEnv* frame, tHashMap* map_, bool* mapAlive_)
        : tClassInstance(cls, frame, 0), map(map_), mapAlive(mapAlive_) {}
    ~Watcher() override { *mapAlive = map->mgrListed != 0; }
    tHashMap* map;
    bool* mapAlive;
  };
  bool mapAlive = false;
  {
    auto* app2 = new tPublicEnv();
    auto* map = new tHashMap(&app2->baseFrame);
    tClassInterface cls("W");
    new Watcher(&cls, &app2->baseFrame, map, &mapAlive);
    EXPECT_EQ(app2->objectList->Count(), 1);
    delete app2;
  }
  EXPECT_TRUE(mapAlive);
}

TEST_F(ObjectTest, TheJsonObjectListAppendsAndKeepsItsEnds) {
  auto* app2 = new tPublicEnv();
  auto* a = new tHashMap(&app2->baseFrame);
  auto* b = new tHashMap(&app2->baseFrame);
  auto* c = new tHashMap(&app2->baseFrame);
  EXPECT_EQ(a->mgrNext, b);
  delete c;  // the tail leaves
  delete a;  // the head leaves
  auto* d = new tHashMap(&app2->baseFrame);
  EXPECT_EQ(b->mgrPrev, nullptr);
  EXPECT_EQ(b->mgrNext, d);
  EXPECT_EQ(d->mgrPrev, b);
  delete app2;  // b and d go with it
}

TEST_F(ObjectTest, AssertionsOfUnboundObjectsAndMissingFrames) {
  auto* object = new tClassInstance(&app.baseFrame);
  tInstrVar holder;
  holder.assignObj(object);
  EXPECT_EQ(AssertText(CatchAssert([&] { object->ClassName(); })), "invalid class interface");
  EXPECT_EQ(AssertText(CatchAssert([&] { object->ClassIntf(); })), "invalid class interface");
  app.SetDeleting(1);
  EXPECT_EQ(object->ClassIntf(), nullptr);
  app.SetDeleting(0);
  tClassInterface cls("C", nullptr, 0, nullptr, 0, nullptr, nullptr);
  object->ClassIntf(&cls);
  EXPECT_EQ(AssertText(CatchAssert([&] { object->ClassEnv(nullptr); })),
            "Internal Error - Invalid ClassEnv without LocalEnv");
}

// Gives a test access to the list ends so that a node left dangling on
// purpose can be forgotten.
struct OpenList : tClassInstanceManager {
  using tClassInstanceManager::tClassInstanceManager;
  void Forget() { first = last = nullptr, count = 0; }
};

TEST_F(ObjectTest, DestructionChecksAreLogged) {
  tClassInterface cls("LOGGED", nullptr, 0, nullptr, 0, nullptr, nullptr);
  struct Case {
    std::function<void(tClassInstance*)> prepare;
    const char* expected;
  } cases[] = {
      {[](tClassInstance* o) { o->running = 1; }, "] tClassInstance %p (LOGGED) DELETED WHILE RUNNING.\n"},
      {[](tClassInstance* o) { o->delayedDeletion = 1; }, "] tClassInstance %p (LOGGED) DELETING DELAYED.\n"},
      {[](tClassInstance* o) { o->refCount = -1; }, "] Double Delete on tClassInstance destructor ignored.\n"},
  };
  for (const Case& c : cases) {
    testhooks::Clear();
    auto* object = new tClassInstance(&cls, &app.baseFrame, 0);
    c.prepare(object);
    char expected[200];
    snprintf(expected, sizeof expected, c.expected, static_cast<void*>(object));
    delete object;
    EXPECT_NE(testhooks::AllLogText().find(expected), std::string::npos) << c.expected;
  }
  EXPECT_EQ(app.objectList->Count(), 0);

  // Links still set when the object goes.
  for (bool classList : {false, true}) {
    testhooks::Clear();
    OpenList list(classList);
    auto* object = new tClassInstance(nullptr, static_cast<tPublicEnv*>(nullptr));
    list.Add(object);
    void* address = object;
    delete object;
    char expected[200];
    snprintf(expected, sizeof expected, "tLocalEnv %p DELETED while referenced at ClassInstance (%s) List.\n", address,
             classList ? "ClassIntf" : "PublicEnv");
    EXPECT_NE(testhooks::AllLogText().find(expected), std::string::npos);
    list.Forget();
  }
}

TEST_F(ObjectTest, ListsLeftAtTheirEndAreLoggedWithAccountingOn) {
  vekSetMemUsedActived(true);
  auto* objects = new tClassInstanceManager();
  auto* object = new tClassInstance(nullptr, static_cast<tPublicEnv*>(nullptr));
  objects->Add(object);
  delete objects;
  auto* maps = new tHashMapManager();
  auto* map = new tHashMap(nullptr);
  maps->registerInstance(map);
  delete maps;
  vekSetMemUsedActived(false);
  const std::string logs = testhooks::AllLogText();
  char line[200];
  snprintf(line, sizeof line, "[LEAK][tClassInstanceManager] tClassInstance * %p remains after destructor.\n",
           static_cast<void*>(object));
  EXPECT_NE(logs.find(line), std::string::npos);
  snprintf(line, sizeof line, "[LEAK][tHashMapManager] tHashMap * %p remains after destructor.\n",
           static_cast<void*>(map));
  EXPECT_NE(logs.find(line), std::string::npos);
  EXPECT_EQ(object->appLink.object, nullptr);
  EXPECT_EQ(map->mgrListed, 0);
  delete object;
  delete map;
}

TEST_F(ObjectTest, ClearingAListDestroysOnlyThatApplicationsObjects) {
  tPublicEnv other;
  tClassInstanceManager list;
  auto* mine = new tClassInstance(nullptr, static_cast<tPublicEnv*>(nullptr));
  mine->setPublicEnv(&app);
  auto* theirs = new tClassInstance(nullptr, static_cast<tPublicEnv*>(nullptr));
  theirs->setPublicEnv(&other);
  list.Add(mine);
  list.Add(theirs);
  list.Add(mine);  // once only
  EXPECT_EQ(list.Count(), 2);
  list.Clear(&app);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.First()->object, theirs);
  theirs->setPublicEnv(nullptr);
  list.Clear(nullptr);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
