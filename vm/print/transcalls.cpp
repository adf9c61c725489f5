// Built-in and user-function calls printed in the query and filter dialects
// and as C++ calls. The argument text is always built apart, so a call that
// cannot be printed leaves the output as it was.
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_base/datetime.h"
#include "vm/builtins/corefuncs.h"
#include "vm/nodes/function.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/localenv.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/print/translate.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "vm/values/vmdiag.h"

namespace {

const char kMarker[] = "#NOT_SUPPORTED#";

bool Args(tStatList* args, tLocalEnv* frame, int code, const char* separator, tString& text) {
  text = tString();
  return !args || args->translate(frame, static_cast<eLanguage>(code), separator, text);
}

tString FirstArgument(const tString& text) {
  const char* comma = strchr(text.Str(), ',');
  return comma ? text.Copy(0, static_cast<int>(comma - text.Str())) : text;
}

bool Is(const tString& name, const char* text) { return strcmp(name.Str(), text) == 0; }

bool Checked(const tString& text, tString& out) {
  out += strstr(text.Str(), kMarker) ? tString(kMarker) : text;
  return true;
}

bool OneOf(const char* name, std::initializer_list<const char*> names) {
  for (const char* candidate : names)
    if (strcmp(name, candidate) == 0) return true;
  return false;
}

// The names the c-tree call-back engine evaluates itself.
bool CallbackName(const char* name) {
  return OneOf(name, {"ALLTRIM", "AT",    "CHR",     "CTOD",  "DATE",  "DAY",    "DELETED",   "DESCEND",
                      "DTOC",    "DTOS",  "EMPTY",   "IF",    "IIF",   "LEFT",   "LEN",       "LOWER",
                      "LTRIM",   "MONTH", "PAD",     "PADC",  "PADL",  "PADR",   "RAT",       "RIGHT",
                      "ROUND",   "RTRIM", "SPACE",   "STR",   "STRZERO", "SUBSTR", "TIME",    "TODAY",
                      "TRANSFORM", "TRIM", "UPPER",  "VAL",   "YEAR"});
}

// " NAME(arguments)", the arguments in the same code.
bool BlankGeneric(const tString& name, tStatList* args, tLocalEnv* frame, int code, tString& out) {
  tString text;
  if (!Args(args, frame, code, ",", text)) return false;
  out += " ";
  out += name;
  out += "(";
  out += text;
  out += ")";
  return true;
}

// The record-number field call of the call-back filter.
bool RecordNumberField(tLocalEnv* frame, tString& out) {
  return frame && FieldCallback(frame->vars(tVariableList::hashfunc("R_E_C_N_O"), "R_E_C_N_O", 1, nullptr), out);
}

// The c-tree C-syntax forms shared by built-in and user calls.
bool CTreeCondition(const tString& name, tStatList* args, tLocalEnv* frame, tString& out) {
  if (Is(name, "RECNO")) {
    out += "R_E_C_N_O";
    return true;
  }
  const bool ctod = Is(name, "CTOD");
  if (!ctod && !Is(name, "STR")) return false;
  tString text;
  if (!Args(args, frame, 11, ",", text)) return false;
  text = FirstArgument(text);
  if (ctod) {
    if (text.Len() < 1 || text[0] != '"') return false;
    // The date conversion reads the text itself, not its quotes.
    std::string inner(text.Str() + 1);
    if (!inner.empty() && inner.back() == '"') inner.pop_back();
    tPublicEnv* app = frame ? frame->app : nullptr;
    if (!app) return false;
    int year = 0, month = 0, day = 0;
    DecodeDate(app->CtoD(inner.c_str()), year, month, day, dateZero());
    tString date;
    date.sprintf("\"%04lu%02lu%02lu\"", static_cast<unsigned long>(year), static_cast<unsigned long>(month),
                 static_cast<unsigned long>(day));
    out += date;
    return true;
  }
  if (atoi(text.Str()) == 0 && atol(text.Str()) == 0 && atof(text.Str()) == 0) return false;
  out += "\"";
  out += text;
  out += "\"";
  return true;
}

// m: the date parts without the list's first parentheses.
tString DateParts(const tString& text) {
  std::string s(text.Str());
  size_t open = s.find('(');
  if (open != std::string::npos) s.erase(open, 1);
  size_t close = s.find(')');
  if (close != std::string::npos) s.erase(close, 1);
  return tString(s.c_str());
}

tString Slashed(const tString& text) {
  std::string s(text.Str());
  for (char& c : s)
    if (c == ',') c = '/';
  return tString(s.c_str());
}

// "(FUNC" + arguments, `insert` after the "(" that follows FUNC, then `tail`.
tString DayOfWeek(const char* func, const char* insert, const char* tail, const tString& arguments) {
  std::string text = std::string("(") + func + arguments.Str();
  const size_t open = text.find('(', 1 + strlen(func));
  if (open != std::string::npos) text.insert(open + 1, insert);
  text += tail;
  return tString(text.c_str());
}

// The SQL forms of a built-in for the connected database.
bool BuiltinSql(tDirectFunctionCall* call, const tString& name, tLocalEnv* frame, int code, tString& out) {
  if (OneOf(name.Str(), {"DATE", "4GL_TODAY"})) {
    static const char* const today[] = {"TRUNC(SYSDATE)", "TODAY", "convert(VARCHAR, GETDATE(), 112)", "current_date",
                                        "CURRENT DATE"};
    out += today[code - 16];
    return true;
  }
  if (Is(name, "CURRENT")) {
    static const char* const now[] = {"SYSDATE", "CURRENT YEAR TO SECOND", "GETDATE()", "current_time",
                                      "TIMESTAMP(SUBSTR(CHAR(CURRENT TIMESTAMP),1,19))"};
    out += now[code - 16];
    return true;
  }
  if (Is(name, "4GLSUBSTR")) {
    call->run(frame, nullptr);
    const char letter = call->currentLetter();
    if (letter == 'U') vmAssert("funcall", __LINE__, "Substring - NULL value", 1);
    if (letter != 'C') vmAssert("funcall", __LINE__, "Substring - invalid data type", 1);
    out += "'";
    out += call->get_tString();
    out += "'";
    return true;
  }
  tString arguments;
  if (!Args(call->args, frame, code, ",", arguments)) return false;
  if (Is(name, "MDY") && code != 17 && code != 20) {
    const tString parts = DateParts(arguments);
    if (code == 16) out += tString("to_date('") + parts + "', 'MM,DD,YYYY')";
    if (code == 18) out += tString("CONVERT(DATETIME,'") + Slashed(parts) + "', 102)";
    if (code == 19) out += tString("to_date('") + Slashed(parts) + "', 'MMDDYY')";
    return true;
  }
  if (Is(name, "WEEKDAY") && code == 18) {
    out += DayOfWeek("DATEPART", "dw,", "-1)", arguments);
    return true;
  }
  if (Is(name, "WEEKDAY") && code == 19) {
    out += DayOfWeek("EXTRACT", "dow from ", "::int)", arguments);
    return true;
  }
  out += name;
  out += arguments;
  return true;
}

}  // namespace

