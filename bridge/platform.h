// What differs between the platforms the bridge runs on, decided once here.
#pragma once

namespace quorin::platform {

// Shell command that prints the machine's identifier (on Linux the systemd or
// D-Bus machine id, on macOS the platform UUID).
const char* hostIdentifierCommand();

}  // namespace quorin::platform
