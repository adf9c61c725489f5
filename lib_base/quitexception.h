// The exception that ends an application's run: thrown as a pointer to a
// new object; whoever catches it deletes it.
#pragma once

// Placeholder: the base library's tQuitException replaces this class; here it only marks the end of a session.
class tQuitException {
 public:
  virtual ~tQuitException() = default;
};
