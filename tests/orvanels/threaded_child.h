// Tests that leave threads running (the completion manager's never stop)
// run in a child process of their own: a death test forking later in this
// process would otherwise inherit their thread records. In the test process
// itself they skip; ThreadedTests.RunInAChildProcess runs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/lib_base/self_child.h"

constexpr char kThreadedTestsVariable[] = "NOREL_THREADED_TESTS";
constexpr char kThreadedTests[] =
    "CompleteManagerTest.*:IncludeCompleteTest.*:DocumentSync.IndexRequestsGoToThePriorityLane";

inline bool InThreadedChild() { return std::getenv(kThreadedTestsVariable) != nullptr; }

#define SKIP_UNLESS_THREADED_CHILD() \
  if (!InThreadedChild()) GTEST_SKIP() << "runs in ThreadedTests.RunInAChildProcess"
