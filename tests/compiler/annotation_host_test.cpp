// Yelk programs that carry annotations, use JSON literals, THASHMAP objects
// and the reflection objects Class, Method and Attribute, as compiled and as
// saved and read back. The test built-ins stand in for the reflection
// built-ins: they answer a function's annotation as a JSON object, whether a
// function bears an annotation, and reflection objects.
#include <gtest/gtest.h>

#include <string>

#include "host_builtin.h"
#include "lib_base/platform.h"
#include "tests/support/engine_host.h"
#include "vm/objects/classintf.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/localenv.h"
#include "vm/env/publicenv.h"
#include "vm/objects/reflect.h"
#include "vm/nodes/statlist.h"

namespace {

tString TextArgument(tStatList* args, int i) {
  return args && i < args->Count() ? (*args)[i]->get_tString() : tString();
}

tInterFunction* FunctionNamed(tPublicEnv* app, const tString& name) {
  return dynamic_cast<tInterFunction*>(app->baseFrame.func(name.Str(), -1, 0, 1));
}

tAnnotationRT* NoteOf(tPublicEnv* app, tStatList* args) {
  tInterFunction* function = FunctionNamed(app, TextArgument(args, 0));
  const tString name = TextArgument(args, 1);
  for (int i = 0; function && i < function->annotations.Count(); ++i)
    if (_stricmp(function->annotations[i]->name.Str(), name.Str()) == 0) return function->annotations[i];
  return nullptr;
}

template <class Object>
Object* Reflection(tLocalEnv* frame, const char* className, tInstrVar* result) {
  auto* object = new Object(frame->app->baseFrame.cls(className, 1), frame, 0);
  result->assignObj(object);
  return object;
}

// TNOTE(cFunction, cAnnotation): the annotation's values as a JSON object (a
// compiled annotation's from its properties, a loaded one's as read), NIL
// when the function has none of that name. THASNOTE(cFunction,
// cAnnotation): whether it has. TMETHODOF(cFunction), TCLASSOF(cClass) and
// TATTRIBUTEOF(cMember): reflection objects describing them.
void RegisterBuiltins(tPublicEnv* app) {
  static HostBuiltin* builtins[] = {
      new HostBuiltin("TNOTE",
                      [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
                        tAnnotationRT* note = NoteOf(a, args);
                        auto* compiled = dynamic_cast<tAnnotation*>(note);
                        if (!compiled) {
                          if (note) r->assign(*note);
                          return;
                        }
                        auto* json = new tHashMap(nullptr);
                        for (int i = 0; i < compiled->propertyNames.Count(); ++i)
                          json->addValue(*compiled->propertyNames[i], *compiled->propertyValues[i]);
                        *r = json;
                      },
                      true),
      new HostBuiltin("THASNOTE",
                      [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
                        tInterFunction* function = FunctionNamed(a, TextArgument(args, 0));
                        *r = static_cast<unsigned char>(
                            function && function->hasAnnotation(TextArgument(args, 1).Str()) ? 1 : 0);
                      },
                      true),
      new HostBuiltin("TMETHODOF",
                      [](tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* r) {
                        auto* method = Reflection<tClassMethod>(frame, "METHOD", r);
                        method->methodName = TextArgument(args, 0);
                        method->method = FunctionNamed(frame->app, method->methodName);
                      },
                      true),
      new HostBuiltin("TCLASSOF",
                      [](tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* r) {
                        auto* described = Reflection<tClassClass>(frame, "CLASS", r);
                        described->className = TextArgument(args, 0);
                        described->programName = "native";
                      },
                      true),
      new HostBuiltin("TATTRIBUTEOF",
                      [](tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* r) {
                        auto* attribute = Reflection<tAttributeClass>(frame, "ATTRIBUTE", r);
                        attribute->attributeName = TextArgument(args, 0);
                        attribute->typeText = "N";
                      },
                      true),
  };
  for (HostBuiltin* b : builtins) app->baseFrame.func(b, 0);
}

constexpr char kRoutes[] =
    "@annotation Route~"
    "  cPath AS char~"
    "  nOrder AS numeric DEFAULT 5~"
    "  bCheck AS codeblock~"
    "  dSince AS date~"
    "@end~"
    "@annotation Cached~"
    "@end~"
    "@Route('/items')~"
    "@Cached()~"
    "FUNCTION U_ITEMS(@Route(nOrder = 2) a AS numeric, b)~"
    "RETURN a~";

class AnnotationHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }

  // The program U_T prints, as compiled and as read back.
  void Check(const char* what, const std::string& source, const std::string& compiled,
             const std::string& reloaded = "") {
    for (bool read : {false, true}) {
      EngineHost host(read);
      const std::string out = host.Run(SourceLines(source), "notes.yelk", "U_T");
      EXPECT_EQ(out, read && !reloaded.empty() ? reloaded : compiled) << what << (read ? " reloaded" : "");
    }
  }
};

