// Thread objects: start, run, end and destruction; the worker base; the
// signal-recovery frames. The registry is threadlist.cpp.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/logtime.h"
#include "lib_base/memacct.h"
#include "lib_base/platform.h"
#include "lib_base/threadid.h"
#include "lib_base/threads.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

void (*tThread::pGlbThreadExitFn)(unsigned id) = nullptr;
tCriticalSection crThrPath;

namespace {

constexpr unsigned long kDefaultStack = 6UL * 1024 * 1024;
// How long Resume waits for the new thread to report its id.
constexpr auto kIdWait = std::chrono::seconds(2);

void PrintEscapedException() {
  static const char kStars[] = "\n****************************************\n";
  vekprintf("%s", kStars);
  vekprintf("*** %s ***\n", vekTr("Unexpected exception found").Str());
  vekprintf("*** %s ***\n", vekTr("tThread::DoExecute()").Str());
  vekprintf("%s", kStars);
  vekprintf("%s %s %s.\n", vekTr("Please, contact").Str(), vekTr("ORVANE").Str(), vekTr("Technology Department").Str());
}

}  // namespace

// ---- signal-recovery frames -------------------------------------------------------

tManageSignal::tManageSignal(tSignalContext* context_, const char* file_, int line_) : line(line_) {
  if (file_) strncpy(file, file_, sizeof file - 1);
  if (!context_) return;
  context = context_;
  previous = context_->frames;
  context_->frames = this;
}

// ---- tThread ----------------------------------------------------------------------

tThread::tThread(tThreadList* registry_, bool deleteAtEnd_, int reserved, unsigned long stackUnit)
    : deleteAtEnd(deleteAtEnd_),
      registry(registry_),
      stackSize(stackUnit ? 6 * stackUnit : kDefaultStack),
      reservedArgument(reserved) {
  if (!registry_) DoAssert("threads.cpp", 1475, nullptr, 0);
}

tThread::~tThread() {
  if (linked) {
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] *** THREAD %ld DELETED STILL LINKED ***",
           static_cast<long>(vekThreadId()), static_cast<long>(threadId));
  }
  if (executing) {
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %d] *** RESUMED THREAD %ld DELETED WITHOUT CALL THREADDONE ***",
           static_cast<int>(vekThreadId()), static_cast<long>(threadId));
    tThread::ThreadDone();
  }
  if (!deleteAtEnd) {
    std::unique_lock<std::mutex> hold(stateLock);
    stateChanged.wait(hold, [this] { return !inProcedure || deleteAtEnd; });
  }
}

void tThread::SetStarting(bool on) {
  std::lock_guard<std::mutex> hold(stateLock);
  starting = on;
  stateChanged.notify_all();
}

void tThread::LogStartFailure(const char* what, int error) {
  tString when;
  GetCurrentDateTime(when);
  vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s%i%s%s%s", when.Str(), vekTr("[Thread ").Str(), vekThreadId(),
         vekTr(what).Str(), error, " - ", GetOSerrnoStr(error), "\n");
}

bool tThread::Resume(eResumeType mode, unsigned& id) {
  unsigned handleLow = 0;
  return Resume(mode, id, handleLow);
}

bool tThread::Resume(eResumeType mode, unsigned& id, unsigned& handleLow) {
  resumeMode = mode;
  id = handleLow = 0;
  SetStarting(true);
  // Clearing `starting` is the last touch of the object: a thread that
  // deletes itself at the end waits for it.
  struct Leave {
    tThread* self;
    ~Leave() { self->SetStarting(false); }
  } leave{this};

  if (threadId != 0) {
    id = threadId;
    return true;
  }

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    const int error = pthread_attr_setstacksize(&attr, stackSize);
    if (error != 0) {
      pthread_attr_destroy(&attr);
      LogStartFailure("] SetStackSize Failed - Error ", error);
      return false;
    }
  }
  int error = 0;
  for (int tries = 0;; ++tries) {
    error = pthread_create(&handle, &attr, theThreadProc, this);
    if (error != EAGAIN || tries == 10) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (threadId != 0) {
      pthread_attr_destroy(&attr);
      id = threadId;
      return true;
    }
  }
  pthread_attr_destroy(&attr);
  if (error != 0) {
    LogStartFailure("] Create Thread FAILED - Error ", error);
    return false;
  }

  {
    std::unique_lock<std::mutex> hold(stateLock);
    stateChanged.wait_for(hold, kIdWait, [this] { return threadId != 0; });
  }
  uint64_t raw = 0;
  memcpy(&raw, &handle, std::min(sizeof raw, sizeof handle));
  id = handleLow = static_cast<unsigned>(raw);

  if (mode == rmWaitFinished) {
    while (!finished.Wait(10000)) {
    }
  } else if (mode == rmWaitStarted) {
    for (int slice = 0; slice < 3 && !started.Wait(10000); ++slice) {
    }
  }
  if (threadId != 0) id = threadId;
  return true;
}

