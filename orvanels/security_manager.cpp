#include "orvanels/security_manager.h"

SecurityManager* SecurityManager::instance_ = nullptr;

void SecurityManager::Init() {
  delete instance_;
  instance_ = new SecurityManager();
}

void SecurityManager::checkRsaInit() {}