TEST_F(AnnotationHostTest, AnnotationsAreReadAtRunTime) {
  const struct {
    const char* what;
    const char* body;
    const char* prints;
  } cases[] = {
      {"given and default values", "LOCAL j := TNOTE('U_ITEMS', 'route')~RETURN {j['cPath'], j['nOrder']}",
       "{/items, 5}"},
      // Properties in the order of the definition; empty values of their types.
      {"all properties", "RETURN TNOTE('U_ITEMS', 'Route'):toJson()",
       "{\"cPath\":\"/items\",\"nOrder\":5,\"bCheck\":null,\"dSince\":\"00/00/00\"}"},
      {"an annotation without properties", "RETURN TNOTE('U_ITEMS', 'CACHED'):toJson()", "{}"},
      {"no such annotation", "RETURN TNOTE('U_ITEMS', 'Other') == NIL", ".T."},
      {"hasAnnotation ignores case",
       "RETURN {THASNOTE('U_ITEMS', 'route'), THASNOTE('U_ITEMS', 'CACHED'), THASNOTE('U_ITEMS', 'Routes')}",
       "{.T., .T., .F.}"},
  };
  for (const auto& c : cases) Check(c.what, std::string(kRoutes) + "FUNCTION U_T()~" + c.body, c.prints);
}

TEST_F(AnnotationHostTest, ReflectionObjects) {
  const std::string source = std::string(kRoutes) + "FUNCTION U_T()~";
  // Parameter types are kept while the function is in memory only.
  Check("a Method object", source + "LOCAL m := TMETHODOF('U_ITEMS')~RETURN {m:toString(), m:aParameters}",
        "{{ cMethodName: U_ITEMS, aParameters:[ A:N, B:U ] }, {A, B}}",
        "{{ cMethodName: U_ITEMS, aParameters:[ A:U, B:U ] }, {A, B}}");
  Check("a Class object creating a THASHMAP",
        source +
            "LOCAL c := TCLASSOF('THASHMAP'), h~h := c:CreateInstance()~h:Set('k', {\"a\": 1})~h:SetN(3, 4)~"
            "RETURN {c:toString(), h:Count(), h:nStatus}",
        "{ClassName:THASHMAP;ProgramName:native, 1, 1}");
  Check("an Attribute object reading a member",
        source + "LOCAL a := TATTRIBUTEOF('NSTATUS'), h := THASHMAP():New(), v~h:Get('none', @v)~"
                 "RETURN {a:toString(), a:GetValue(h)}",
        "{{ cAttributeName: NSTATUS, cAttributeType: N }, 0}");
}

TEST_F(AnnotationHostTest, JsonLiteralsInMaps) {
  const struct {
    const char* what;
    const char* body;
    const char* prints;
  } cases[] = {
      {"a literal stored and read back",
       "LOCAL h := THASHMAP():New(), v~h:Set('k', {\"a\": 1, \"b\": {\"c\": 'x'}})~h:Get('k', @v)~"
       "RETURN {v['a'], v['b']['c']}",
       "{1, x}"},
      {"computed values and nesting",
       "LOCAL n := 2~LOCAL j := {\"n\": n * 3, \"in\": {\"in\": {\"t\": 'deep'}}, \"l\": .T.}~"
       "RETURN {j['n'], j['in']['in']['t'], j['l']}",
       "{6, deep, .T.}"},
      {"written as JSON", "RETURN {\"Key\": 'v', \"n\": 1.5, \"o\": {\"e\": NIL}}:toJson()",
       "{\"Key\":\"v\",\"n\":1.5,\"o\":{\"e\":null}}"},
      {"a map per key type",
       "LOCAL h := THASHMAP():New(), v, w~h:Set(1, {\"x\": 1})~h:Set('1', {\"x\": 2})~h:Get(1, @v)~h:Get('1', @w)~"
       "RETURN {v['x'], w['x'], h:Count()}",
       "{1, 2, 2}"},
  };
  for (const auto& c : cases) Check(c.what, std::string("FUNCTION U_T()~") + c.body, c.prints);
}

}  // namespace
