#include "vm/initglbs.h"

#include "lib_base/ipclist.h"
#include "lib_base/threads.h"

tSymTab* symTab = nullptr;

InitGlbs::InitGlbs() {
  glbThreadList = new tThreadList();
  glbIPCList = new tIPCList();
}

InitGlbs::~InitGlbs() {
  if (glbThreadList) {
    glbThreadList->clear();
    delete glbThreadList;
    glbThreadList = nullptr;
  }
  delete glbIPCList;
  glbIPCList = nullptr;
}
