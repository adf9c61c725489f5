// Path, platform and server-name functions.
#include <arpa/inet.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/platform.h"
#include "lib_base/servername.h"
#include "lib_base/stringz.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

unsigned vekThreadId() { return static_cast<unsigned>(gettid()); }

// ---- file names --------------------------------------------------------------------

namespace {

// Accented Windows-1252 capitals that file names carry in small letters.
constexpr unsigned char espUpper[24] = {0xC7, 0xC3, 0xD5, 0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xC0, 0xC8, 0xCC, 0xD2,
                                        0xD9, 0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xD1};
constexpr unsigned char espLower[24] = {0xE7, 0xE3, 0xF5, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xE0, 0xE8, 0xEC, 0xF2,
                                        0xF9, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xF1};

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

bool IsDeviceDigit(char c) { return c >= '1' && c <= '4'; }

}  // namespace

void adjFileName(tString& name, unsigned char lower) {
  if (lower && !caseSensitive()) name.Lower();
  name.Replace('\\', '/');
  if (!lower) return;
  for (int i = 0; i < 24; ++i) name.Replace(static_cast<char>(espUpper[i]), static_cast<char>(espLower[i]));
}

void adjFileName2Win(tString& name, unsigned char upper) {
  if (upper) name.Upper();
  name.Replace('/', '\\');
}

bool IsFullPath(const char* path) {
  if (!path) return false;
  if (path[0] && path[1] == ':') return true;
  tString upper(path);
  upper.Upper();
  const char* p = upper.Str();
  if ((StartsWith(p, "SERVERLPT") || StartsWith(p, "SERVERCOM")) && IsDeviceDigit(p[9])) return false;
  return (StartsWith(p, "LPT") || StartsWith(p, "COM")) && IsDeviceDigit(p[3]);
}

void getBinPath(tString* out) {
  char link[64];
  snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
  static const size_t kSize = 32768;
  char* target = new char[kSize];
  const ssize_t n = readlink(link, target, kSize - 1);
  if (n <= 0) {
    *out = "";
    vekLog(vlWarn, "\n[WARN ][SERVER] [getBinPath] %s: %d", vekTr("Fail to get Halvor Path").Str(), static_cast<int>(n));
    delete[] target;
    return;
  }
  target[n] = '\0';
  *out += target;
  const char* slash = strrchr(out->Str(), '/');
  if (slash) out->Remove(static_cast<int>(slash - out->Str()), 0);
  delete[] target;
}

// ---- time and addresses -------------------------------------------------------------

struct tm* veklocaltime(const time_t* t, struct tm* out) {
  if (!localtime_r(t, out)) {
    out->tm_sec = 0;
    out->tm_min = 0;
  }
  return out;
}

struct tm* vekgmtime(const time_t* t, struct tm* out) { return gmtime_r(t, out); }

void vekinet_ntoa(unsigned addr, tString& out) {
  unsigned char b[4];
  memcpy(b, &addr, 4);
  out.sprintf("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

const char* vekinet_ntop(int family, const void* addr, char* buf, unsigned size) {
  return inet_ntop(family, addr, buf, size);
}

// ---- operating system ------------------------------------------------------------------

int OsType() { return 5; }

const char* OsName() { return "Linux"; }

void VEKGetComputerName(char* buffer, unsigned long* size) {
  if (!buffer || !size || *size == 0) return;
  memset(buffer, 0, *size);
  if (gethostname(buffer, *size) != 0) strncpy(buffer, "UNKNOWHOST", *size);
  buffer[*size - 1] = '\0';
}

int threadIDtoVEKInt(unsigned id) {
  char text[24];
  snprintf(text, sizeof text, "%d", static_cast<int>(id));
  return atoi(text);
}

int _stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = tolower(static_cast<unsigned char>(*a));
    const int cb = tolower(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}

char* vekstrtok(char* text, const char* delimiters, char** state) { return strtok_r(text, delimiters, state); }

// ---- server naming ------------------------------------------------------------------------

namespace {

char qb_version = 0;
char qbIniName[256] = "";
char qbPrefix[256] = "RE7";
char qbDisplayPrefix[256] = "RE7";

void SetText(char (&buffer)[256], const char* text) { snprintf(buffer, sizeof buffer, "%s", text); }

}  // namespace

const char* getDefaultServerTitle() { return "Application Server"; }

char getQBversion() { return qb_version; }

const char* getQBIniName() { return qbIniName; }

const char* getQBPrefix() { return qbPrefix; }

const char* getDisplayPrefix() { return qbDisplayPrefix; }

void setQBversion(char letter) {
  if (qb_version) return;
  qb_version = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
  switch (qb_version) {
    case '5': SetText(qbIniName, "qb5srv.ini"); break;
    case '6': SetText(qbIniName, "qb6srv.ini"); break;
    case '7': SetText(qbIniName, "re7srv.ini"); break;
    case '8': SetText(qbIniName, "qj8srv.ini"); break;
    case 'P':
      if (!qbIniName[0]) SetText(qbIniName, "halvor.ini");
      break;
    default: SetText(qbIniName, "orvanehalvor.ini"); break;
  }
  if (qb_version == 'T') {
    SetText(qbPrefix, "ORVANE");
    SetText(qbDisplayPrefix, vekTr("ORVANE").Str());
  } else if (qb_version == 'P') {
    SetText(qbPrefix, "Tamrix");
    SetText(qbDisplayPrefix, vekTr("ORVANE").Str());
  } else {
    char prefix[4] = {};
    for (int i = 0; i < 3 && qbIniName[i]; ++i) prefix[i] = static_cast<char>(toupper(static_cast<unsigned char>(qbIniName[i])));
    SetText(qbPrefix, prefix);
    SetText(qbDisplayPrefix, prefix);
  }
}
