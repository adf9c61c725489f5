// The text file that nodes print themselves into as Norel source or C++.
#pragma once

#include "vm/values/instrvar.h"

class tInterFunction;

class tSrcFile : public tSrcFileBase {
 public:
  tSrcFile() = default;
  ~tSrcFile() override;
  tSrcFile(const tSrcFile&) = delete;
  tSrcFile& operator=(const tSrcFile&) = delete;

  // The member declarations of the generated C++ class, made on first use.
  tSrcFile& Header();
  // The scope lines that declarations emit while a function's body prints,
  // made on first use; moved into the function's text afterwards.
  tSrcFile& Declarations();
  bool HasHeader() const { return header != nullptr; }

  // Moves every line of `source`, in order, to positions index, index + 1,
  // ... (from 0; the lines there move down); `source` keeps no lines. An
  // index that is not a line present is an engine assertion.
  void appendLines(int index, tSrcFile& source);

  // The name of the C++ class the printed functions belong to.
  tString name;
  // The C++ expression the last printed expression node left for its parent.
  tString expr;
  // The function whose body is printing (not owned).
  tInterFunction* function = nullptr;
  // Set while argument lists push their values on the stack calculator.
  unsigned char rpnCalc = 0;

 private:
  tSrcFile* header = nullptr;        // owned
  tSrcFile* declarations = nullptr;  // owned
};
