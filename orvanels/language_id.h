// The kind of a source file, as the project and the index record it.
#pragma once

// Index files store the number: the values must not change.
enum class LanguageId : int { Unknown = 0, C = 1, Cpp = 2, ObjC = 3, ObjCpp = 4, Norel = 5 };
