// Field definitions: the field-definition interface that definitions,
// driver fields and work-area fields share (dVarBase), the definition class
// dVar and its kinds, the choice of numeric storage, generated edit masks,
// the largest value of a numeric field and the resolution of a field's
// parent through foreign keys.
//
// ABSTRACT_TYPE (the kind of value): 1 character; 2 and 9 numeric; 4, 5, 6
// and 7 dates (7 the c-tree storage form); 8 logical; 11 and 12 memo; 14
// image. CPP_TYPE (the storage of one value): 1 and 2 a character buffer of
// Size bytes; 3 signed and 4 unsigned 8-bit; 5 signed and 6 unsigned 16-bit;
// 7 signed and 8 unsigned 32-bit; 11 a 32-bit float; 12 a 64-bit double.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/values/afld.h"

class TMemoryStream;

namespace Halvor::DB {

class dCatalog;
class dComplement;
class dFile;
class dForeignKey;
class dLinkDef;
class dVar;
class tMenuItem;
class vCatValid;

// The definition queries of a field, answered alike by a definition and by
// the fields of driver and work-area tables.
class dVarBase {
 public:
  virtual ~dVarBase() = default;
  virtual dFile* FileDef() = 0;
  virtual dCatalog* Catalog() = 0;
  virtual tString Name() = 0;
  virtual tString Mask() = 0;
  virtual tString Prompt() = 0;
  virtual CPP_TYPE CType() = 0;
  virtual ABSTRACT_TYPE AType() = 0;
  virtual int Size() = 0;
  virtual int Decimals() = 0;
  virtual int Flags() = 0;
  virtual int OffSet(int n) = 0;
  virtual int FNumber() = 0;
  virtual double MaxValue() = 0;
  virtual bool isAlpha() = 0;
  virtual bool isMemo() = 0;
  virtual bool isNumber() = 0;
  virtual bool isDate() = 0;
  virtual bool isLogical() = 0;
  virtual bool isInt() = 0;
  virtual bool isSigned() = 0;
  virtual bool isImage() = 0;
  virtual tArray<dComplement>& ComplLst() = 0;
  virtual bool hasComplement() = 0;
  // The field of a parent table this field refers to; see dVar::Parent.
  virtual dVar* Parent(dLinkDef& link, dForeignKey* key) = 0;
  virtual int PrimaryKeyPos() = 0;
};

// The storage type of a numeric field of that size and decimals.
CPP_TYPE GetBestNumType(int size, int decimals, int isSigned);

// One field of a table definition. The lists of rules and menu items are
// owned; the complements are not.
class dVar : public dVarBase {
 public:
  // An empty definition (the stream reader fills it): empty texts, numbers
  // 0, maximum not computed, no table.
  dVar();
  // AType, CType, Size and Decimals 0. The name is trimmed and upper-cased.
  dVar(const char* name, const char* prompt, const char* mask, int flags, int offset, int number);
  // A copy of another table's field for `table`: texts (the mask as Mask()
  // answers it), numbers and the maximum; no lists.
  dVar(dVar* source, dFile* table);
  // A copy that keeps the table; the lists start empty (each list keeps
  // one owner).
  dVar(dVar& source);
  ~dVar() override;
  dVar& operator=(const dVar&) = delete;

  dFile* FileDef() override { return fileDef; }
  dCatalog* Catalog() override;
  tString Name() override { return name; }
  // The mask, or the one genMask makes when it is empty.
  tString Mask() override;
  tString Prompt() override { return prompt; }
  CPP_TYPE CType() override { return ctype; }
  ABSTRACT_TYPE AType() override { return atype; }
  int Size() override { return size; }
  int Decimals() override { return decimals; }
  int Flags() override { return flags; }
  // -1 reads the offset; any other value sets it.
  int OffSet(int n) override;
  int FNumber() override { return number; }
  // Size digits with Decimals of them after a point, computed once.
  double MaxValue() override;
  bool isAlpha() override;
  bool isMemo() override;
  bool isNumber() override;
  bool isDate() override;
  bool isLogical() override;
  bool isInt() override;
  bool isSigned() override;
  bool isImage() override;
  tArray<dComplement>& ComplLst() override { return complements; }
  bool hasComplement() override { return complements.Count() > 0; }
  // Walks the table's foreign keys (see the .cpp); the answer is in `link`,
  // the parent field found is returned (null when none).
  dVar* Parent(dLinkDef& link, dForeignKey* key) override;
  // The 0-based place of the field in its table's primary key; -1.
  int PrimaryKeyPos() override;
  int Flags(int n) { return flags = n; }
  // The field record of the stream form (dstream.cpp).
  virtual void save(TMemoryStream* stream);
  virtual void load(TMemoryStream* stream);

  // The edit mask of a kind, size and decimals (see the .cpp).
  static tString genMask(ABSTRACT_TYPE type, int size, int decimals);
  // Process-wide: constructors of fields, tables and indexes skip their
  // description texts while it is set.
  static bool _tmpIgnoreDescr;

  tString name;
  tString mask;
  tString prompt;
  // Bit 0 required, bit 3 a signed number, bit 4 rules not taken as met
  // when a record is read; others kept as given.
  int flags = 0;
  int offset = 0;
  int number = 0;
  ABSTRACT_TYPE atype{};
  CPP_TYPE ctype{};
  int size = 0;
  int decimals = 0;
  double maxValue = -1.0;  // -1: not computed yet
  tArray<dComplement> complements;
  dFile* fileDef = nullptr;
  tString extraText;  // kept empty here
  tAutoArray<vCatValid> rules;
  tAutoArray<tMenuItem> menuItems;
};

// The kinds differ only in what their constructors set.
class dAlpha : public dVar {
 public:
  dAlpha(const char* name, const char* prompt, int size, int flags, int offset, int number);
};
// A CPP_TYPE of 0 takes GetBestNumType(size, decimals, flags & 8).
class dNumber : public dVar {
 public:
  dNumber(const char* name, const char* prompt, int size, int decimals, int flags, CPP_TYPE ctype, int offset,
          int number);
};
class dMemo : public dVar {
 public:
  dMemo(const char* name, const char* prompt, int size, int flags, int offset, int number);
};
class dDate : public dVar {
 public:
  dDate(const char* name, const char* prompt, int flags, int offset, int number);
};
class dDateCtree : public dVar {
 public:
  dDateCtree(const char* name, const char* prompt, int flags, int offset, int number);
};
class dLogical : public dVar {
 public:
  dLogical(const char* name, const char* prompt, int flags, int offset, int number);
};
class dImage : public dVar {
 public:
  dImage(const char* name, const char* prompt, int flags, int offset, int number);
};

}  // namespace Halvor::DB
