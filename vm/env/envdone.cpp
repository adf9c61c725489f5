// The end of an application: Done gives back what the environment acquired
// in fixed guarded blocks, each logging its failure and going on.
#include <cstdio>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/logtime.h"
#include "lib_base/quitexception.h"
#include "lib_base/threadid.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/appbase.h"
#include "vm/objects/classinst.h"
#include "vm/env/connerror.h"
#include "vm/env/debugger.h"
#include "vm/server/initglbs.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/env/rpomanager.h"
#include "vm/nodes/statlist.h"

namespace {

enum class eFault { kAssert, kQuit, kConnection, kOther };

// The failure line of a guarded block: its number decides the format.
void ReportBlock(unsigned thread, const std::string& block, eFault fault, const char* detail, const tString& step) {
  tString stamp;
  GetCurrentDateTime(stamp);
  const char* date = stamp.Str();
  if (block == "4.A" || block == "9" || block == "11") {
    const std::string text = "] tPublicEnv::Done() Error on Block " + block + "!";
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", date, vekTr("[Thread ").Str(), thread, vekTr(text.c_str()).Str());
    return;
  }
  if (block == "5") {
    switch (fault) {
      case eFault::kAssert:
        vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s%s%s%s%s", date, vekTr("[Thread ").Str(), thread,
               vekTr("][OP ").Str(), step.Str(), vekTr("] tPublicEnv::Done() Assert [").Str(), detail,
               vekTr("] on Block 5!\n").Str());
        return;
      case eFault::kQuit:
        vekLog(vlFatal, "\n[FATAL][SERVER] [%s][%s %u][%s %s] %s\n", date, vekTr("Thread").Str(), thread,
               vekTr("OP").Str(), step.Str(), vekTr("tPublicEnv::Done() tQuitException on Block 5!").Str());
        return;
      case eFault::kConnection:
        vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s%s%s%s%s", date, vekTr("[Thread ").Str(), thread,
               vekTr("][OP ").Str(), step.Str(), vekTr("] tPublicEnv::Done() tConnnErrorException ").Str(), detail,
               vekTr(" on Block 5!\n").Str());
        return;
      case eFault::kOther:
        vekLog(vlFatal, "\n[FATAL][SERVER] [%s][%s %u] [%s %s] %s\n", date, vekTr("Thread").Str(), thread,
               vekTr("OP ").Str(), step.Str(), vekTr("tPublicEnv::Done() UNEXPECTED EXCEPTION on Block 5!").Str());
        return;
    }
  }
  const std::string where = "on Block " + block + "!";
  switch (fault) {
    case eFault::kAssert: {
      const char* format = block == "2"   ? "\n[FATAL][SERVER] [%s][%s %u] %s %s %s\n"
                           : block == "6" ? "\n[FATAL][SERVER] [%s][%s %u] [%s %s] %s\n"
                                          : "\n[FATAL][SERVER] [%s][%s %u] %s [%s] %s\n";
      vekLog(vlFatal, format, date, vekTr("Thread").Str(), thread, vekTr("tPublicEnv::Done() Assert").Str(), detail,
             vekTr(where.c_str()).Str());
      return;
    }
    case eFault::kQuit: {
      const std::string text = "] tPublicEnv::Done() tQuitException " + where;
      vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", date, vekTr("[Thread ").Str(), thread, vekTr(text.c_str()).Str());
      return;
    }
    case eFault::kConnection:
      vekLog(vlFatal, "\n[FATAL][SERVER] [%s][%s %u] %s %s %s\n", date, vekTr("Thread").Str(), thread,
             vekTr("tPublicEnv::Done() tConnnErrorException").Str(), detail, vekTr(where.c_str()).Str());
      return;
    case eFault::kOther: {
      const std::string text = "] tPublicEnv::Done() UNEXPECTED EXCEPTION " + where;
      vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", date, vekTr("[Thread ").Str(), thread, vekTr(text.c_str()).Str());
      return;
    }
  }
}

// Runs one block; a failure is logged, the caught object deleted, and the
// shutdown goes on after the block.
template <class F>
void Guarded(tPublicEnv& env, const char* block, const tString& step, F&& body) {
  const unsigned thread = env.ThreadID();
  try {
    env.DoneBlock(block);
    body();
  } catch (tAssertException* e) {
    tString text;
    text.sprintf("%s in file %s at line %u\n", e->message ? e->message : "assert failed", e->file ? e->file : "",
                 e->line);
    delete e;
    ReportBlock(thread, block, eFault::kAssert, text.Str(), step);
  } catch (tQuitException* e) {
    delete e;
    ReportBlock(thread, block, eFault::kQuit, "", step);
  } catch (tConnnErrorException* e) {
    tString text;
    text.sprintf("%s in file %s line %i", e->message.Str(), e->file ? e->file : "NULL", e->line);
    delete e;
    ReportBlock(thread, block, eFault::kConnection, text.Str(), step);
  } catch (...) {
    ReportBlock(thread, block, eFault::kOther, "", step);
  }
}

}  // namespace

bool tPublicEnv::Done() {
  if (!mustDone) {
    vekLog(vlError, "\n[ERROR][SERVER] %s%u%s\n", vekTr("[Thread ").Str(), ThreadID(),
           vekTr("] tPublicEnv::Done() - INVALID CALL - ALREADY DONE !!!").Str());
    return false;
  }
  mustDone = 0;
  SetDeleting(1);
  SetNoError(1);
  tString step;

  Guarded(*this, "1", step, [&] {
    // The 4GL temporary tables of an Oracle connection and the text-file
    // reader belong to subsystems this environment does not carry yet.
  });

  Guarded(*this, "2", step, [&] { CloseLogOperationsFile(); });

  Guarded(*this, "3", step, [&] {
    if (glbs) glbs->ReleaseGlbNamedLock(vekThreadId());
  });

  Guarded(*this, "4", step, [&] {
    RemAuxPbEnv();
    ClearDriver();
    // Objects first: their members may still hold JSON objects.
    if (objectList) objectList->Clear(this);
    if (hashMapManager) hashMapManager->Clear(this);
  });

  Guarded(*this, "4.A", step, [&] {
    errorBlockSlot.cbUnlink();
    sysBlockSlot.cbUnlink();
  });

  Guarded(*this, "5", step, [&] {
    step = "Cleaning Key List";
    tAutoArray<tSetKeyItem>& keys = SetKeyList();
    for (int i = keys.Count() - 1; i >= 0; --i) {
      tSetKeyItem* item = keys[i];
      step.sprintf("Cleaning Key %d Code %d Cargo %s", i, item ? item->key : 0, item ? item->cargo.Str() : "");
      keys.Remove(i);
      delete item;
    }
    step = "Cleaning SetKey Block";
    keyBlock.ValueType('U');
    step = "Cleaning Macro Cache";
    // Compiled macros may be bound to the functions of the programs below.
    DropMacros();
    if (frameManager) {
      step = "Cleaning Up LocalEnv Garbage List - Step 1";
      frameManager->CleanUp(this);
    }
    for (int i = codeBlocksToDelete.Count() - 1; i >= 0; --i) delete codeBlocksToDelete[i];
    codeBlocksToDelete.Destroy();
    step = "Cleaning Program List";
    for (int i = programs.Count() - 1; i >= 0; --i) {
      if (i >= programs.Count()) continue;
      tProgram* program = programs[i];
      step.sprintf("Cleaning Program %d:%s", i, program ? program->SrcName(nullptr) : "");
      DoneBlock("5:program");
      // Programs the application loaded are its own; the others only leave
      // the list.
      if (program && program->loadedByApp)
        delete program;
      else
        vmlist::RemoveFirst(programs, program);
    }
    step = "Cleaning Variable List";
    if (getDEZMOReplayProfiler() && getDEZMOReplayProfiler(0, "")) ReplayOutScope(this, &baseFrame, 4);
    baseFrame.freeVars();
    if (frameManager) {
      step = "Cleaning Up LocalEnv Garbage List - Step 2";
      frameManager->CleanUp(this);
    }
    step = vekTr("Cleaning Memory PUSH/POP Blocks");
  });

  Guarded(*this, "6", step, [&] {});
  Guarded(*this, "8", step, [&] {});
  Guarded(*this, "9", step, [&] { errorVar.freeVar(); });

  delete yaccClass;
  yaccClass = nullptr;

  Guarded(*this, "11", step, [&] {
    if (ini) {
      tString callback;
      ini->ReadString("NorelCallback", "NorelCallbackName", "", callback);
      // The console hook, never standard output: that is the language
      // server's channel.
      if (callback.Len() > 0) vekprintf("%s : %s", "Calling NorelCallback", callback.Str());
    }
    if (rpoManager) rpoManager->releaseMap();
    if (joinedEnv) {
      // The joined environment ends with its owner; a failing leave skips
      // its end.
      tPublicEnv* joined = joinedEnv;
      joined->leave(this);
      joined->Done();
      delete joined;
    }
  });
  joinedEnv = nullptr;
  DropIniCache();

  delete rpoManager;
  rpoManager = nullptr;
  DropReplaySets();
  return true;
}
