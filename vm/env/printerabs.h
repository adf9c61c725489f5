// tPrinterAbs: the printing interface that every environment carries.
//
// Placeholder: the printing subsystem replaces this base (no print driver yet).
#pragma once

class tPrinterAbs {
 public:
  tPrinterAbs() = default;
  virtual ~tPrinterAbs() = default;
  tPrinterAbs(const tPrinterAbs&) = delete;
  tPrinterAbs& operator=(const tPrinterAbs&) = delete;

  // Releases the current print driver (the environment's end calls it).
  virtual void ClearDriver() {}
};
