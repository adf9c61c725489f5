// A session of the local engine over a fresh folder, and builders for the
// descriptions the engine takes (file and index descriptions, field lists,
// records).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/standins/ctree_lib.h"
#include "tests/support/temp_dir.h"

namespace ctreetest {

// An ifil with its indexes, owning every array and name it points to.
class Layout {
 public:
  Layout(std::string pfilnam, int32_t reclen, int32_t mode) : name_(std::move(pfilnam)) {
    f_.dfilno = -1;
    f_.dreclen = reclen;
    f_.dxtdsiz = 4096;
    f_.dfilmod = mode;
    f_.ixtdsiz = 4096;
    f_.ifilmod = mode & ~CTMODE_VLENGTH;
    f_.tfilno = -1;
  }
  // One index; `file` empty: in the file of the index before.
  Layout& Index(int16_t keylen, bool dup, std::vector<iseg> segs, std::string order, std::string file) {
    idx_.push_back({});
    iidx& x = idx_.back();
    x.ikeylen = keylen;
    x.ikeydup = dup ? 1 : 0;
    x.inulkey = 1;
    x.iempchr = 32;
    segs_.push_back(std::move(segs));
    names_.push_back(std::move(order));
    names_.push_back(std::move(file));
    return *this;
  }
  ifil* Get() {
    f_.pfilnam = name_.data();
    f_.dnumidx = static_cast<int16_t>(idx_.size());
    f_.ix = idx_.empty() ? nullptr : idx_.data();
    for (size_t i = 0; i < idx_.size(); ++i) {
      idx_[i].inumseg = static_cast<int16_t>(segs_[i].size());
      idx_[i].seg = segs_[i].data();
      idx_[i].ridxnam = names_[2 * i].data();
      idx_[i].aidxnam = names_[2 * i + 1].empty() ? nullptr : names_[2 * i + 1].data();
    }
    return &f_;
  }
  ifil& raw() { return f_; }

 private:
  std::string name_;
  ifil f_{};
  std::vector<iidx> idx_;
  std::vector<std::vector<iseg>> segs_;
  std::deque<std::string> names_;
};

// A field list: names with their types and lengths.
class Fields {
 public:
  Fields& Add(const char* name, uint16_t type, uint16_t len = 0, uint16_t dec = 0) {
    DATOBJ d{};
    d.fsymb = const_cast<char*>(name);
    d.ftype = type;
    d.flen = len;
    d.fdec = dec;
    list_.push_back(d);
    return *this;
  }
  const DATOBJ* data() const { return list_.data(); }
  int16_t count() const { return static_cast<int16_t>(list_.size()); }

 private:
  std::vector<DATOBJ> list_;
};

// Record bytes assembled field by field at given offsets.
class Rec {
 public:
  explicit Rec(size_t len, char fill = ' ') : b_(len, fill) {}
  template <typename T>
  Rec& Put(size_t off, T v) {
    std::memcpy(b_.data() + off, &v, sizeof v);
    return *this;
  }
  Rec& Text(size_t off, const std::string& s) {
    std::memcpy(b_.data() + off, s.data(), s.size());
    return *this;
  }
  Rec& Tail(const std::string& s) {
    b_ += s;
    return *this;
  }
  const char* data() const { return b_.data(); }
  int32_t size() const { return static_cast<int32_t>(b_.size()); }
  const std::string& str() const { return b_; }

 private:
  std::string b_;
};

template <typename T>
T Get(const std::string& rec, size_t off) {
  T v{};
  std::memcpy(&v, rec.data() + off, sizeof v);
  return v;
}

class CtreeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ct = &Std();
    ASSERT_NE(ct->handle, nullptr) << dlerror();
    ct->ctThrdAttach();
    ASSERT_EQ(0, ct->INTISAMX(6, 7, 64, 6, 0, "ADMIN", "secret", ""));
  }
  void TearDown() override {
    ct->CLISAM();
    ct->Reset();
  }
  std::string Path(const std::string& name) const { return dir / name; }

  // The table of the program's layout: "D_E_L_E_T_E_D" (1 character),
  // "R_E_C_N_O" (4-byte unsigned, numbered by the engine) and a 3-character
  // CODE, 11 bytes; the record-number index in an internal index file and a
  // CODE index with duplicates in a bag.
  Layout CodeLayout(const std::string& name) {
    dir.MakeDir("ctreeint");
    Layout l(Path(name), 11, CTMODE_PERMANENT);
    l.Index(4, false, {{4, 4, CTSEG_SERIAL}}, "I_RECNO", Path("ctreeint/" + name + "dtc20261216153045.int"))
        .Index(7, true, {{8, 3, CTSEG_BYTES}}, "CODE", Path(name + ".cdx"));
    return l;
  }
  static Fields CodeFields() {
    Fields f;
    f.Add("D_E_L_E_T_E_D", CTFLD_FSTRING, 1).Add("R_E_C_N_O", CTFLD_UINT4).Add("CODE", CTFLD_FSTRING, 3);
    return f;
  }
  // Creates the table (left open exclusively) and answers its data file number.
  int16_t CreateCodeTable(const std::string& name) {
    Layout l = CodeLayout(name);
    EXPECT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
    const int16_t datno = l.raw().tfilno;
    Fields f = CodeFields();
    EXPECT_EQ(0, ct->PUTDODA(datno, f.data(), f.count()));
    return datno;
  }
  static Rec CodeRec(const std::string& code) { return std::move(Rec(11).Put<uint32_t>(4, 0).Text(8, code)); }

  CtreeLib* ct = nullptr;
  testsupport::TempDir dir;
};

}  // namespace ctreetest
