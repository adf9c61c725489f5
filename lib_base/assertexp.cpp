#include "lib_base/assertexp.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_base/hosthooks.h"
#include "lib_base/logtime.h"
#include "lib_base/stringz.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

bool lGlbHaltStack = false;

namespace {

char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char* copy = new char[n];
  memcpy(copy, text, n);
  return copy;
}

}  // namespace

tAssertException::tAssertException(const char* file_, unsigned line_, const char* message_, unsigned char quiet_)
    : file(CopyText(file_)), message(CopyText(message_)), line(line_), quiet(quiet_) {}

tAssertException::~tAssertException() {
  delete[] file;
  delete[] message;
}

void DoAssert(const char* file, unsigned line, const char* message, unsigned char quiet) {
  if (!quiet) {
    tString when;
    GetCurrentDateTime(when);
    tString text(when);
    text += vekTr("[Thread ");
    text += uitostrz(vekThreadId());
    text += vekTr("] [THROW] ");
    text += message ? message : "Assert";
    text += vekTr(" at file ");
    text += file ? file : "NULL";
    text += vekTr(" line ");
    text += uitostrz(line);
    text += '\n';
    vekLog(vlFatal, "\n[FATAL][SERVER] %s", text.Str());

    if (lGlbHaltStack) {
      tString trace;
      trace.sprintf("[%s %ld] ", vekTr("Thread").Str(), static_cast<long>(vekThreadId()));
      tString banner;
      banner.sprintf("*** %s ***\n", vekTr("Stack Trace BEGIN").Str());
      trace += banner;
      trace += GetStackTraceCpp();
      banner.sprintf("*** %s ***\n", vekTr("Stack Trace END").Str());
      trace += banner;
      vekLog(vlFatal, "\n[FATAL][SERVER] %s\n", trace.Str());
    }
  }
  throw new tAssertException(file, line, message, quiet);
}

void DoAssertAllocFailure(const char* file, unsigned line, unsigned long size) {
  char text[256];
  snprintf(text, sizeof text, "%s ( %u bytes )", vekTr("Memory Allocation Failure").Str(),
           static_cast<unsigned>(size));
  DoAssert(file, line, text, 0);
}

void _strfatal(const char* message, const char* file, int line) {
  vekLog(vlFatal, "\n[FATAL][SERVER] %s [%s:%d]\n", message, file, line);
  tString trace = GetStackTraceCpp();
  vekLog(vlFatal, "\n[FATAL][SERVER] Thread %ld *** Stack Trace \n%s", static_cast<long>(vekThreadId()), trace.Str());
}

void vekThrowException() {
  raise(SIGSEGV);
  abort();  // only reached when SIGSEGV is ignored
}

tString GetStackTraceCpp() {
  tString result;
  char** symbols = nullptr;
  char* demangled = nullptr;
  try {
    void* frames[1025];
    int count = backtrace(frames, 1025);
    if (count <= 0) {
      result = "<empty, possibly corrupt>\n";
      return result;
    }
    symbols = backtrace_symbols(frames, count);
    size_t demangledSize = 256;
    demangled = static_cast<char*>(malloc(demangledSize));
    tString line;
    for (int i = 1; symbols && i < count; ++i) {
      // A symbol line reads "module(name+offset) [address]"; find the three marks.
      char* nameMark = nullptr;
      char* offsetMark = nullptr;
      char* endMark = nullptr;
      for (char* p = symbols[i]; *p; ++p) {
        if (*p == '(') {
          nameMark = p;
        } else if (*p == '+') {
          offsetMark = p;
        } else if (*p == ')' && offsetMark) {
          endMark = p;
          break;
        }
      }
      if (nameMark && offsetMark && endMark && nameMark < offsetMark) {
        *nameMark++ = '\0';
        *offsetMark++ = '\0';
        *endMark = '\0';
        int status = 0;
        char* name = abi::__cxa_demangle(nameMark, demangled, &demangledSize, &status);
        if (status == 0 && name) {
          demangled = name;
          line.sprintf("  [%d] %s : %s+%s\n", i, symbols[i], demangled, offsetMark);
        } else {
          line.sprintf("  [%d] %s : %s()+%s\n", i, symbols[i], nameMark, offsetMark);
        }
      } else {
        line.sprintf("  [%d] %s\n", i, symbols[i]);
      }
      result += line;
    }
  } catch (...) {
    result = "Exception to Retrieve Stack \n";
  }
  free(symbols);
  free(demangled);
  return result;
}

void TerminateHalvor() {
  tString when;
  GetCurrentDateTimeWithMills(when);
  vekLog(vlFatal, "\n[FATAL][SERVER] [ThreadID %u] [%s] Terminate Handler Called. %s\n", vekThreadId(), when.Str(),
         "* Build Version: 0.0.0.0\n");
  tString trace = GetStackTraceCpp();
  vekprintf("*** Stack Trace \n%s", trace.Str());
  vekprintf("*** End of Stack Trace\n \n");
  GetCurrentDateTimeWithMills(when);
  vekLog(vlFatal, "\n[FATAL][SERVER] [ThreadID %u] [%s] Calling Abort() \n", vekThreadId(), when.Str());
  abort();
}
