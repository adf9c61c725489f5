// Fields with values: the field interface every table field implements
// (aFld: the definition queries, conversions, assignments and comparisons,
// with the null test, the assignment from another field and the
// comparisons its subclasses share) and the driver field over a definition
// (aImplFld).
#pragma once

#include "db/dict/dvar.h"
#include "lib_base/stringz.h"
#include "vm/values/afld.h"

class tBinaryBuffer;

namespace Halvor::DB {

class aImplFile;

class aFld : public ::aFld, public dVarBase {
 public:
  // Answered alike through the value layer's surface and the definition
  // interface.
  tString Name() override = 0;
  ABSTRACT_TYPE AType() override = 0;
  CPP_TYPE CType() override = 0;
  int OffSet(int n) override = 0;
  int Size() override = 0;
  int Decimals() override = 0;

  virtual bool isFixed() { return fixed != 0; }
  // A date whose text is "1900/00/00" or "0000/00/00", a non-numeric field
  // of blanks, a number that is 0.
  virtual bool isNull();
  // No field of this system is one.
  virtual bool isDFIELD() { return false; }
  virtual tString Format(const char* picture) = 0;
  virtual int Width() = 0;
  // The lowest, highest and empty values; true when the value changed.
  virtual bool toMin() = 0;
  virtual bool toMax() = 0;
  bool toNull() override = 0;
  tString& toStr() override = 0;
  double toDbl() override = 0;
  int toLong() override = 0;
  virtual unsigned toULong() = 0;
  virtual long toRecno() = 0;
  // Null when the field holds no binary buffer.
  virtual tBinaryBuffer* toBinary() = 0;

  // From another field by this field's kind; null changes nothing.
  virtual aFld& operator=(aFld* other);
  virtual aFld& operator=(const char* text) = 0;
  aFld& operator=(tString& text) override = 0;
  aFld& operator=(double number) override = 0;
  aFld& operator=(int number) override = 0;
  virtual aFld& operator=(unsigned number) = 0;
  virtual aFld& operator=(long number) = 0;
  virtual aFld& operator=(tBinaryBuffer* buffer) = 0;

  // Negative, 0 or positive as the value is below, equal to or above the
  // argument.
  virtual int Cmp(aFld* other);
  virtual int Cmp(const char* text);
  virtual int Cmp(tString& text);
  virtual int Cmp(double number);
  virtual int Cmp(int number);
  virtual int Cmp(unsigned number);
  virtual int Cmp(long number);
  virtual int Cmp(tBinaryBuffer* buffer);

  unsigned char fixed = 0;

 protected:
  // Whole numbers that storage keeps as integers compare and assign as
  // integers; every other number as a double.
  bool IntegerStored();
};

// A driver's field: the definition queries answer from its definition
// (Decimals, Mask and Prompt from the work-area field when one is set).
class aImplFld : public aFld {
 public:
  aImplFld(aImplFile* table_, dVar* definition_) : table(table_), definition(definition_) {}

  dFile* FileDef() override { return definition->FileDef(); }
  dCatalog* Catalog() override { return definition->Catalog(); }
  tString Name() override { return definition->Name(); }
  tString Mask() override { return workField ? workField->Mask() : definition->Mask(); }
  tString Prompt() override { return workField ? workField->Prompt() : definition->Prompt(); }
  CPP_TYPE CType() override { return definition->CType(); }
  ABSTRACT_TYPE AType() override { return definition->AType(); }
  int Size() override { return definition->Size(); }
  int Decimals() override { return workField ? workField->Decimals() : definition->Decimals(); }
  int Flags() override { return definition->Flags(); }
  int OffSet(int n) override { return definition->OffSet(n); }
  int FNumber() override { return definition->FNumber(); }
  double MaxValue() override { return definition->MaxValue(); }
  bool isAlpha() override { return definition->isAlpha(); }
  bool isMemo() override { return definition->isMemo(); }
  bool isNumber() override { return definition->isNumber(); }
  bool isDate() override { return definition->isDate(); }
  bool isLogical() override { return definition->isLogical(); }
  bool isInt() override { return definition->isInt(); }
  bool isSigned() override { return definition->isSigned(); }
  bool isImage() override { return definition->isImage(); }
  tArray<dComplement>& ComplLst() override { return definition->ComplLst(); }
  bool hasComplement() override { return definition->hasComplement(); }
  dVar* Parent(dLinkDef& link, dForeignKey* key) override { return definition->Parent(link, key); }
  int PrimaryKeyPos() override { return definition->PrimaryKeyPos(); }

  // Dates as day, month and two-digit year digits, numbers with the sign
  // put before the first digit; the picture is the field's mask when null.
  tString Format(const char* picture) override;
  // A number's mask length (its Size without a mask); Size otherwise.
  int Width() override;
  // The bytes the value takes in the driver's record, by CType.
  virtual int ImplSize();
  virtual void Invalidate() {}

  aImplFile* table;
  dVar* definition;  // never null, not owned
  aFld* workField = nullptr;  // the work-area field over this one, when set
};

}  // namespace Halvor::DB
