// Operand nodes of every value type and a runner that reports what an
// operator node produced (its value, or the error it raised) as one text,
// so that whole operator tables read as tables.
#pragma once

#include <gtest/gtest.h>
#include "error_answer.h"

#include <cstdio>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/decimal.h"
#include "test_hooks.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"

namespace opfix {

// A constant of the letter's type: the side picks one of two values so that
// left and right differ (C "ab " / "cd", N 7 / 2, D day 100 / day 30, L true,
// F 1.5, and empty A and J values; U is NIL).
inline tInstrVar* Operand(char letter, bool leftSide = true) {
  auto* c = new tConst();
  switch (letter) {
    case 'C':
      *c = tString(leftSide ? "ab " : "cd");
      break;
    case 'N':
      *c = leftSide ? 7.0 : 2.0;
      break;
    case 'D':
      *c = static_cast<long double>(leftSide ? 100 : 30);
      break;
    case 'L':
      *c = static_cast<unsigned char>(1);
      break;
    case 'F':
      c->ValueType('F');
      delete c->Data()->dec;  // the typed value's own decimal, replaced by one of known size
      c->Data()->dec = new tDecimal(16, 2);
      c->Data()->dec->fromDouble(1.5);
      break;
    case 'A':
    case 'J':
      c->ValueType(letter);
      break;
    default:
      break;
  }
  return c;
}

inline tInstrVar* Num(double x) {
  auto* c = new tConst();
  *c = x;
  return c;
}

inline tInstrVar* Text(const char* text, int n = -1) {
  auto* c = new tConst();
  *c = n < 0 ? tString(text) : tString(text, 0, static_cast<unsigned long>(n));
  return c;
}

inline tInstrVar* Logical(bool on) {
  auto* c = new tConst();
  *c = static_cast<unsigned char>(on ? 1 : 0);
  return c;
}

inline tInstrVar* Nil() { return new tConst(); }

// "U", "N:<number>", "D:<day>", "L:T" / "L:F", "C:<text>" or the letter;
// numbers with `digits` significant digits.
inline std::string Describe(tInstrVar& v, int digits = 15) {
  char buf[64];
  switch (v.currentLetter()) {
    case 'N':
      std::snprintf(buf, sizeof buf, "N:%.*g", digits, v.get_vekdouble());
      return buf;
    case 'D':
      std::snprintf(buf, sizeof buf, "D:%.*g", digits, v.get_vekdouble());
      return buf;
    case 'L':
      return static_cast<unsigned char>(v) ? "L:T" : "L:F";
    case 'C': {
      tString t = v.get_tString();
      return "C:" + std::string(t.Str(), static_cast<size_t>(t.Len()));
    }
    default:
      return std::string(1, v.currentLetter());
  }
}

// An application whose errors answer a marker value (999) instead of ending
// the run, as an error block that recovers does.
class OperatorTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    AnswerErrors(app);
    app.ResultValue() = 999.0;
  }
  tLocalEnv* frame() { return &app.baseFrame; }

  // Runs the node; "E:<message>:<code>" when it raised, else its value. A
  // raising node must keep the error handling's value.
  std::string Outcome(tInstrVar& node) {
    const int before = app.errorCount;
    // An argument check ends the call with an assertion once the error
    // handling has answered.
    bool asserted = false;
    try {
      node.run(frame(), nullptr);
    } catch (tAssertException* e) {
      delete e;
      asserted = true;
    }
    if (app.errorCount == before) {
      EXPECT_FALSE(asserted);
      return Describe(node);
    }
    if (!asserted) {
      EXPECT_EQ(Describe(node), "N:999") << "the node keeps what the error handling answered";
    }
    EXPECT_EQ(app.lastError.severity, 2);
    char code[32];
    std::snprintf(code, sizeof code, ":%g", app.lastError.genCode);
    return std::string("E:") + app.lastError.description.Str() + code;
  }

  tPublicEnv app;
};

}  // namespace opfix
