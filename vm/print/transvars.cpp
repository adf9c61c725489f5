// Variable references printed as Norel source, C++ text and query dialects:
// a column, a literal of the variable's current value, or a placeholder the
// 4GL SQL statement binds.
#include <cstdio>
#include <cstring>

#include "lib_base/datetime.h"
#include "vm/objects/classinst.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/dbenvabs.h"
#include "vm/env/localenv.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/print/translate.h"
#include "vm/nodes/vars.h"

namespace {

tString UpperName(const char* name, int cut) {
  tString text(name ? name : "");
  if (cut > 0 && text.Len() > cut) text = text.Copy(0, cut);
  text.Upper();
  return text;
}

// Writes the text between quotes that it cannot end. `singleFirst`: the
// single quote is the target's delimiter (the query texts), else the double
// quote. Code 21 doubles its single quotes; code 4 and the other targets
// that know both kinds take the other kind; a target with one kind (11, 14)
// or a text with both kinds fails, so that a value never changes the
// expression around it.
bool QuotedLiteral(const tString& text, int code, tString& out, bool singleFirst = false) {
  const bool hasSingle = strchr(text.Str(), '\'') != nullptr;
  const bool hasDouble = strchr(text.Str(), '"') != nullptr;
  if (code == 21) {
    std::string doubled;
    for (const char* c = text.Str(); *c; ++c) {
      doubled += *c;
      if (*c == '\'') doubled += '\'';
    }
    out += "'";
    out += doubled.c_str();
    out += "'";
    return true;
  }
  char quote = singleFirst ? '\'' : '"';
  if ((quote == '\'' && hasSingle) || (quote == '"' && hasDouble)) {
    const bool oneKind = code == 11 || code == 14;
    const bool otherHeld = quote == '\'' ? hasDouble : hasSingle;
    if (oneKind || otherHeld) return false;
    quote = quote == '\'' ? '"' : '\'';
  }
  const char delimiter[2] = {quote, 0};
  out += delimiter;
  out += text;
  out += delimiter;
  return true;
}

// The targets that print a value as a literal of their own syntax.
bool LiteralTarget(int code) {
  switch (code) {
    case 3: case 4: case 5: case 7: case 11: case 12: case 14:
      return true;
    default:
      return false;
  }
}

// The display text, without a fraction that holds only zeros.
tString NumberText(tInstrVar& value, tPublicEnv* app) {
  tString text;
  tPublicEnv::cValToChar(value, text, app);
  std::string s(text.Str());
  const size_t point = s.find_last_of(".,");
  if (point != std::string::npos && s.find_first_not_of('0', point + 1) == std::string::npos) s.erase(point);
  return tString(s.c_str());
}

// The data members of an object's class and its ancestors.
int DataMemberCount(tClassInstance* object, tLocalEnv* frame) {
  int count = 0;
  int depth = 0;
  for (tClassInterface* cls = object ? object->BoundClass() : nullptr; cls && depth < 64;
       cls = cls->ParentCls(frame), ++depth)
    count += cls->dataMembers.Count();
  return count;
}

// The placeholders of a bound value: `one` for a plain value, one per data
// member joined by commas for an object.
void Placeholders(tInstrVar& value, tLocalEnv* frame, const tString& one, tString& out) {
  if (value.currentLetter() != 'O') {
    out += one;
    return;
  }
  const int members = DataMemberCount(value.get_tClassInstance(), frame);
  for (int i = 0; i < members; ++i) {
    if (i > 0) out += ",";
    out += one;
  }
}

}  // namespace

bool FieldCallback(tNamedVar* var, tString& out) {
  if (!var || var->ContentKind() != ckField) return false;
  auto* field = dynamic_cast<tFld*>(var->Content()->data.fld);
  if (!field) return false;
  tString text;
  text.sprintf("CTFldFunc(%d,%d,%d,%d,%d)", static_cast<int>(field->AType()), field->CType(), field->OffSet(-1),
               field->Size(), field->Decimals());
  out += text;
  return true;
}

bool RunForValue(tInstrVar* node, tLocalEnv* frame) {
  if (!frame || !frame->app) return false;
  tRtErrorSuppression trapped(frame->app);
  try {
    node->run(frame, nullptr);
  } catch (tRtException* error) {
    delete error;
    return false;
  }
  return true;
}

