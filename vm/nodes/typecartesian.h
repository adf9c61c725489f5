// The type rules of Yelk sources as data: for each construct one table of
// type-letter pairs (left operand or declared type, right operand or value)
// answering the result letter, or 0 for a refused pair. A table checks the
// operands of a node, reports a refused pair through the parser and stamps
// the result letter on the node. Each table is made once per process, on
// first use, and only read afterwards.
#pragma once

class tInstrVar;
class tYaccClassAbs;

class tTypeCartesian {
 public:
  virtual ~tTypeCartesian() = default;

  // Sets the node's value type to the letter; 0 leaves the node alone.
  virtual void propagateType(tInstrVar* node, char letter);
  // "Incompatible types between F and S" at the line.
  virtual void error(tYaccClassAbs* parser, char first, char second, int line);

  // Both operands' letters (U without a parser) against the table; true
  // when accepted, the node then typed with the result.
  bool check(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right);
  void errorVariadic(tYaccClassAbs* parser, int line);

  // The result letter of the pair, 0 when refused (or a letter outside A to Z).
  char entry(char first, char second) const;

 protected:
  void set(char first, char second, char result);
  // One row of a table: `columns` names the second letters, `cells` holds
  // one result per column ('-' refused).
  void row(char first, const char* columns, const char* cells);
  // Every pair of `firsts` with `seconds` gives `result`.
  void pairs(const char* firsts, const char* seconds, char result);

  unsigned char cells_[26][26] = {};
};

class tTypeCartesian4Assign : public tTypeCartesian {
 public:
  static tTypeCartesian4Assign& instance();
  // The target's (or declared) letter against the value's, with the NIL
  // rule and the date-sum exception.
  bool check(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right);

 protected:
  tTypeCartesian4Assign();
};

class tTypeCartesian4Return : public tTypeCartesian4Assign {
 public:
  static tTypeCartesian4Return& instance();
  // "'return': cannot convert from VALUE to DECLARED".
  void error(tYaccClassAbs* parser, char declared, char value, int line) override;
};

class tTypeCartesian4PropertyInitialValue : public tTypeCartesian4Assign {
 public:
  static tTypeCartesian4PropertyInitialValue& instance();
};

class tTypeCartesian4AddArithmetic : public tTypeCartesian {
 public:
  static tTypeCartesian4AddArithmetic& instance();

 private:
  tTypeCartesian4AddArithmetic();
};

class tTypeCartesian4MulArithmetic_1 : public tTypeCartesian {
 public:
  static tTypeCartesian4MulArithmetic_1& instance();

 private:
  tTypeCartesian4MulArithmetic_1();
};

// The shift operators.
class tTypeCartesian4MulArithmetic_2 : public tTypeCartesian {
 public:
  static tTypeCartesian4MulArithmetic_2& instance();

 private:
  tTypeCartesian4MulArithmetic_2();
};

class tTypeCartesian4Logical : public tTypeCartesian {
 public:
  static tTypeCartesian4Logical& instance();

 private:
  tTypeCartesian4Logical();
};

// The one-operand tables: an operand letter is accepted when its diagonal
// entry is set; nothing is stamped.
class tTypeCartesian4Unary : public tTypeCartesian {
 public:
  using tTypeCartesian::error;
  // "Incompatible type X" at the line.
  void error(tYaccClassAbs* parser, char letter, int line);
  bool checkOperand(tYaccClassAbs* parser, tInstrVar* operand);

 protected:
  explicit tTypeCartesian4Unary(const char* accepted);
};

class tTypeCartesian4UnaryNot : public tTypeCartesian4Unary {
 public:
  static tTypeCartesian4UnaryNot& instance();

 private:
  tTypeCartesian4UnaryNot();
};

class tTypeCartesian4UnarySign : public tTypeCartesian4Unary {
 public:
  static tTypeCartesian4UnarySign& instance();

 private:
  tTypeCartesian4UnarySign();
};

class tTypeCartesian4Increment : public tTypeCartesian4Unary {
 public:
  static tTypeCartesian4Increment& instance();

 private:
  tTypeCartesian4Increment();
};

class tTypeCartesian4Condition : public tTypeCartesian4Unary {
 public:
  static tTypeCartesian4Condition& instance();

 private:
  tTypeCartesian4Condition();
};

// The two result branches of IIF (left the "true" one).
class tTypeCartesian4IF3 : public tTypeCartesian {
 public:
  static tTypeCartesian4IF3& instance();

 private:
  tTypeCartesian4IF3();
};

// A declared parameter letter against an argument's letter.
class tTypeCartesian4Arguments : public tTypeCartesian {
 public:
  static tTypeCartesian4Arguments& instance();

 private:
  tTypeCartesian4Arguments();
};

// The comparisons: the caller gives both letters.
class tTypeCartesianRelation : public tTypeCartesian {
 public:
  bool check(tYaccClassAbs* parser, tInstrVar* node, char left, char right);

 protected:
  // The ordering pairs every comparison table holds.
  void orderingPairs();
};

// < <= > >=
class tTypeCartesian4Relation_1 : public tTypeCartesianRelation {
 public:
  static tTypeCartesian4Relation_1& instance();

 private:
  tTypeCartesian4Relation_1();
};

// = == # (also != and <>)
class tTypeCartesian4Relation_2 : public tTypeCartesianRelation {
 public:
  static tTypeCartesian4Relation_2& instance();

 private:
  tTypeCartesian4Relation_2();
};

// $ (contained in)
class tTypeCartesian4Relation_3 : public tTypeCartesianRelation {
 public:
  static tTypeCartesian4Relation_3& instance();

 private:
  tTypeCartesian4Relation_3();
};
