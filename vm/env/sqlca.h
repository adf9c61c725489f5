// The SQL communication area: what the last SQL statement of the thread
// left for the program to ask.
#pragma once

// Placeholder: the database environment's communication area replaces this; here only the code (100: no row found).
struct tSQLCA {
  long sqlcode = 0;
};

// The running thread's area.
inline tSQLCA& SQLCA() {
  thread_local tSQLCA area;
  return area;
}
