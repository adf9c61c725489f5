// The engine's own implementations of the native classes a Norel
// application declares.
#pragma once

class tClassInterface;

// The implementation registered under that interface name, or a bare
// declaration of the language name when the engine has none yet.
tClassInterface* MakeNativeClass(const char* interfaceName, const char* languageName);

// A native class whose implementation lives above the machine (the
// repository's "RPO" class): the layer that has it registers its maker at
// start-up, and MakeNativeClass uses it from then on. A second registration
// of the name replaces the first; null takes it back.
using tNativeClassMaker = tClassInterface* (*)();
void RegisterNativeClassMaker(const char* interfaceName, tNativeClassMaker make);