void* tThread::theThreadProc(void* arg) {
  auto* self = static_cast<tThread*>(arg);
  if (!self) {
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] *** INVALID theThreadProc WITHOUT tThread POINTER ***\n",
           static_cast<long>(vekThreadId()));
    return nullptr;
  }
  unsigned char flags[3] = {0, 0, static_cast<unsigned char>(self->deleteAtEnd ? 1 : 0)};
  {
    std::lock_guard<std::mutex> hold(self->stateLock);
    self->inProcedure = true;
    self->threadId = vekThreadId();
    self->procFlags = flags;
    self->stateChanged.notify_all();
  }
  if (vekGetMemUsedActived()) vekSetMemUsedActivedRuntime(true);

  self->DoExecute();
  if (flags[1]) {
    vekprintf("%s%10p%s%d \n", vekTr("Error thread ").Str(), static_cast<void*>(self), vekTr(" aFreeThread: ").Str(),
              flags[2]);
  }
  self->ThreadDone();

  if (flags[2]) {
    delete self;
  } else {
    std::lock_guard<std::mutex> hold(self->stateLock);
    self->procFlags = nullptr;
    self->inProcedure = false;
    self->stateChanged.notify_all();
  }
  return nullptr;
}

void tThread::DoExecute() {
  if (registry) registry->Link(this);
  executing = true;
  std::set_terminate(TerminateHalvor);
  running = true;
  if (resumeMode == rmWaitStarted) started.Set();
  memUsed = vekgetusedmem();
  memPeak = std::max(memPeak, memUsed);

  tManageSignal frame(signalContext, "threads.cpp", 1964);
  try {
    Execute();
  } catch (tAssertException* e) {
    delete e;
    PrintEscapedException();
  } catch (...) {
    PrintEscapedException();
  }
  if (frame.context) frame.context->frames = frame.previous;

  memUsed = vekgetusedmem();
  memPeak = std::max(memPeak, memUsed);
  terminated = true;
  run = nullptr;
}

void tThread::ThreadDone() {
  executing = false;
  if (registry && linked) {
    tThreadNode* held = node;
    if (held) {
      held->Enter();
      held->thread = nullptr;
      node = nullptr;
      linked = false;
      registry->NoteLeft();
      held->Exit();
    }
  }
  registry = nullptr;
  if (resumeMode == rmWaitFinished) finished.Set();
  {
    std::unique_lock<std::mutex> hold(stateLock);
    stateChanged.wait(hold, [this] { return !starting; });
  }
  {
    tCSLocker hold(lock);
    for (int i = 0; i < observers.Count(); ++i) {
      if (observers[i]) observers[i]->Notification(this, forced);
    }
  }
  if (pGlbThreadExitFn) pGlbThreadExitFn(threadId);
}

// ---- tWThreadBase -----------------------------------------------------------------

const char* tWThreadBase::clName() {
  tCSLocker hold(appLock);
  tThreadApp* app = GetSockApp();
  return app ? app->clName() : "tWThreadBase";
}

bool tWThreadBase::getMonitorInfo(TMemoryStream* out, bool flag) {
  if (!appLock.TryEnter()) return false;
  bool result = false;
  try {
    if (tThreadApp* app = GetSockApp()) result = app->getMonitorInfo(out, flag);
  } catch (...) {
    appLock.Exit();
    throw;
  }
  appLock.Exit();
  return result;
}

void tWThreadBase::SendUserMsg(tString& text) {
  tCSLocker hold(appLock);
  if (tThreadApp* app = GetSockApp()) app->SendUserMsg(text);
}

void tWThreadBase::ClearUserMsgList() {
  tCSLocker hold(appLock);
  if (tThreadApp* app = GetSockApp()) app->ClearUserMsgList();
}

void tWThreadBase::DoAppKill() {
  tCSLocker hold(appLock);
  if (tThreadApp* app = GetSockApp()) app->DoAppKill();
}

void tWThreadBase::DoKill() {
  tCSLocker hold(appLock);
  if (tThreadApp* app = GetSockApp()) app->DoKill();
}

tString tWThreadBase::ComputerName() {
  tCSLocker hold(appLock);
  tThreadApp* app = GetSockApp();
  return app ? app->ComputerName() : tString();
}

tString tWThreadBase::UserName() {
  tCSLocker hold(appLock);
  tThreadApp* app = GetSockApp();
  return app ? app->UserName() : tString();
}

void tWThreadBase::Terminate(bool force) {
  if (Terminated()) return;
  {
    tCSLocker hold(appLock);
    if (tThreadApp* app = GetSockApp()) app->Terminate(force);
  }
  tThread::Terminate(force);
}
