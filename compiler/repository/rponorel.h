// The language class "RPO": a running program's work on the auxiliary
// repository, a second repository file beside its environment's. The
// repository does not belong to the object but to the environment: every
// RPO object of an environment works on its auxiliary environment and the
// one program map in that environment's slot, so Close through one object
// ends it for all.
//
// Properties by number: 1 ErrStr, 2 ErrLine, 3 ErrCol, 4 Includes,
// 5 Defines, 6 MainHeader, 7 ErrWrn. Methods by number: 0 New(lStandalone),
// 1 Open, 2 Close, 3 StartBuild, 4 EndBuild, 5 Compile, 6 RemProg,
// 7 PreComp, 8 SaveApo, 9 Chksum, 10 GetRpoInfo, 11 GetApoInfo,
// 12 BasicOpCB, 13 SaveRes, 14 GenPatch, 15 Compile4GL, 16 SaveApo4GL,
// 17 GenFunctionCall. Results are logical unless said otherwise; the reason
// of a false one is in ErrStr.
#pragma once

#include <memory>

#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "vm/objects/classinst.h"
#include "vm/env/rpomanager.h"

class tProgram;
class tPublicEnv;

namespace Halvor::RPO {
class tAppMap;
}

class tRPONorel : public tClassInstance {
 public:
  VM_CLASS_ALLOC("rponorel")
  enum eMethod {
    mNew = 0, mOpen, mClose, mStartBuild, mEndBuild, mCompile, mRemProg, mPreComp, mSaveApo, mChksum,
    mGetRpoInfo, mGetApoInfo, mBasicOpCB, mSaveRes, mGenPatch, mCompile4GL, mSaveApo4GL, mGenFunctionCall
  };

  explicit tRPONorel(tPublicEnv* env);
  // Closes the auxiliary repository (unless the environment is going away).
  ~tRPONorel() override;

  // Empties the error properties and the include and define arrays.
  void Init();

  bool Open(tString& name);
  void Close();
  bool StartBuild(unsigned char full);
  bool EndBuild();
  bool RemProg(tString& name);
  bool GetRpoInfo(tInstrVar& out);
  bool GetApoInfo(const char* name, eBuildType& build, eBinaryType& binary, long double& date, int& auxValue,
                  int& checkValue, int& plainSize);
  bool GenFunctionCall(tInstrVar* out);
  // m * 10000 + (length mod 10000), m the position-weighted byte sum modulo
  // 390539: "abc" gives 2960003.
  static double GenCheckSum(tString& text);

  // Compiles `source` (a final newline appended) as the program `name`
  // (upper-cased). With `update` it is stored and mapped (a build must be
  // under way); without, `apo` receives the compiled object and the
  // source's old map entries go.
  bool Compile(tString& name, tString& source, double date, int checksum, unsigned char update, tString& apo);
  // The 4GL compilers are not part of this engine yet: after the checks of
  // the name and the text, every compile is refused.
  bool Compile4GL(tRPONorel* owner, tString& name, tString& source, double date, int checksum, unsigned char update,
                  tString& apo);
  // Stores a compiled object that Compile handed out.
  bool SaveApo(tString& name, double date, int checksum, tString& apo);
  bool SaveApo4GL(tString& name, double date, int checksum, tString& apo);
  // Stores `data` as the resource `name`.
  bool SaveRes(tString& name, double date, int checksum, tString& data);
  // Writes ROOTPATH + destDir + the environment's repository base name +
  // the kind's extension, a patch by comparison with the master repository
  // in ROOTPATH + masterDir (or of `programs` when given).
  bool GenPatch(tString& masterDir, tString& destDir, int type, tString& extra, tStringList& programs);

  // Compiles the preprocessed `text` of `source` into a new program of the
  // application, after emptying the application's program list. The
  // program on success; none on failure, with the line (1-based), column and
  // message of the error. (The language server's lint.)
  static std::unique_ptr<tProgram> Compile(tPublicEnv* app, const char* source, const char* text, int& line,
                                           int& column, tString& message);

  tString rpoName;
  tString errStr;
  tString errWrn;
  tString mainHeader;
  tInstrVar includes;
  tInstrVar defines;
  int errLine = 0;
  int errCol = 0;
  bool standalone = false;

 private:
  tPublicEnv* Aux();
  Halvor::RPO::tAppMap* AuxMap();
  // Sets errStr (translated) and answers false.
  bool Fail(const char* text);
  // No repository file or no build under way: false with the reason.
  bool StoreChecks();
  bool Building();
  // Takes the map's file object away (closed); the next use makes it again.
  void DropFile();
  // Frees the programs the auxiliary environment holds and empties its list.
  void EmptyPrograms();
  // Whether the environment's own repositories hold the source or a
  // function the auxiliary environment now defines; sets errStr when so.
  bool HeldByMainSource(const tString& name);
  bool HeldByMainFunction(tProgram* program);
  bool StoreAndMap(tProgram* program, const tString& name, double date, int checksum, int size, void* bytes,
                   bool warnings);
};

// The class declaration.
class tRPOInterface : public tClassInterface {
 public:
  tRPOInterface();
  void SetProperty(tClassInstance* object, int index, tInstrVar* value) override;
  void GetProperty(tClassInstance* object, int index, tInstrVar* out) override;
  void GetValueType(tClassInstance* object, int index, char& type) override;
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args, tInstrVar* result) override;
};

// Makes environments declare this class as "RPO".
void RegisterRpoClass();
