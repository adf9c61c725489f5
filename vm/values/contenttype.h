// Declared 4GL types of a content: the content type and its type descriptor.
#pragma once

class tInstrVar;
class tInstrVarStream;
class tLocalEnv;

// Placeholder: the 4GL runtime kernel's declared types, descriptors, factory and null values replace this file.

// Declared content types the value core acts on (others pass through).
enum eContType : unsigned char {
  ctNone = 0,
  ctDecimal = 5,
  ctLogical = 6,
  ctDate = 7,
  ctDateTime = 8,
  ctInterval = 13,
};

// A type descriptor: declared length, precision and qualifiers.
class rContentTypeAbs {
 public:
  virtual ~rContentTypeAbs() = default;
  virtual int getLen() { return length; }
  virtual int getPrec() { return precision; }
  virtual rContentTypeAbs* clone() = 0;
  virtual void setInit(unsigned char on) { init = on; }
  // 0 simple, 1 date-time, 2 interval.
  virtual int typeID() = 0;
  // The descriptor's body in a compiled-object stream (its holder writes
  // the content type in front of it). Simple: i32 length, i32 precision,
  // flag nullable.
  virtual void save(tInstrVarStream* stream);
  virtual void load(tInstrVarStream* stream);

  int length = 0;
  int precision = 0;
  unsigned char init = 0;
  unsigned char nullable = 1;
};

class rContentTypeSimple : public rContentTypeAbs {
 public:
  rContentTypeSimple(int length_, int precision_) {
    length = length_;
    precision = precision_;
  }
  rContentTypeAbs* clone() override;
  int typeID() override { return 0; }
};

// Qualifiers: 0 none, 1 YEAR, 2 MONTH, 3 DAY, 4 HOUR, 5 MINUTE, 6 SECOND,
// 7 FRACTION. Body: i32 from-qualifier, i32 from-precision, i32 0, i32
// to-qualifier, i32 to-precision, i32 0, flag valid, flag nullable.
class rContentTypeDateTime : public rContentTypeAbs {
 public:
  rContentTypeAbs* clone() override;
  int typeID() override { return 1; }
  void setIsValid(unsigned char on) { valid = on; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Precision -1 takes the qualifier's default digits; a qualifier with
  // precision 0 is refused ("Invalid From Limit", "Invalid To Limit").
  void setFromLimits(int qualifier, int precision);
  void setToLimits(int qualifier, int precision);

  unsigned char valid = 0;
  int fromQualifier = 0;
  int fromPrecision = 0;
  int toQualifier = 0;
  int toPrecision = 0;

 protected:
  // Copies the qualifiers and flags into a new descriptor.
  void copyLimits(rContentTypeDateTime& copy) const;
};

// Body: the date-time body, then the seven parts (i32 each).
class rContentTypeInterval : public rContentTypeDateTime {
 public:
  rContentTypeAbs* clone() override;
  int typeID() override { return 2; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  // year, month, day, hour, minute, second, fraction
  int parts[7] = {0, 0, 0, 0, 0, 0, 0};
  unsigned char negative = 0;
};

class rContentTypeFactory {
 public:
  // None for type 0; date-time for 7 and 8; interval for 13; otherwise a
  // simple descriptor (length 5 for 2 and 6, 10 for 3, 16 for 4, 8 for 15,
  // else 0; precision 0).
  static rContentTypeAbs* CreateContentFor(unsigned char type);
};

// Sets a value to the 4GL null of its type: texts become empty, anything
// else nil; the descriptor's initialised mark is cleared.
void SetNilValue(tLocalEnv* frame, tInstrVar* value);
