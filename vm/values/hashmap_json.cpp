// JSON objects and JSON text: values to cJSON trees and back, parsing and
// printing, SET, and the array text of GETJSONTEXT.
//
// Every walk from values to text marks the objects and arrays it is inside
// (the object's walking flag, the array's traversal guard): a structure met
// again inside itself is refused instead of walked without end, and nesting
// is limited to cJSON's own parse limit.
#include <cjson/cJSON.h>

#include <cmath>
#include <memory>

#include "vm/env/env.h"
#include "vm/values/flagscope.h"
#include "vm/builtins/funcs.h"
#include "vm/values/hashmap.h"
#include "vm/values/varlist.h"
#include "vm/values/vmdiag.h"

namespace {

using tJsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

tJsonTree Own(cJSON* node) { return tJsonTree(node, &cJSON_Delete); }

constexpr int kMaxJsonDepth = CJSON_NESTING_LIMIT;

[[noreturn]] void RefuseCircular() {
  vmAssert(vmtag::kInstrVarSrc, __LINE__, "Invalid Circular Reference on tHashMap::toJSON");
}

[[noreturn]] void RefuseTooDeep() {
  vmAssert(vmtag::kInstrVarSrc, __LINE__, "JSON nesting limit exceeded on tHashMap::toJSON");
}

// A text as a JSON string: quotes, backslashes and control characters
// escaped; other bytes as they are.
void AppendJsonString(tString& out, const tString& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (int i = 0; i < text.Len(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text.Str()[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          const char escape[7] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15], 0};
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// A text printed from a tree (the empty text when printing gives nothing).
tString Printed(cJSON* tree, bool formatted) {
  char* text = formatted ? cJSON_Print(tree) : cJSON_PrintUnformatted(tree);
  tString out(text ? text : "");
  if (text) cJSON_free(text);
  return out;
}

}  // namespace

// Walks values into cJSON trees with the cycle and depth checks.
struct tJsonWriter {
  static cJSON* Value(tInstrVar& value, int depth) {
    if (depth > kMaxJsonDepth) RefuseTooDeep();
    switch (value.currentLetter()) {
      case 'A':
        return Array(value.get_tVarList(), depth + 1);
      case 'C':
        return cJSON_CreateString(value.get_tString().Str());
      case 'D':
        return cJSON_CreateString(convStr(nullptr, &value).Str());
      case 'F':
      case 'N':
        return cJSON_CreateNumber(value.get_vekdouble());
      case 'J': {
        tHashMap* object = value.get_tJsonObj();
        return object ? Object(object, depth + 1) : cJSON_CreateNull();
      }
      case 'L':
        return cJSON_CreateBool(static_cast<unsigned char>(value) != 0);
      default:
        return cJSON_CreateNull();
    }
  }

  static cJSON* Object(tHashMap* object, int depth) {
    if (object->walking) RefuseCircular();
    if (depth > kMaxJsonDepth) RefuseTooDeep();
    tFlagScope inside(object->walking);
    tJsonTree tree = Own(cJSON_CreateObject());
    for (tKeyValue* record = object->orderFirst; record; record = record->next)
      cJSON_AddItemToObject(tree.get(), record->name.Str(), Value(record->value, depth));
    return tree.release();
  }

  static cJSON* Array(tVarList* array, int depth) {
    tJsonTree tree = Own(cJSON_CreateArray());
    if (!array) return tree.release();
    if (array->guard) RefuseCircular();
    if (depth > kMaxJsonDepth) RefuseTooDeep();
    tFlagScope inside(array->guard);
    for (int i = 0; i < array->Count(); ++i) {
      tInstrVar* element = array->Get(i);
      cJSON_AddItemToArray(tree.get(), element ? Value(*element, depth) : cJSON_CreateNull());
    }
    return tree.release();
  }

  // The array text of GETJSONTEXT: numbers and dates as the application
  // shows them.
  static void ArrayText(tVarList* array, tPublicEnv* app, tString& out, int depth) {
    if (array->guard) RefuseCircular();
    if (depth > kMaxJsonDepth) RefuseTooDeep();
    tFlagScope inside(array->guard);
    out += "[";
    for (int i = 0; i < array->Count(); ++i) {
      if (i > 0) out += ",";
      tInstrVar* element = array->Get(i);
      if (!element) {
        out += "null";
        continue;
      }
      ElementText(*element, app, out, depth + 1);
    }
    out += "]";
  }

  static void ElementText(tInstrVar& element, tPublicEnv* app, tString& out, int depth) {
    tString text;
    switch (element.currentLetter()) {
      case 'A':
        if (tVarList* nested = element.get_tVarList())
          ArrayText(nested, app, out, depth);
        else
          out += "[]";
        return;
      case 'L':
        out += static_cast<unsigned char>(element) ? "true" : "false";
        return;
      case 'C':
      case 'Y':
        AppendJsonString(out, element.get_tString());
        return;
      case 'D':
        tPublicEnv::cValToChar(element, text, app);
        AppendJsonString(out, text);
        return;
      case 'N':
      case 'F':
        if (!std::isfinite(element.get_vekdouble())) break;
        tPublicEnv::cValToChar(element, text, app);
        text.Trim();
        if (text.Len() == 0) break;
        out += text;
        return;
      case 'J':
        if (tHashMap* object = element.get_tJsonObj()) {
          tJsonTree tree = Own(Object(object, depth));
          out += Printed(tree.get(), false);
          return;
        }
        break;
      default:
        break;
    }
    out += "null";
  }
};

cJSON* tHashMap::makeJsonHash() { return tJsonWriter::Object(this, 0); }

cJSON* tHashMap::makeJsonArray(tInstrVar& array) { return tJsonWriter::Array(array.get_tVarList(), 0); }

tString tHashMap::ArrayToString(tInstrVar& array, tPublicEnv* application) {
  tVarList* list = array.currentLetter() == 'A' ? array.get_tVarList() : nullptr;
  tString out;
  if (list) tJsonWriter::ArrayText(list, application, out, 0);
  return out;
}

// ---- JSON to values --------------------------------------------------------

void tHashMap::addJsonItem(cJSON* node, tInstrVar& target) {
  if (cJSON_IsFalse(node)) {
    target = static_cast<unsigned char>(0);
  } else if (cJSON_IsTrue(node)) {
    target = static_cast<unsigned char>(1);
  } else if (cJSON_IsNull(node)) {
    target.ValueType('U');
  } else if (cJSON_IsNumber(node)) {
    target = node->valuedouble;
  } else if (cJSON_IsString(node)) {
    target = tString(node->valuestring ? node->valuestring : "");
  } else if (cJSON_IsArray(node)) {
    if (borrowed && content == contentVarNull) takeOwnContent();
    target.ValueType('A');
    tVarList* array = target.get_tVarList();
    for (cJSON* item = node->child; array && item; item = item->next) addJsonItem(item, *array->newEle());
  } else if (cJSON_IsObject(node)) {
    if (borrowed && content == contentVarNull) takeOwnContent();
    auto* object = new tHashMap(OwnFrame());
    target = object;
    addJsonObject(node, object);
  } else {
    target.ValueType('U');
  }
}

void tHashMap::addJsonObject(cJSON* node, tHashMap* object) {
  for (cJSON* member = node->child; member; member = member->next) {
    tInstrVar value;
    addJsonItem(member, value);
    object->addValue(tString(member->string ? member->string : ""), value);
  }
}

// ---- Text ------------------------------------------------------------------

bool tHashMap::fromJSON(tInstrVar& text, tInstrVar& result, unsigned char clean) {
  // Read before anything is cleaned: the text may be one of the properties.
  const bool isText = text.currentLetter() == 'C';
  const tString source = isText ? text.get_tString() : tString();
  if (clean) Clean();
  result.ValueType('U');
  if (!isText) {
    result = tString("The parameter must be string");
    return false;
  }
  const char* end = nullptr;
  tJsonTree root = Own(cJSON_ParseWithOpts(source.Str(), &end, 0));
  if (!root) {
    tString message("Json Error: >>");
    if (end) message += end;
    message += "<<";
    result = message;
    return false;
  }
  if (cJSON_IsArray(root.get()))
    addJsonItem(root.get(), *this);
  else
    addJsonObject(root.get(), this);
  return true;
}

void tHashMap::toJSON(tInstrVar& result) {
  tString text("{}");
  if (currentLetter() == 'A') {
    tJsonTree tree = Own(makeJsonArray(*this));
    text = Printed(tree.get(), false);
  } else if (orderCount > 0) {
    tJsonTree tree = Own(makeJsonHash());
    text = Printed(tree.get(), false);
  }
  result = text;
}

void tHashMap::toJSONFormatted(tInstrVar& result) {
  tString text("{}");
  if (orderCount > 0) {
    tJsonTree tree = Own(makeJsonHash());
    text = Printed(tree.get(), true);
  }
  result = text;
}

bool tHashMap::set(tInstrVar& value) {
  // Converted before the object is emptied: the value may live in it.
  const char letter = value.currentLetter();
  tJsonTree tree = Own(nullptr);
  if (letter == 'J') {
    tHashMap* object = value.get_tJsonObj();
    tree.reset(object ? object->makeJsonHash() : cJSON_CreateObject());
  } else if (letter == 'A') {
    tree.reset(makeJsonArray(value));
  }
  clear();
  Clean();
  if (letter == 'J') {
    ValueType('J');
    addJsonObject(tree.get(), this);
    return true;
  }
  if (letter == 'A') {
    addJsonItem(tree.get(), *this);
    return true;
  }
  return false;
}
