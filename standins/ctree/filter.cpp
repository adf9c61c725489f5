#include "standins/ctree/filter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

#include "standins/ctree/bytes.h"

namespace ctsi {

enum class Ty : uint8_t { Num, Str };

enum class Op : uint8_t {
  Num, Str, Field,                        // leaves
  Not, Neg,                               // unary
  Add, Sub, Mul, Div, Concat, And, Or,    // binary
  Eq, Ne, Lt, Le, Gt, Ge,                 // comparisons of two numbers or two texts
  Strncmp, Strlen, Atof, Chr,             // calls
};

struct FilterNode {
  Op op = Op::Num;
  Ty ty = Ty::Num;
  int depth = 1;
  double num = 0;
  std::string str;
  Field field;
  std::unique_ptr<FilterNode> a, b, c;
};

namespace {

using NodeP = std::unique_ptr<FilterNode>;

// ---- Reading -------------------------------------------------------------

enum class Tok { End, Ident, Number, String, Punct, Bad };

class Parser {
 public:
  Parser(std::string_view text, const Doda& doda) : s_(text), doda_(doda) { Next(); }

  NodeP ParseAll() {
    NodeP n = ParseOr();
    if (!n || tok_ != Tok::End || n->ty != Ty::Num) return nullptr;
    return n;
  }