bool tDirectFunctionCall::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  tString name(printedName() ? printedName() : "");
  name.Upper();
  tString text;
  switch (code) {
    case 3:
    case 7:
      return BlankGeneric(name, args, frame, code, out);
    case 4:
    case 5:
      if (Is(name, "ORDERBY")) {
        if (!Args(args, frame, code, " ", text)) return false;
        out += tString("KEYFLD(") + text + ")";
        return true;
      }
      if (Is(name, "DTOS")) return Args(args, frame, code, ",", text) && Checked(text, out);
      if (code == 5 && Is(name, "LEFT"))
        return Args(args, frame, code, " 1 ", text) && Checked(tString("%SST(") + text + ")", out);
      if (code == 5) {
        out += kMarker;
        return true;
      }
      if (!Args(args, frame, code, ",", text)) return false;
      out += name + "(" + text + ")";
      return true;
    case 6:
      if (!Is(name, "STR") && !Is(name, "DTOS")) return false;
      if (!Args(args, frame, code, ",", text)) return false;
      out += Is(name, "STR") ? FirstArgument(text) : text;
      return true;
    case 8:
      if (!Args(args, frame, code, ",", text)) return false;
      if (Is(name, "DTOS")) {
        out += text;
        return true;
      }
      if (!OneOf(name.Str(), {"DTOC", "LOWER", "LTRIM", "ROUND", "RTRIM", "STR", "STRZERO", "SUBSTR", "UPPER"}))
        return false;
      out += FirstArgument(text);
      return true;
    case 10:
      if (!Args(args, frame, code, "", text)) return false;
      out += separator ? separator : "";
      out += " ";
      out += printedName() ? printedName() : "";
      out += "(";
      out += text;
      out += ");\n";
      return true;
    case 11:
      return CTreeCondition(name, args, frame, out);
    case 12:
      if (Is(name, "RECNO")) return RecordNumberField(frame, out);
      return CallbackName(name.Str()) && BlankGeneric(name, args, frame, code, out);
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      return BuiltinSql(this, name, frame, code, out);
    case 21:
      if (Is(name, "ORDERBY")) {
        out += kMarker;
        return true;
      }
      if (Is(name, "DTOS")) return Args(args, frame, code, ",", text) && Checked(text, out);
      if (Is(name, "LEFT"))
        return Args(args, frame, code, ",1,", text) && Checked(tString("SUBSTR(") + text + ")", out);
      if (Is(name, "STRTRAN"))
        return Args(args, frame, code, ",", text) && Checked(tString("REPLACE(") + text + ")", out);
      if (OneOf(name.Str(), {"ALLTRIM", "DTOC", "EMPTY", "LEN", "LOWER", "LTRIM", "ROUND", "RTRIM", "STRZERO",
                             "SUBSTR", "TRIM", "UPPER", "VAL"}))
        return Args(args, frame, code, ",", text) && Checked(name + "(" + text + ")", out);
      out += kMarker;
      return true;
    default:
      return false;
  }
}

