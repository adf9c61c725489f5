#include "bridge/platform.h"

namespace quorin::platform {

const char* hostIdentifierCommand() {
#ifdef __APPLE__
  return "ioreg -d2 -c IOPlatformExpertDevice | awk -F\\\" '/IOPlatformUUID/{print $(NF-1)}'";
#else
  return "cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id 2>/dev/null";
#endif
}

}  // namespace quorin::platform