 private:
  // -- tokens
  void Next() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    text_ = {};
    if (p_ >= s_.size()) {
      tok_ = Tok::End;
      return;
    }
    const size_t start = p_;
    const char c = s_[p_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
      tok_ = Tok::Ident;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1])))) {
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
      if (p_ < s_.size() && s_[p_] == '.') {
        ++p_;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
      }
      if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
        size_t q = p_ + 1;
        if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
        if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
          p_ = q;
          while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        }
      }
      tok_ = Tok::Number;
    } else if (c == '"' || c == '\'') {
      // Literals carry no escapes: a text holding a double quote is written
      // between single quotes instead.
      size_t end = s_.find(c, p_ + 1);
      if (end == std::string_view::npos) {
        tok_ = Tok::Bad;
        p_ = s_.size();
        return;
      }
      text_ = s_.substr(p_ + 1, end - p_ - 1);
      p_ = end + 1;
      tok_ = Tok::String;
      return;
    } else {
      static const char* const kTwo[] = {"&&", "||", "==", "!=", "<=", ">="};
      tok_ = Tok::Punct;
      for (const char* t : kTwo) {
        if (s_.substr(p_, 2) == t) {
          p_ += 2;
          text_ = s_.substr(start, 2);
          return;
        }
      }
      if (c != '\0' && std::strchr("()+-*/!<>,", c)) {
        ++p_;
      } else {
        tok_ = Tok::Bad;
        p_ = s_.size();
        return;
      }
    }
    text_ = s_.substr(start, p_ - start);
  }
  bool Is(std::string_view punct) const { return tok_ == Tok::Punct && text_ == punct; }
  bool Eat(std::string_view punct) {
    if (!Is(punct)) return false;
    Next();
    return true;
  }

  // -- nodes
  static NodeP Make(Op op, Ty ty, NodeP a = nullptr, NodeP b = nullptr, NodeP c = nullptr) {
    auto n = std::make_unique<FilterNode>();
    n->op = op;
    n->ty = ty;
    int d = 0;
    for (const NodeP* k : {&a, &b, &c})
      if (*k) d = std::max(d, (*k)->depth);
    n->depth = d + 1;
    n->a = std::move(a);
    n->b = std::move(b);
    n->c = std::move(c);
    if (n->depth > kMaxFilterDepth) return nullptr;
    return n;
  }

  // or := and ("||" and)*
  NodeP ParseOr() {
    NodeP l = ParseAnd();
    while (l && Is("||")) {
      Next();
      NodeP r = ParseAnd();
      if (!r || l->ty != Ty::Num || r->ty != Ty::Num) return nullptr;
      l = Make(Op::Or, Ty::Num, std::move(l), std::move(r));
    }
    return l;
  }
  // and := equality ("&&" equality)*
  NodeP ParseAnd() {
    NodeP l = ParseCompare(true);
    while (l && Is("&&")) {
      Next();
      NodeP r = ParseCompare(true);
      if (!r || l->ty != Ty::Num || r->ty != Ty::Num) return nullptr;
      l = Make(Op::And, Ty::Num, std::move(l), std::move(r));
    }
    return l;
  }
  // equality := relation (("=="|"!=") relation)*; relation := sum (("<"|"<="|">"|">=") sum)*
  NodeP ParseCompare(bool equality) {
    NodeP l = equality ? ParseCompare(false) : ParseSum();
    for (;;) {
      if (!l) return nullptr;
      Op op;
      if (equality && Is("=="))
        op = Op::Eq;
      else if (equality && Is("!="))
        op = Op::Ne;
      else if (!equality && Is("<"))
        op = Op::Lt;
      else if (!equality && Is("<="))
        op = Op::Le;
      else if (!equality && Is(">"))
        op = Op::Gt;
      else if (!equality && Is(">="))
        op = Op::Ge;
      else
        return l;
      Next();
      NodeP r = equality ? ParseCompare(false) : ParseSum();
      if (!r || r->ty != l->ty) return nullptr;
      l = Make(op, Ty::Num, std::move(l), std::move(r));
    }
  }
  // sum := product (("+"|"-") product)*; "+" of two texts joins them
  NodeP ParseSum() {
    NodeP l = ParseProduct();
    for (;;) {
      if (!l) return nullptr;
      const bool plus = Is("+");
      if (!plus && !Is("-")) return l;
      Next();
      NodeP r = ParseProduct();
      if (!r || r->ty != l->ty || (!plus && l->ty != Ty::Num)) return nullptr;
      const Ty ty = l->ty;
      l = Make(ty == Ty::Str ? Op::Concat : plus ? Op::Add : Op::Sub, ty, std::move(l), std::move(r));
    }
  }
  // product := unary (("*"|"/") unary)*
  NodeP ParseProduct() {
    NodeP l = ParseUnary();
    for (;;) {
      if (!l) return nullptr;
      const bool mul = Is("*");
      if (!mul && !Is("/")) return l;
      Next();
      NodeP r = ParseUnary();
      if (!r || l->ty != Ty::Num || r->ty != Ty::Num) return nullptr;
      l = Make(mul ? Op::Mul : Op::Div, Ty::Num, std::move(l), std::move(r));
    }
  }
  // unary := ("!"|"-"|"+") unary | primary
  NodeP ParseUnary() {
    if (++nesting_ > kMaxFilterDepth) return nullptr;
    NodeP n;
    if (Is("!") || Is("-") || Is("+")) {
      const char op = text_[0];
      Next();
      NodeP x = ParseUnary();
      if (x && x->ty == Ty::Num) n = op == '+' ? std::move(x) : Make(op == '!' ? Op::Not : Op::Neg, Ty::Num, std::move(x));
    } else {
      n = ParsePrimary();
    }
    --nesting_;
    return n;
  }
  // primary := number | text | field | call | "(" or ")"
  NodeP ParsePrimary() {
    if (tok_ == Tok::Number) {
      NodeP n = Make(Op::Num, Ty::Num);
      n->num = std::strtod(std::string(text_).c_str(), nullptr);
      Next();
      return n;
    }
    if (tok_ == Tok::String) {
      NodeP n = Make(Op::Str, Ty::Str);
      n->str = std::string(text_);
      Next();
      return n;
    }
    if (Eat("(")) {
      NodeP n = ParseOr();
      if (!n || !Eat(")")) return nullptr;
      return n;
    }
    if (tok_ != Tok::Ident) return nullptr;
    std::string name(text_);
    Next();
    if (Is("(")) return ParseCall(name);
    const Field* f = FindField(name);
    if (!f) return nullptr;
    NodeP n = Make(Op::Field, IsText(*f) ? Ty::Str : Ty::Num);
    n->field = *f;
    return n;
  }
  // call := name "(" [or ("," or)*] ")"
  NodeP ParseCall(const std::string& name) {
    Next();  // "("
    std::vector<NodeP> args;
    if (!Is(")")) {
      for (;;) {
        NodeP a = ParseOr();
        if (!a) return nullptr;
        args.push_back(std::move(a));
        if (!Eat(",")) break;
      }
    }
    if (!Eat(")")) return nullptr;
    auto types = [&args](std::initializer_list<Ty> want) {
      if (args.size() != want.size()) return false;
      size_t i = 0;
      for (Ty t : want)
        if (args[i++]->ty != t) return false;
      return true;
    };
    auto is = [&name](const char* fn) { return strcasecmp(name.c_str(), fn) == 0; };
    auto take = [&args](size_t i) { return i < args.size() ? std::move(args[i]) : nullptr; };
    if (is("strncmp") && types({Ty::Str, Ty::Str, Ty::Num})) return Make(Op::Strncmp, Ty::Num, take(0), take(1), take(2));
    if (is("strlen") && types({Ty::Str})) return Make(Op::Strlen, Ty::Num, take(0));
    if (is("atof") && types({Ty::Str})) return Make(Op::Atof, Ty::Num, take(0));
    if (is("chr") && types({Ty::Num})) return Make(Op::Chr, Ty::Str, take(0));
    return nullptr;
  }

  static bool IsText(const Field& f) { return f.type == CTFLD_FSTRING || f.type == CTFLD_MEMO; }

  // A field by name, ignoring case; the translation cuts longer names to their
  // first ten characters, so a ten-character name also stands for the one
  // field that begins with it.
  const Field* FindField(const std::string& name) const {
    for (const Field& f : doda_)
      if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return &f;
    if (name.size() != 10) return nullptr;
    const Field* found = nullptr;
    for (const Field& f : doda_) {
      if (f.name.size() > 10 && strncasecmp(f.name.c_str(), name.c_str(), 10) == 0) {
        if (found) return nullptr;
        found = &f;
      }
    }
    return found;
  }

  std::string_view s_;
  const Doda& doda_;
  size_t p_ = 0;
  Tok tok_ = Tok::End;
  std::string_view text_;
  int nesting_ = 0;
};