bool tInterFunctionCall::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  const char* given = printedName() ? printedName() : "";
  tString name(given);
  name.Upper();
  tPublicEnv* app = frame ? frame->app : nullptr;
  tString arguments;
  switch (code) {
    case 3:
      return BlankGeneric(name, args, frame, code, out);
    case 4:
    case 5:
      if (!app || !app->strictTranslation) return false;
      out += kMarker;
      return true;
    case 7:
    case 10:
      if (!Args(args, frame, code, code == 10 ? "" : ",", arguments)) return false;
      out += separator ? separator : "";
      out += " ";
      out += name;
      out += "(";
      out += arguments;
      out += code == 10 ? ");\n" : ")";
      return true;
    case 11:
      return CTreeCondition(name, args, frame, out);
    case 12:
      if (Is(name, "RECNO")) return RecordNumberField(frame, out);
      return CallbackName(name.Str()) && BlankGeneric(name, args, frame, code, out);
    case 21:
      out += kMarker;
      return true;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      break;
    default:
      return false;
  }
  // The SQL form: the database's name for a few functions first.
  const int dialect = app ? app->get4GLDBLanguage() : 0;
  tString text(" ");
  text += name;
  if (strncmp(given, "TRIM", 4) == 0) {
    if (dialect == 18) text = tString(" R") + name;
  } else if (strncmp(given, "GETDATE", 7) == 0) {
    if (dialect == 18) text = name + "() ";
    if (dialect == 19) text = "CURRENT_DATE";
  } else if (strncmp(given, "NVL", 3) == 0) {
    if (dialect == 18) text = "ISNULL";
    if (dialect == 19 || dialect == 20) text = "COALESCE";
  }
  if (!Args(args, frame, code, ",", arguments)) return false;
  if (code == 16 && app && app->likePattern4GL) {
    // The call is a LIKE pattern: the test the LIKE node opened closes here.
    std::string pattern(arguments.Str());
    pattern = pattern.size() >= 2 ? pattern.substr(1, pattern.size() - 2) : std::string();
    tString rest(pattern.c_str());
    rest.Trim();
    const bool constant = !args || args->Count() == 0 || (*args)[0]->eType() == 2114;
    if (constant) {
      rest = rest.Len() >= 2 ? rest.Copy(1, rest.Len() - 2) : tString();
      app->ParserContent4GLOracleLike(rest, 0, 0);
      rest = tString("'") + rest + "'";
    } else {
      app->ParserContent4GLOracleLike(rest, 0, 1);
    }
    out += text + "(" + rest + "))";
    return true;
  }
  const std::string afterBlank = strchr(text.Str(), ' ') ? strchr(text.Str(), ' ') + 1 : "";
  const bool parenthesised = args && args->eType() == 93 && afterBlank.rfind("STRING", 0) != 0;
  if (parenthesised) text += "(";
  text += arguments;
  if (parenthesised) text += ")";
  out += text;
  return true;
}
