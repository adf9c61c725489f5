// Expression, variable and macro records.
//
//   binary operation   header, flag left, flag right, the present operands
//                      (the tSum family, .AND., .OR., $, shifts, aliases)
//   comparison         the binary items, then byte: the comparison kind
//   unary / increment  header, byte: operator or position, node: operand
//   constant           header, byte: type letter, then "C" text, "D" date,
//                      "L" flag, "N" double; other letters nothing
//   constant ref       header, i32: index into the environment's constants
//   identifier         header, text (typed: then byte: type letter)
//   variable base      header, byte: declared type letter; then
//                        by expression   node: the name node
//                        by name         text: the name (symbol); typed
//                                        declarations add i32 content type
//                                        and, when not 0, the descriptor's
//                                        record; HTTP references an unsigned
//                                        byte kind; fused assignments the
//                                        value node
//   M->                header, optional node
//   @                  header, node
//   macro              header (tMacro: text, the name, as a symbol)
//   macro expression   header, node
//   compiled macro     header, node, node (identifier forms: then byte)
//   array literal      header, optional node: element list
//   array element      header, node: array, node: subscript list
//   member access      header, node: object, node: member
//   alias constant     header, three texts (symbols)
//   JSON element       header, optional node: object, node: value, optional
//                      node: further elements, text: key
//   inline built-in    header, per argument slot a flag and the node when "T"
#include "lib_base/dblround.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/array.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/nodes/factory.h"
#include "vm/nodes/identifier.h"
#include "vm/values/instrvarcache.h"
#include "vm/nodes/macroiv.h"
#include "vm/values/namedvar.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/nodes/saveload.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

using saveload::LoadOptional;
using saveload::SaveNode;
using saveload::SaveOptional;

// ---- Operators ---------------------------------------------------------------------

void tSum::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  saveload::SaveFlagged({left, right}, stream);
}

void tSum::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  saveload::LoadFlagged({&left, &right}, stream);
}

void tCompare::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tSum::save(stream);
  stream->WriteVEKChar(kind, -1);
}

void tCompare::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tSum::load(stream);
  kind = stream->ReadVEKChar(-1, true);
}

void tUnary::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKChar(op, -1);
  SaveNode(operand, stream);
}

void tUnary::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  op = stream->ReadVEKChar(-1, true);
  operand = stream->ReadInstrVar();
}

void tIncr::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKChar(position, -1);
  SaveNode(operand, stream);
}

void tIncr::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  position = stream->ReadVEKChar(-1, true);
  operand = stream->ReadInstrVar();
}

// ---- Constants and identifiers ------------------------------------------------------

void tConst::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  const char letter = currentLetter();
  stream->WriteVEKChar(letter, -1);
  switch (letter) {
    case 'C':
      stream->WriteVEKString(get_tString());
      break;
    case 'D':
      stream->WriteVEKDatetime(ContentKind() == ckField ? ConvFldDate() : static_cast<long double>(*this), -1);
      break;
    case 'L':
      stream->WriteVEKBoolean(static_cast<unsigned char>(*this));
      break;
    case 'N':
      stream->WriteVEKDouble(get_vekdouble(), -1);
      break;
    default:
      break;
  }
}

void tConst::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  tPublicEnv* env = stream->env;
  switch (stream->ReadVEKChar(-1, true)) {
    case 'C': {
      const tString& text = stream->ReadVEKString();
      if (env)
        assignRef(*env->ValueCache().GetInstrvarIdentifierCache(text.Str()));
      else
        *this = tString(text);
      break;
    }
    case 'D':
      *this = stream->ReadVEKDatetime(-1, true);
      break;
    case 'L':
      assignRef(stream->ReadVEKBoolean() ? *tNorelFactory::getInstrVarTrue() : *tNorelFactory::getInstrVarFalse());
      break;
    case 'N': {
      const double x = stream->ReadVEKDouble(-1, true);
      if (env && x >= 0 && x <= 255 && x == xdblround(x, 0))
        assignRef(*env->ValueCache().GetInstrvarNumberCache(static_cast<int>(x)));
      else
        *this = x;
      break;
    }
    default:
      break;
  }
}

void tConstRef::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKInt(index, -1);
}

void tConstRef::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  index = stream->ReadVEKInt(-1, true);
  tAutoArray<tInstrVar>* constants = stream->env ? stream->env->GetConstList() : nullptr;
  if (constants && index >= 0 && index < constants->Count() && (*constants)[index]) assignRef(*(*constants)[index]);
}

void tIdentifier::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKString(tString(name()));
}

void tIdentifier::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  tString text = stream->ReadVEKString();
  text.Upper();
  if (stream->env)
    assignRef(*stream->env->ValueCache().GetInstrvarIdentifierCache(text.Str()));
  else
    *this = text;
}

void tIdentifierTyped::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tIdentifier::save(stream);
  stream->WriteVEKChar(typeLetter, -1);
}

void tIdentifierTyped::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  *this = tString(stream->ReadVEKString());
  typeLetter = stream->ReadVEKChar(-1, true);
}

// ---- Variables ------------------------------------------------------------------------

namespace {

// A name read as a symbol of the stream's environment, with its bucket hash
// and its name key.
const char* LoadVarName(tInstrVarStream* stream, unsigned& hash, name_as_number* key) {
  const char* name = stream->ReadVEKSymTab(nullptr, 0);
  if (!name) name = "";
  hash = static_cast<unsigned>(tVariableList::hashfunc(name));
  if (key) tNamedVar::NameKey(name, *key);
  return name;
}

}  // namespace

