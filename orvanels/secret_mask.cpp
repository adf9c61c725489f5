#include "orvanels/secret_mask.h"

#include <array>

#include "orvanels/utils.h"

namespace {

constexpr std::array<std::string_view, 11> kCredentialSuffixes = {
    "password", "passwd", "passphrase", "secret", "token", "apikey",
    "credential", "credentials", "authorization", "privatekey", "senha",
};
constexpr std::array<std::string_view, 3> kCredentialNames = {"pwd", "pass", "psw"};

constexpr std::string_view kMask = "\"********\"";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// End (one past the closing quote) of the string that starts at `pos`.
size_t StringEnd(std::string_view text, size_t pos) {
  for (size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return text.size();
}

// End of the JSON value that starts at `pos`.
size_t ValueEnd(std::string_view text, size_t pos) {
  if (pos >= text.size()) return pos;
  if (text[pos] == '"') return StringEnd(text, pos);
  if (text[pos] == '{' || text[pos] == '[') {
    int depth = 0;
    for (size_t i = pos; i < text.size(); ++i) {
      char c = text[i];
      if (c == '"') {
        i = StringEnd(text, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return text.size();
  }
  size_t i = pos;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !IsBlank(text[i])) ++i;
  return i;
}

// The text of a JSON string's contents (without its quotes) with its
// escapes undone, as a JSON reader sees the name, so that an escape cannot
// hide a credential name. An escaped character past ASCII comes out as "?"
// (no credential name holds one); a malformed escape is kept as written.
std::string Unescape(std::string_view quoted) {
  std::string text;
  for (size_t i = 0; i < quoted.size(); ++i) {
    char c = quoted[i];
    if (c != '\\' || i + 1 >= quoted.size()) {
      text += c;
      continue;
    }
    char e = quoted[++i];
    switch (e) {
      case 'b': text += '\b'; break;
      case 'f': text += '\f'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case 'u': {
        int value = 0;
        size_t k = 0;
        for (; k < 4 && i + 1 + k < quoted.size(); ++k) {
          int digit = HexDigitValue(quoted[i + 1 + k]);
          if (digit < 0) break;
          value = value * 16 + digit;
        }
        if (k < 4) {
          text += "\\u";
          break;
        }
        i += 4;
        text += value < 0x80 ? static_cast<char>(value) : '?';
        break;
      }
      default: text += e; break;  // \" \\ \/ and anything else: the character itself
    }
  }
  return text;
}

}  // namespace

bool IsCredentialName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '_' || c == '-') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view f = folded;
  for (auto suffix : kCredentialSuffixes)
    if (f.size() >= suffix.size() && f.substr(f.size() - suffix.size()) == suffix) return true;
  for (auto exact : kCredentialNames)
    if (f == exact) return true;
  return false;
}

std::string MaskCredentials(std::string_view json) {
  std::string out;
  size_t copied = 0;  // json[0, copied) is already in out
  for (size_t i = 0; i < json.size();) {
    if (json[i] != '"') {
      ++i;
      continue;
    }
    size_t end = StringEnd(json, i);
    size_t next = end;
    while (next < json.size() && IsBlank(json[next])) ++next;
    bool isKey = next < json.size() && json[next] == ':';
    if (!isKey || end - i < 2 || !IsCredentialName(Unescape(json.substr(i + 1, end - i - 2)))) {
      i = end;
      continue;
    }
    size_t valueStart = next + 1;
    while (valueStart < json.size() && IsBlank(json[valueStart])) ++valueStart;
    size_t valueEnd = ValueEnd(json, valueStart);
    if (valueEnd > valueStart) {
      out.append(json.substr(copied, valueStart - copied));
      out.append(kMask);
      copied = valueEnd;
    }
    i = valueEnd > valueStart ? valueEnd : valueStart;
  }
  if (copied == 0) return std::string(json);
  out.append(json.substr(copied));
  return out;
}
