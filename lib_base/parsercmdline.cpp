#include "lib_base/parsercmdline.h"

#include <algorithm>
#include <cstring>
#include <string>

bool ParserCommandLine::ByteOrder::operator()(const tString& a, const tString& b) const {
  const int n = std::min(a.Len(), b.Len());
  const int c = memcmp(a.Str(), b.Str(), static_cast<size_t>(n));
  return c != 0 ? c < 0 : a.Len() < b.Len();
}

ParserCommandLine::ParserCommandLine(int argc, char** argv) { LoadArguments(argc, argv); }

void ParserCommandLine::LoadArguments(int argc, char** argv) {
  if (argc < 2 || !argv) return;
  std::string current;  // the option a following plain argument belongs to
  bool carried = false;  // the previous argument ended with a value
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    if (!*arg) {
      options[tString(current.c_str())] = tString();
      current.clear();
      carried = false;
      continue;
    }
    std::string name;
    std::string value;
    bool valueMode = false;
    const char* p = arg;
    if (*p != '-' && *p != '/') {
      if (carried) {
        current.clear();
        carried = false;
        continue;
      }
      value += *p++;
      valueMode = true;
    }
    for (; *p; ++p) {
      const char c = *p;
      if (c == '=')
        valueMode = true;
      else if (valueMode)
        value += c;
      else if (c != '-' && c != '/')
        name += c;
    }
    for (char& c : name) c = static_cast<char>(tString::_toLowerASCII[static_cast<unsigned char>(c)]);
    options[tString(name.empty() ? current.c_str() : name.c_str())] = tString(value.c_str());
    current = name;
    carried = valueMode;
  }
}

bool ParserCommandLine::Find(const char* name) const { return options.count(tString(name ? name : "")) != 0; }

tString ParserCommandLine::GetValue(const tString& name) const {
  const auto found = options.find(name);
  return found == options.end() ? tString() : tString(found->second);
}

tString ParserCommandLine::GetValue(const char* name) const { return GetValue(tString(name ? name : "")); }
