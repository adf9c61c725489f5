// The compilers of 4GL programs, help-message files and screen forms, each
// bound to an environment and to the program it compiles into.
//
// Placeholder: the 4GL compilers replace these classes; here every text compiles and nothing is built.
#pragma once

#include "lib_base/stringz.h"

class tProgramAbs;
class tPublicEnv;

// Loads one include file of a 4GL program from the searched folders
// (';'-separated); false, with the missing file logged, when it is nowhere.
using t4GLIncludeLoader = bool (*)(const char* name, const char* folders, tString& text);
bool load4GLInclude(const char* name, const char* folders, tString& text);

class RudexCompilerBase {
 public:
  RudexCompilerBase(tProgramAbs* program_, tPublicEnv* env_) : program(program_), env(env_) {}
  virtual ~RudexCompilerBase() = default;
  RudexCompilerBase(const RudexCompilerBase&) = delete;
  RudexCompilerBase& operator=(const RudexCompilerBase&) = delete;

  // Resets the compiler for a new program and binds it to that program.
  void Init(tProgramAbs* program_) { program = program_; }
  // Compiles `text` into the bound program; false with `error` filled when
  // it does not compile.
  virtual bool compileStr(const char* name, const char* text, tString& error, unsigned char flag);

  tProgramAbs* program;
  tPublicEnv* env;
};

class RudexCompiler : public RudexCompilerBase {
 public:
  RudexCompiler(tProgramAbs* program_, tPublicEnv* env_, unsigned char) : RudexCompilerBase(program_, env_) {}
  // The folders include files are looked for in, and the loader; without a
  // loader include files are not loaded.
  tString includeFolders;
  t4GLIncludeLoader includeLoader = nullptr;
};

class RudexMsgCompiler : public RudexCompilerBase {
 public:
  using RudexCompilerBase::RudexCompilerBase;
};

class RudexFormCompiler : public RudexCompilerBase {
 public:
  using RudexCompilerBase::RudexCompilerBase;
};
