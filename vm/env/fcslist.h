// The call profile of an application: per function the calls, the total and
// longest time and the memory taken, by calling place, and the points where
// the memory in use grew.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

// One calling place of a function.
struct tFunctionCallLineStat {
  int line = 0;
  int calls = 1;
  tString caller;
  tString key;  // caller, ":" and the line: the sort key
  double total = 0;
  double longest = 0;
  long long memory = 0;
};

// The places of one function, sorted by key.
class tFunctionCallLineStatArr : public tAutoArray<tFunctionCallLineStat> {
 public:
  // True with the place's position, else false with where it belongs.
  bool Find(const char* key, int& position) const;
};

// One function.
struct tFunctionCallStat {
  tString function;  // the sort and lookup key
  tString program;   // given with the first call
  double total = 0;
  double longest = 0;
  long long memory = 0;
  int calls = 0;
  tFunctionCallLineStatArr places;
};

// One point where the memory in use grew by more than 32 KB.
struct tFunctionMemStat {
  tString function, program, caller;
  long long memory = 0;
  int line = 0;
};

// The profile: the functions in name order, the memory marks in recording
// order, and the totals of the four call kinds (0 user functions, 1
// built-ins, 2 native-class methods, 3 instructions).
class tFCSList : public tAutoArray<tFunctionCallStat> {
 public:
  // Records one call. `caller` may be null ("#NULL#" in the place key).
  void FunctionCall(const char* program, const char* function, int line, double seconds, const char* caller, int kind,
                    long memory);
  // The function's entry, or none.
  tFunctionCallStat* Find(const char* function) const;

  // Orderings of the report: by name, by average time (longer first, equal
  // to 15 significant digits a tie), by call count (more first).
  static int Compare(void* a, void* b, void* context);
  static int CompareElapTime(void* a, void* b, void* context);
  static int CompareCallCnt(void* a, void* b, void* context);
  // Sorts the pointer table in place; a null element is the assertion
  // "Array element cannot be NULL".
  static void QuickSort(tFunctionCallStat** items, int first, int last, void* context,
                        int (*compare)(void*, void*, void*));

  tAutoArray<tFunctionMemStat> memoryMarks;
  long long lastMark = 0;
  int counts[4] = {};
  double times[4] = {};
};
