#include "compiler/driver/buildsession.h"

#include "lib_base/veklog.h"

tBuildSessionFactory glbBuildSessionFactory = nullptr;

int tBuildSessionAbs::Unhandled(const char* command) {
  vekLog(vlWarn, "\n[WARN ][SERVER] Unhandled Message(%s). Ignoring...\n", command);
  return 1;
}

int tBuildSessionAbs::RVEK_DBGSTARTBUILD(tString&, long double, int, int, unsigned char&, tString&, int&, int&) {
  return Unhandled("RVEK_DBGSTARTBUILD");
}

int tBuildSessionAbs::RVEK_DBGENDBUILD(unsigned char) { return Unhandled("RVEK_DBGENDBUILD"); }

int tBuildSessionAbs::RVEK_DBGSETSIGNINFO(tString&, tBinaryBuffer&, tString&, tString&, tString&, tString&, tString&,
                                          unsigned char&) {
  return Unhandled("RVEK_DBGSETSIGNINFO");
}

int tBuildSessionAbs::RVEK_DBGCOMPILE(tString&, long double, int, tBinaryBuffer&, unsigned char&, int&, tString&,
                                      int&) {
  return Unhandled("RVEK_DBGCOMPILE");
}

int tBuildSessionAbs::RVEK_DBGCOMPILE4GL(tString&, long double, int, tBinaryBuffer&, TMemoryStream&) {
  return Unhandled("RVEK_DBGCOMPILE4GL");
}

int tBuildSessionAbs::RVEK_DBGCOMPILEX4GL(tString&, long double, int, tBinaryBuffer&, unsigned char&, tString&) {
  return Unhandled("RVEK_DBGCOMPILEX4GL");
}

int tBuildSessionAbs::RVEK_DBGCMPBUILDED(tString&, long double, int, tBinaryBuffer&, unsigned char&, int&, tString&,
                                         int&) {
  return Unhandled("RVEK_DBGCMPBUILDED");
}

int tBuildSessionAbs::RVEK_DBGSAVERES(tString&, long double, int, tBinaryBuffer&, unsigned char&, tString&) {
  return Unhandled("RVEK_DBGSAVERES");
}
