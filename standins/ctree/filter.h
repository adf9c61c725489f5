// Filter and index-condition texts: C-style conditional expressions over the
// fields of the field list, as the program's translation writes them for the
// engine ("strncmp(NAME,\"AB\",2)==0 && (QTY)>=(5)", "!(...)", "||",
// "strlen", "atof", text and number literals, "CHR(n)"). A text is compiled
// once against the field list and then tested on records.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "standins/ctree/desc.h"

namespace ctsi {

struct FilterNode;

class Filter {
 public:
  // nullptr when the text is not understood: bad syntax, an unknown field, a
  // type mismatch, nesting deeper than kMaxFilterDepth, or a callback text
  // (beginning with "@"), which this engine cannot evaluate.
  static std::unique_ptr<Filter> Compile(std::string_view text, const Doda& doda);
  ~Filter();

  bool Passes(std::string_view record) const;
  const std::string& text() const { return text_; }

 private:
  Filter() = default;
  std::string text_;
  std::unique_ptr<FilterNode> root_;
};

constexpr int kMaxFilterDepth = 256;

}  // namespace ctsi