void tCreateVarAbs::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKChar(typeLetter, -1);
}

void tCreateVarAbs::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  typeLetter = stream->ReadVEKChar(-1, true);
}

tCreateVar::~tCreateVar() { delete nameNode; }

void tCreateVar::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tCreateVarAbs::save(stream);
  SaveNode(nameNode, stream);
}

void tCreateVar::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tCreateVarAbs::load(stream);
  nameNode = stream->ReadInstrVar();
}

tCreateVarIdConst::~tCreateVarIdConst() { delete descriptor; }

void tCreateVarIdConst::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tCreateVarAbs::save(stream);
  stream->WriteVEKString(tString(varName ? varName : ""));
}

void tCreateVarIdConst::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tCreateVarAbs::load(stream);
  varName = LoadVarName(stream, hash, &key);
  keyPtr = &key;
}

void tCreateTypedVarIdConst::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tCreateVarIdConst::save(stream);
  stream->WriteVEKInt(contentType, -1);
  if (contentType != 0 && descriptor) descriptor->save(stream);
}

void tCreateTypedVarIdConst::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tCreateVarIdConst::load(stream);
  contentType = static_cast<unsigned char>(stream->ReadVEKInt(-1, true) & 0xFF);
  delete descriptor;
  descriptor = rContentTypeFactory::CreateContentFor(contentType);
  if (descriptor && contentType != 0) descriptor->load(stream);
}

void tVarRefIdConst::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tCreateVarAbs::save(stream);
  stream->WriteVEKString(tString(varName ? varName : ""));
}

void tVarRefIdConst::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tCreateVarAbs::load(stream);
  varName = LoadVarName(stream, hash, &key);
  keyPtr = &key;
}

void tHttpVarRefIdConst::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tVarRefIdConst::save(stream);
  stream->WriteVEKByte(static_cast<unsigned char>(kind), -1);
}

void tHttpVarRefIdConst::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tVarRefIdConst::load(stream);
  kind = stream->ReadVEKByte(-1, true);
}

tAssignVarRefIdConst::~tAssignVarRefIdConst() { delete value; }

void tAssignVarRefIdConst::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tVarRefIdConst::save(stream);
  SaveNode(value, stream);
}

void tAssignVarRefIdConst::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tVarRefIdConst::load(stream);
  value = stream->ReadInstrVar();
}

tMemVar::~tMemVar() { delete inner; }

void tMemVar::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveOptional(inner, stream);
}

void tMemVar::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  inner = LoadOptional(stream);
}

tReference::~tReference() { delete inner; }

void tReference::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(inner, stream);
}

void tReference::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  inner = stream->ReadInstrVar();
}

// ---- Macros -------------------------------------------------------------------------------

void tMacro::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKString(tString(varName ? varName : ""));
}

void tMacro::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  varName = LoadVarName(stream, hash, nullptr);
}

tMacroExpr::~tMacroExpr() {
  if (!borrowedExpr) delete expr;
}

void tMacroExpr::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(expr, stream);
}

void tMacroExpr::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  expr = stream->ReadInstrVar();
}

tCompMacroLeft::~tCompMacroLeft() {
  delete first;
  delete second;
}

void tCompMacroLeft::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(first, stream);
  SaveNode(second, stream);
}

void tCompMacroLeft::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  first = stream->ReadInstrVar();
  second = stream->ReadInstrVar();
}

void tIdentMacroLeft::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tCompMacroLeft::save(stream);
  stream->WriteVEKChar(aliasMode, -1);
}

void tIdentMacroLeft::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tCompMacroLeft::load(stream);
  aliasMode = stream->ReadVEKChar(-1, true);
}

// ---- Arrays, members, aliases and JSON ------------------------------------------------

tCreateArray::~tCreateArray() { delete elements; }

void tCreateArray::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveOptional(elements, stream);
}

void tCreateArray::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  elements = LoadOptional(stream);
}

tArrayElement::~tArrayElement() {
  delete arrayNode;
  delete indexList;
}

void tArrayElement::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(arrayNode, stream);
  SaveNode(indexList, stream);
}

void tArrayElement::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  arrayNode = stream->ReadInstrVar();
  indexList = stream->ReadInstrVar();
}

void tFindObject::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(objectNode, stream);
  SaveNode(memberNode, stream);
}

void tFindObject::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  objectNode = stream->ReadInstrVar();
  memberNode = stream->ReadInstrVar();
  ComputeMemberName();
}

void tConstSelectAlias::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  for (const char* name : names) stream->WriteVEKString(tString(name ? name : ""));
}

void tConstSelectAlias::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  for (const char*& name : names) name = stream->ReadVEKSymTab(nullptr, 0);
}

tCreateJsonElement::~tCreateJsonElement() {
  delete owner;
  delete valueNode;
  delete siblings;
}

void tCreateJsonElement::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveOptional(owner, stream);
  SaveNode(valueNode, stream);
  SaveOptional(siblings, stream);
  stream->WriteVEKString(key);
}

void tCreateJsonElement::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  owner = LoadOptional(stream);
  valueNode = stream->ReadInstrVar();
  // Anything but a list in the siblings' place is not a literal's.
  tInstrVar* rest = LoadOptional(stream);
  siblings = dynamic_cast<tStatList*>(rest);
  if (rest && !siblings) delete rest;
  key = tString(stream->ReadVEKString());
}

