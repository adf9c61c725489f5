// The language class "tFtpClient": a program's FTP client. Properties by
// number: 0 nTransferType, 1 nTransferMode, 2 nConnectTimeout,
// 3 nTransferStruct, 4 bFireWallMode, 5 nDataPort, 6 nControlPort,
// 7 nDirInfo (reading fetches the listing), 8 nDirInfoCount,
// 10 cErrorString, 11 bUsesIPConnection; 9 is not declared. Methods by
// number as eMethod lists them. Every operation passes the client's result
// code through as a number; the class raises no error of its own.
//
// Local file names are taken below the environment's ROOTPATH (an empty one
// is the working folder); a name that climbs out of it is refused with 32,
// as an empty name is for ReceiveFile.
#pragma once

#include <memory>

#include "vm/objects/classinst.h"
#include "vm/objects/ftpint.h"
#include "vm/values/vmdiag.h"

class tFtpClientClass : public tClassInstance, public tFtpTransferStatus {
 public:
  VM_CLASS_ALLOC("ftpint")
  enum eMethod {
    mNew = 0, mGetLastResponse, mFTPConnect, mClose, mReceiveFile, mResumeReceiveFile, mSendFile, mRenameFile,
    mDeleteFile, mGetCurDir, mChDir, mCdUp, mMkDir, mRmDir, mNoOp, mGetDirEntry, mGetHelp, mQuote, mGetMLCount,
    mGetMLLine, mDirectory, mSetType, mGetType
  };
  // The answer of a refused local name.
  static constexpr int kRefusedLocalName = 32;

  // A client with its defaults from glbFtpClientFactory (a stand-in that
  // answers every operation with -1 when the engine has none).
  tFtpClientClass(tClassInterface* cls, tLocalEnv* frame);
  // The client goes with the object, and its connection with it.
  ~tFtpClientClass() override;

  // A program's download goes on whatever abort was requested; uploads
  // keep the client's own answer.
  int ReceiveFileStatus(int) override { return 1; }
  int SendFileStatus(int block) override { return client->SendFileStatus(block); }

  tFtpClientAbs& Client() { return *client; }

 private:
  std::unique_ptr<tFtpClientAbs> client;
};

// The class declaration.
class tFtpClientClassInt : public tClassInterface {
 public:
  tFtpClientClassInt();
  // Numbers are truncated to integers; read-only and unknown numbers are
  // ignored.
  void SetProperty(tClassInstance* object, int index, tInstrVar* value) override;
  // An unknown number leaves `out` as it is.
  void GetProperty(tClassInstance* object, int index, tInstrVar* out) override;
  // The letter of "NNNNLNNNNNCL" at the number; 9 and unknown numbers leave
  // `type` as it is.
  void GetValueType(tClassInstance* object, int index, char& type) override;
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args, tInstrVar* result) override;
};

// ROOTPATH of the environment's section joined to a program's local name
// with one "/" (a leading "/" of the name is dropped; an empty ROOTPATH
// leaves the name relative to the working folder). False when the name
// climbs out of the root with "..".
bool FtpLocalPath(tPublicEnv* app, const char* name, tString& path);