// ---- Testing ---------------------------------------------------------------

// A value while testing: a number, or a text that lies in the record, in the
// compiled text, or in `own`.
struct Value {
  double num = 0;
  std::string_view str;
  std::string own;
};

double ReadNumber(const Field& f, std::string_view rec) {
  const int size = FieldSize(f.type, f.len);
  uint8_t b[8] = {};
  const size_t off = static_cast<size_t>(f.off);
  if (off < rec.size()) std::memcpy(b, rec.data() + off, std::min<size_t>(size, rec.size() - off));
  const uint64_t u = LoadUnsigned(b, size);
  switch (f.type) {
    case CTFLD_INT1: return static_cast<int8_t>(u);
    case CTFLD_INT2: return static_cast<int16_t>(u);
    case CTFLD_INT4: return static_cast<int32_t>(u);
    case CTFLD_FLOAT4: {
      float v;
      uint32_t w = static_cast<uint32_t>(u);
      std::memcpy(&v, &w, 4);
      return v;
    }
    case CTFLD_FLOAT8: {
      double v;
      std::memcpy(&v, &u, 8);
      return v;
    }
    case CTFLD_BOOL: return u != 0 ? 1 : 0;
    default: return static_cast<double>(u);  // unsigned integers
  }
}

// C string bounded by its view: up to the first zero byte.
size_t CLength(std::string_view s) {
  const void* z = std::memchr(s.data(), 0, s.size());
  return z ? static_cast<size_t>(static_cast<const char*>(z) - s.data()) : s.size();
}

int CompareTexts(std::string_view a, std::string_view b) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void Eval(const FilterNode& n, std::string_view rec, Value& out);

double EvalNum(const FilterNode& n, std::string_view rec) {
  Value v;
  Eval(n, rec, v);
  return v.num;
}

