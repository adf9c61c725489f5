// Declared 4GL types of a content: the content type and its type descriptor.
#pragma once

class tInstrVar;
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

  int length = 0;
  int precision = 0;
  unsigned char init = 0;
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

class rContentTypeDateTime : public rContentTypeAbs {
 public:
  rContentTypeAbs* clone() override;
  int typeID() override { return 1; }
  void setIsValid(unsigned char on) { valid = on; }

  unsigned char valid = 0;
};

class rContentTypeInterval : public rContentTypeAbs {
 public:
  rContentTypeAbs* clone() override;
  int typeID() override { return 2; }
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
