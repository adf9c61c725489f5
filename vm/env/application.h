// An application: an environment that runs a main function from start to
// finish.
#pragma once

#include <memory>
#include <vector>

#include "vm/env/publicenv.h"

class tProgram;
class tStatList;

class tApplication : public tPublicEnv {
 public:
  // Opens the server INI file into the environment's INI part.
  tApplication(unsigned short firstId, eRunningLanguage language);
  // Runs Done when it has not run.
  ~tApplication() override;
  tApplication(const tApplication&) = delete;
  tApplication& operator=(const tApplication&) = delete;

  // Prepares the application: paths, settings, the client update, the
  // repositories and the root program around the main function. 1 on
  // success; 0 on a failed start, with the reason in StartError(). The
  // fourth and fifth arguments are not used.
  unsigned char Init(const char* environment, const char* mainName, tStatList* arguments, unsigned char,
                     unsigned char, unsigned char checkUpdate);
  // The root program around a Norel main function looked up with the given
  // significant name length (-1: the whole name); 1 or 0.
  int InitNorel(tStatList* arguments, int length);
  // The root program around a 4GL main function; 1 or 0.
  int Init4GL(tStatList* arguments);
  // Runs the root program; 0 without one.
  virtual int run(tLocalEnv* frame, tDebugger* debugger);
  virtual int getAppType() { return appType; }

  // Keeps a copy of the name and takes the argument list (a previous list is
  // deleted); answers 1.
  int setFinishAppHandler(const char* name, tStatList* arguments);
  bool hasFinishAppHandler() const { return finishName.Len() > 0; }
  // Runs the finish handler in a BEGIN SEQUENCE of the outermost frame: 0
  // without a handler or when it failed (logged), 1 when it ran or quit.
  int runFinishAppHandler();

  // The root program, made empty (named "Application") when there is none.
  tProgram* getProgram();
  // Ends the application once, the environment last; true also when it had
  // already ended.
  bool Done() override;

  const char* MainName() const { return mainName.Str(); }
  const tString& StartError() const { return startError; }
  const tString& RootPath() const { return rootPath; }
  const tString& StartPath() const { return startPath; }

  // Further accepted entry-point names (case ignored, whole names only).
  static std::vector<const char*> acceptedMainNames;

 protected:
  // The environment's own end (tPublicEnv::Done).
  virtual int EnvironmentDone();

 private:
  // Reads a program list object ("pelminit.map", "pelmexit.map") and loads
  // each program named; the INIT (or EXIT) call of each becomes a call by
  // name in the root program.
  void AppendMapCalls(const char* object, bool exitCalls);
  // The user main function may run here (see InitNorel).
  bool AcceptedMain(tFunction* function);
  void FailedCall(const char* name);

  tProgram* rootProgram = nullptr;  // owned
  int appType = 0;                  // 0 not started, 1 Norel main, 2 4GL main
  unsigned char appMustDone = 1;
  tString mainName;
  tString startError;
  tString finishName;
  tStatList* finishArgs = nullptr;  // owned
  // Placeholder: the environment's file system takes these paths once it exists.
  tString rootPath, startPath;
};