void Eval(const FilterNode& n, std::string_view rec, Value& out) {
  switch (n.op) {
    case Op::Num: out.num = n.num; return;
    case Op::Str: out.str = n.str; return;
    case Op::Field:
      if (n.ty == Ty::Num) {
        out.num = ReadNumber(n.field, rec);
      } else {
        const size_t off = static_cast<size_t>(n.field.off);
        const size_t len = n.field.type == CTFLD_MEMO ? 0 : n.field.len;
        out.str = off < rec.size() ? rec.substr(off, std::min(len, rec.size() - off)) : std::string_view();
      }
      return;
    case Op::Not: out.num = EvalNum(*n.a, rec) == 0 ? 1 : 0; return;
    case Op::Neg: out.num = -EvalNum(*n.a, rec); return;
    case Op::And: out.num = (EvalNum(*n.a, rec) != 0 && EvalNum(*n.b, rec) != 0) ? 1 : 0; return;
    case Op::Or: out.num = (EvalNum(*n.a, rec) != 0 || EvalNum(*n.b, rec) != 0) ? 1 : 0; return;
    case Op::Add: out.num = EvalNum(*n.a, rec) + EvalNum(*n.b, rec); return;
    case Op::Sub: out.num = EvalNum(*n.a, rec) - EvalNum(*n.b, rec); return;
    case Op::Mul: out.num = EvalNum(*n.a, rec) * EvalNum(*n.b, rec); return;
    case Op::Div: {
      // A division by zero gives 0 rather than a value no record can match.
      const double d = EvalNum(*n.b, rec);
      out.num = d == 0 ? 0 : EvalNum(*n.a, rec) / d;
      return;
    }
    case Op::Concat: {
      Value a, b;
      Eval(*n.a, rec, a);
      Eval(*n.b, rec, b);
      out.own.assign(a.str);
      out.own.append(b.str);
      out.str = out.own;
      return;
    }
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: {
      Value a, b;
      Eval(*n.a, rec, a);
      Eval(*n.b, rec, b);
      int c;
      if (n.a->ty == Ty::Num)
        c = a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
      else
        c = CompareTexts(a.str, b.str);
      bool r = n.op == Op::Eq ? c == 0 : n.op == Op::Ne ? c != 0 : n.op == Op::Lt ? c < 0
             : n.op == Op::Le ? c <= 0 : n.op == Op::Gt ? c > 0 : c >= 0;
      out.num = r ? 1 : 0;
      return;
    }
    case Op::Strncmp: {
      Value a, b;
      Eval(*n.a, rec, a);
      Eval(*n.b, rec, b);
      const double lim = EvalNum(*n.c, rec);
      const size_t count = !(lim > 0) ? 0 : lim >= 1e9 ? size_t(1e9) : static_cast<size_t>(lim);
      out.num = 0;
      for (size_t i = 0; i < count; ++i) {
        const uint8_t ca = i < a.str.size() ? static_cast<uint8_t>(a.str[i]) : 0;
        const uint8_t cb = i < b.str.size() ? static_cast<uint8_t>(b.str[i]) : 0;
        if (ca != cb) {
          out.num = ca < cb ? -1 : 1;
          break;
        }
        if (ca == 0) break;
      }
      return;
    }
    case Op::Strlen: {
      Value a;
      Eval(*n.a, rec, a);
      out.num = static_cast<double>(CLength(a.str));
      return;
    }
    case Op::Atof: {
      Value a;
      Eval(*n.a, rec, a);
      std::string text(a.str.substr(0, std::min<size_t>(CLength(a.str), 128)));
      out.num = std::strtod(text.c_str(), nullptr);
      return;
    }
    case Op::Chr: {
      // The code's low byte, as C would take it, for any number.
      const double v = EvalNum(*n.a, rec);
      double c = std::isfinite(v) ? std::fmod(std::trunc(v), 256.0) : 0;
      if (c < 0) c += 256;
      out.own.assign(1, static_cast<char>(static_cast<uint8_t>(c)));
      out.str = out.own;
      return;
    }
  }
}

}  // namespace

std::unique_ptr<Filter> Filter::Compile(std::string_view text, const Doda& doda) {
  if (!text.empty() && text.front() == '@') return nullptr;
  Parser parser(text, doda);
  NodeP root = parser.ParseAll();
  if (!root) return nullptr;
  std::unique_ptr<Filter> f(new Filter());
  f->text_ = std::string(text);
  f->root_ = std::move(root);
  return f;
}

Filter::~Filter() = default;

bool Filter::Passes(std::string_view record) const { return EvalNum(*root_, record) != 0; }

}  // namespace ctsi
