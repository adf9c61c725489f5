// norel_catalog_gen: turns one vocabulary data file of this folder into C++
// source at build time, checking every row first. A bad row stops the build
// with "<file>:<line>: error: <reason>" and writes no output.
//
//   norel_catalog_gen keywords <variable> <input> <output.cpp>
//   norel_catalog_gen norel-functions <function> <input> <output.cpp>
//   norel_catalog_gen 4gl-functions <function> <input> <output.cpp>
//
// Data files hold one row per line: its cells, each in double quotes,
// separated by one tab. A cell holds UTF-8 text without a double quote or a
// tab; blanks inside the quotes belong to it. Lines that begin with "#"
// and empty lines are comments.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
  int line = 0;
  std::vector<std::string> cells;
};

struct RowError {
  int line;
  std::string reason;
};

enum class Kind { Keywords, NorelFunctions, FourGLFunctions };

// The words a parameter may be shown as: eight types without a mark and the
// logical and fixed-point types with theirs, as the built-in signatures read.
const std::set<std::string> kParameterWords = {"character", "numeric", "date", "array", "block", "object",
                                               "json",      "any",     "LO",   "LR",    "FR"};

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    unsigned int min;
    unsigned int code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Splits one data line into its quoted cells.
std::vector<std::string> SplitCells(const std::string& line, int lineNumber) {
  std::vector<std::string> cells;
  size_t pos = 0;
  for (;;) {
    if (pos >= line.size() || line[pos] != '"')
      throw RowError{lineNumber, "expected a cell in double quotes at column " + std::to_string(pos + 1)};
    size_t close = line.find_first_of("\"\t", pos + 1);
    if (close == std::string::npos || line[close] != '"')
      throw RowError{lineNumber, "cell at column " + std::to_string(pos + 1) + " has no closing double quote"};
    cells.push_back(line.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    if (pos == line.size()) return cells;
    if (line[pos] != '\t')
      throw RowError{lineNumber, "expected a tab or the end of the line at column " + std::to_string(pos + 1)};
    ++pos;
  }
}

std::vector<Row> ReadRows(std::istream& in, size_t cellsPerRow) {
  std::vector<Row> rows;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    Row row{lineNumber, SplitCells(line, lineNumber)};
    if (row.cells.size() != cellsPerRow)
      throw RowError{lineNumber, "expected " + std::to_string(cellsPerRow) + (cellsPerRow == 1 ? " cell" : " cells") +
                                     ", found " + std::to_string(row.cells.size())};
    for (const std::string& cell : row.cells) {
      if (cell.empty()) throw RowError{lineNumber, "empty cell"};
      if (!IsValidUtf8(cell)) throw RowError{lineNumber, "cell is not valid UTF-8"};
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void CheckUniqueNames(const std::vector<Row>& rows) {
  std::map<std::string, int> seen;
  for (const Row& row : rows) {
    auto [it, added] = seen.emplace(row.cells[0], row.line);
    if (!added)
      throw RowError{row.line, "duplicate name \"" + row.cells[0] + "\" (first on line " +
                                   std::to_string(it->second) + ")"};
  }
}

void CheckWord(const std::string& word, int line) {
  if (!kParameterWords.count(word)) throw RowError{line, "unknown parameter word \"" + word + "\""};
}

// Norel rows follow one notation exactly: "NAME( w1, w2 )" and
// "NAME( ${1:w1}, ${2:w2} )", or "NAME(  )" for both without parameters.
void CheckNorelFunction(const Row& row) {
  const std::string& name = row.cells[0];
  const std::string& label = row.cells[2];
  const std::string& snippet = row.cells[3];
  for (char c : name) {
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!allowed) throw RowError{row.line, "name \"" + name + "\" holds a character other than A-Z, 0-9, _ and ."};
  }
  const std::string head = name + "(";
  if (label.compare(0, head.size(), head) != 0)
    throw RowError{row.line, "label does not begin with the name and \"(\""};
  if (snippet.compare(0, head.size(), head) != 0)
    throw RowError{row.line, "snippet does not begin with the name and \"(\""};

  std::string parameters = label.substr(head.size());
  std::string expected = head;
  if (parameters == "  )") {
    expected += "  )";
  } else {
    if (parameters.size() < 3 || parameters.front() != ' ' || parameters.compare(parameters.size() - 2, 2, " )") != 0)
      throw RowError{row.line, "label's parameters are not \"( \" words \" )\" or \"(  )\""};
    parameters = parameters.substr(1, parameters.size() - 3);
    int number = 0;
    size_t start = 0;
    for (;;) {
      size_t comma = parameters.find(", ", start);
      std::string word = parameters.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      CheckWord(word, row.line);
      expected += number == 0 ? " " : ", ";
      expected += "${" + std::to_string(++number) + ":" + word + "}";
      if (comma == std::string::npos) break;
      start = comma + 2;
    }
    expected += " )";
  }
  if (snippet != expected) throw RowError{row.line, "snippet does not match the label; expected \"" + expected + "\""};
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// 4GL rows keep their own spacing and letter case; what must hold is that
// both texts open with the name and that the placeholders count 1, 2, 3 ...
void CheckFourGLFunction(const Row& row) {
  const std::string& name = row.cells[0];
  if (!StartsWithIgnoringCase(row.cells[2], name)) throw RowError{row.line, "label does not begin with the name"};
  const std::string& snippet = row.cells[3];
  if (!StartsWithIgnoringCase(snippet, name)) throw RowError{row.line, "snippet does not begin with the name"};
  int number = 0;
  for (size_t open = snippet.find("${"); open != std::string::npos; open = snippet.find("${", open + 2)) {
    size_t colon = snippet.find(':', open);
    size_t close = snippet.find('}', open);
    if (colon == std::string::npos || close == std::string::npos || close < colon)
      throw RowError{row.line, "placeholder without \":\" and \"}\""};
    if (snippet.substr(open + 2, colon - open - 2) != std::to_string(number + 1))
      throw RowError{row.line, "placeholder " + std::to_string(number + 1) + " expected"};
    ++number;
    CheckWord(snippet.substr(colon + 1, close - colon - 1), row.line);
  }
}

// A C++ string literal of the text: quotes, backslashes and every byte
// outside printable ASCII escaped in octal, so the compiler's source
// character set never matters.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char buffer[5];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string Generate(Kind kind, const std::string& symbol, const std::string& input, const std::vector<Row>& rows) {
  std::ostringstream out;
  const std::string file = input.substr(input.find_last_of('/') + 1);
  out << "// Generated by norel_catalog_gen from " << file << "; edit that file, not this one.\n";
  if (kind == Kind::Keywords) {
    out << "#include \"orvanels/code_complete_cache.h\"\n\n"
        << "const std::vector<std::string> " << symbol << " = {\n";
    for (const Row& row : rows) out << "    " << Literal(row.cells[0]) << ",\n";
    out << "};\n";
  } else {
    out << "#include \"orvanels/catalogs/catalog_rows.h\"\n\n"
        << "std::span<const CatalogRowText> " << symbol << "() {\n"
        << "  using namespace std::string_view_literals;\n"
        << "  static constexpr CatalogRowText rows[] = {\n";
    for (const Row& row : rows) {
      out << "      {";
      for (size_t i = 0; i < row.cells.size(); ++i) out << (i ? ", " : "") << Literal(row.cells[i]) << "sv";
      out << "},\n";
    }
    out << "  };\n  return rows;\n}\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: norel_catalog_gen keywords|norel-functions|4gl-functions <symbol> <input> <output>\n";
    return 2;
  }
  const std::string kindName = argv[1], symbol = argv[2], input = argv[3], output = argv[4];
  Kind kind;
  if (kindName == "keywords")
    kind = Kind::Keywords;
  else if (kindName == "norel-functions")
    kind = Kind::NorelFunctions;
  else if (kindName == "4gl-functions")
    kind = Kind::FourGLFunctions;
  else {
    std::cerr << "norel_catalog_gen: unknown kind " << kindName << "\n";
    return 2;
  }

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": error: cannot be read\n";
    return 1;
  }
  std::string generated;
  try {
    std::vector<Row> rows = ReadRows(in, kind == Kind::Keywords ? 1 : 4);
    if (rows.empty()) throw RowError{0, "no rows"};
    CheckUniqueNames(rows);
    for (const Row& row : rows) {
      if (kind == Kind::NorelFunctions) CheckNorelFunction(row);
      if (kind == Kind::FourGLFunctions) CheckFourGLFunction(row);
    }
    generated = Generate(kind, symbol, input, rows);
  } catch (const RowError& error) {
    std::cerr << input << ":" << error.line << ": error: " << error.reason << "\n";
    return 1;
  }

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << generated;
  out.close();
  if (!out) {
    std::cerr << output << ": error: cannot be written\n";
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
