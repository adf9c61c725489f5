// The value model's diagnostics: the source tags its assertions name and the
// shared reference-count reports.
#pragma once

#include <cstddef>

namespace vmtag {
inline constexpr char kInstrVar[] = "instrvar.h";
inline constexpr char kInstrVarInl[] = "instrvar.inl";
inline constexpr char kVarList[] = "varlist.h";
inline constexpr char kVarListSrc[] = "varlist.cpp";
inline constexpr char kClassInst[] = "classinst.h";
inline constexpr char kVContent[] = "vcontent.h";
inline constexpr char kInstrVarSrc[] = "instrvar.cpp";
}  // namespace vmtag

// Asserts the translated overflow message ("Reference counter overflow ...").
[[noreturn]] void vmRefOverflow(const char* message, const char* file, unsigned line);
// Logs "[<date time>] " + the translated "[Thread " + the thread id + the
// translated tail ("] Unlink Underflow on ...") as a fatal line.
void vmRefUnderflow(const char* tail);
// The translated message as a DoAssert, logged (quiet 0) or not.
[[noreturn]] void vmAssert(const char* file, unsigned line, const char* message, unsigned char quiet = 0);

// The class allocators of the machine's types: one zero-filled tracked block
// (memory type 1) tagged with the class's header and line; a failure is the
// assertion "Memory Allocation Failure ( n bytes )".
void* vmClassAlloc(unsigned long size, const char* file, unsigned line);
void vmClassFree(void* block, const char* file, unsigned line);

// A node or class object's own allocator pair, written inside the class's
// declaration: blocks are tagged with the declaring module and the line of
// the declaration, so a failure names them.
#define VM_CLASS_ALLOC(module)                                                          \
  static void* operator new(size_t size) { return vmClassAlloc(size, module, __LINE__); } \
  static void operator delete(void* block) { vmClassFree(block, module, __LINE__); }

// The ceiling of every shared-data reference count.
inline constexpr int kMaxRefCount = 32700;