bool tVarRefIdConst::translate(tLocalEnv* frame, eLanguage language, const char*, tString& out) {
  const int code = static_cast<int>(language);
  if (code == 15) {
    out += name();
    return true;
  }
  tPublicEnv* app = frame ? frame->app : nullptr;
  tNamedVar* found = FindVisibleVar(frame, hash, name());
  if (!found) {
    out += UpperName(name(), app && app->getVarNameLen() == 10 ? 10 : 0);
    return true;
  }
  if (found->ContentKind() == ckField) {
    if (code != 12) {
      out += UpperName(name(), 10);
      return true;
    }
    return FieldCallback(found, out);
  }
  if (LiteralTarget(code)) {
    switch (found->currentLetter()) {
      case 'C':
        return QuotedLiteral(found->get_tString(), code, out);
      case 'D': {
        int year = 0, month = 0, day = 0;
        DecodeDate(static_cast<long double>(*found), year, month, day, dateZero());
        tString text;
        text.sprintf("\"%4d%02d%02d\"", year, month, day);
        const bool stod = code == 3 || code == 7 || code == 12;
        if (stod) out += " STOD(";
        out += text;
        if (stod) out += ")";
        return true;
      }
      case 'N':
        out += NumberText(*found, app);
        return true;
      default: {
        tString text;
        tPublicEnv::cValToChar(*found, text, app);
        out += text;
        return true;
      }
    }
  }
  if (code >= 16 && code <= 20) {
    if (!RunForValue(this, frame)) return false;
    if (code == 16 && app && app->translateLikeOracle && app->likePattern4GL &&
        currentLetter() == 'C') {
      tString pattern = get_tString();
      pattern.Trim();
      app->ParserContent4GLOracleLike(pattern, 0, 0);
      *found = pattern;
    }
    tStatList* bound = app ? app->get4GLValueList() : nullptr;
    if (!bound) return false;
    // The list deletes its members: it gets a copy of the value, never the
    // tree's own node.
    auto* copy = new tInstrVar();
    copy->assign(*this);
    bound->Add(copy);
    tString one("?");
    if (code == 16) {
      one.sprintf(currentLetter() == 'F' ? "to_number(:p%d)" : ":p%d", bound->Count());
    }
    Placeholders(*this, frame, one, out);
    return true;
  }
  tString text;
  tPublicEnv::cValToChar(*found, text, app);
  return QuotedLiteral(text, code == 21 ? 21 : 0, out, true);
}

bool tVarRefIdConst::transNorel(tLocalEnv*, tSrcFile& target) {
  tString* text = target.line(line > 0 ? line : target.lastLine());
  if (strcasecmp(name(), "SELF") == 0)
    *text += ":";
  else
    *text += name();
  return true;
}

bool tVarRefIdConst::transCpp(tLocalEnv*, tSrcFile& target) {
  target.expr = name();
  return true;
}

bool tHttpVarRefIdConst::transNorel(tLocalEnv*, tSrcFile& target) {
  static const char* const aliases[] = {"HTTPGET->",    "HTTPPOST->",    "HTTPCOOKIES->",
                                        "HTTPHEADIN->", "HTTPHEADOUT->", "HTTPSESSION->"};
  if (kind < 0 || kind > 5) return true;
  tString* text = target.line(line > 0 ? line : target.lastLine());
  *text += aliases[kind];
  *text += name();
  return true;
}

bool tMemVar::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tString* text = target.line(line > 0 ? line : target.lastLine());
  *text += "M->";
  if (!inner) return true;
  const int type = inner->eType();
  const bool bare = type == 27 || type == 31 || type == 96;
  if (!bare) *text += "(";
  const bool printed = inner->transNorel(frame, target);
  text = target.line(line > 0 ? line : target.lastLine());
  if (!bare) *text += ")";
  return printed;
}

bool tMemVar::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  return inner ? inner->translate(frame, language, separator, out) : false;
}

bool tReference::transNorel(tLocalEnv* frame, tSrcFile& target) {
  *target.line(line > 0 ? line : target.lastLine()) += "@";
  return inner ? inner->transNorel(frame, target) : true;
}

bool tReference::transCpp(tLocalEnv* frame, tSrcFile& target) {
  if (!inner || !inner->transCpp(frame, target)) return false;
  target.expr = tString("True, ") + target.expr;
  return true;
}
