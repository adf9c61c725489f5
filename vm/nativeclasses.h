// The engine's own implementations of the native classes a Norel
// application declares.
#pragma once

class tClassInterface;

// The implementation registered under that interface name, or a bare
// declaration of the language name when the engine has none yet.
tClassInterface* MakeNativeClass(const char* interfaceName, const char* languageName);
