// The session interface of the thin client, as the environments reach it.
#pragma once

#include "lib_base/fileinfo.h"
#include "lib_base/list.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "lib_base/tbinarybuffer.h"

// Placeholder: the protocol interface of the thin-client session replaces these two classes; here only the requests the environments send.

// Placeholder: the session's socket connection replaces this class; here
// only its traffic counters (reads and writes, bytes, the largest of each).
class tConnection {
 public:
  virtual ~tConnection() = default;
  // Whether the peer is still connected.
  virtual bool IsConnected(int) { return true; }
  int iosIn = 0, bytesIn = 0, peakBytesIn = 0;
  int iosOut = 0, bytesOut = 0, peakBytesOut = 0;
};

// One session's requests to its thin client. Each takes a component id (0:
// the handle's own) last and answers -1 when it could not be sent or
// answered, otherwise 0.
class tProtocolAbs {
 public:
  virtual ~tProtocolAbs() = default;
  // Brings the client's window to the front.
  virtual int SVEK_APPBRINGTOFRONT(int flag, unsigned short component) = 0;
  // Tells the client that it must update, whatever it would choose.
  virtual int SVEK_RMTUPDFORCEUPDATE(unsigned short component) = 0;
  // Asks the client to look for an update; it answers in `mustEnd` whether
  // the session must end for it.
  virtual int SVEK_CHECKFORUPDATE(unsigned char& mustEnd, unsigned short component) = 0;
  // Writes a key of the client's INI file; `ok` is the client's success.
  virtual int SVEK_WRITEPROFILESTR(const char* section, const char* key, const char* value, const char* file,
                                   bool& ok, unsigned short component) = 0;
  // ---- INI and client requests -------------------------------------------------
  // Each waits for the client (except the two marked "not waited") and
  // answers -1 when the exchange did not take place. A client that does not
  // handle a request answers -1 here.
  // A key of one of the client's INI files (an empty file: its Windows INI).
  virtual int SVEK_GETPROFILESTR(const char*, const char*, const char*, const char*, int, tString&, unsigned short) {
    return -1;
  }
  virtual int SVEK_GETPROFILEINT(const char*, const char*, int, const char*, int, int&, unsigned short) { return -1; }
  // The section names of a client INI file, and the client's own INI name.
  virtual int SVEK_GETSECTIONSINIFILE(const char*, tStringList&, unsigned short) { return -1; }
  virtual int SVEK_GETREMOTEINIFILE(tString&, unsigned short) { return -1; }
  // The text describing the client's active connection.
  virtual int SVEK_GETTCPACTIVECONN(tString&, unsigned short) { return -1; }
  // Libraries on the client's machine: open (the client's handle), run a
  // function with a text or with bytes, close (not waited).
  virtual int SVEK_EXECINDLLOPEN(const char*, int&, unsigned short) { return -1; }
  virtual int SVEK_EXECINDLLRUN(int, const char*, const char*, tString&, unsigned short) { return -1; }
  virtual int SVEK_EXECINDLLRUN2(int, const char*, const char*, int, tBinaryBuffer&, int&, unsigned short) {
    return -1;
  }
  virtual int SVEK_EXECINDLLRUN3(int, const char*, const char*, int, tBinaryBuffer&, int&, unsigned short) {
    return -1;
  }
  virtual int SVEK_EXECINDLLCLOSE(int, unsigned short) { return -1; }
  // The client's temporary folder and installed fonts.
  virtual int SVEK_GETTEMPPATH(tString&, unsigned short) { return -1; }
  virtual int SVEK_GETFONTLIST(tStringList&, unsigned short) { return -1; }
  // A client operation with byte-buffer arguments; the texts it returns.
  virtual int SVEK_EXECINCLIENT(int, tAutoArray<tBinaryBuffer>&, tStringList&, unsigned short) { return -1; }
  // A repository image for the client (not waited).
  virtual int SVEK_SENDBMPBUFFER(const char*, unsigned, const char*, int, unsigned short) { return -1; }
  // Commands to other client sessions.
  virtual int SVEK_RUNINSESSION(const char*, const char*, tStringList&, unsigned short) { return -1; }
  virtual int SVEK_RUNINSESSION_WITHOUT_RETURN(const char*, const char*, unsigned short) { return -1; }
  virtual int SVEK_KILLSESSION(const char*, unsigned short) { return -1; }
  // ---- end of INI and client requests ------------------------------------------
  // Shows a message box and waits for the button the user pressed.
  virtual int SVEK_MESSAGEBOX(const char*, const char*, int, int& answer, unsigned short) {
    answer = -1;
    return -1;
  }
  // The client's date settings.
  virtual int SVEK_SETDATEFORMAT(const char*, unsigned short) { return -1; }
  virtual int SVEK_SETEPOCH(int, unsigned short) { return -1; }
  virtual int SVEK_SETCENTURYON(unsigned char, unsigned short) { return -1; }
  // A round trip (message 41480, waited): the client's logical answer.
  virtual int SVEK_ISRMT64(unsigned char&, unsigned short) { return -1; }
  // The session's connection; none when not connected.
  virtual tConnection* Connection() { return nullptr; }
  // Whether the session's connection is up, and its inactivity handling.
  virtual bool Connected() { return false; }
  virtual void noinactiveerror(int) {}
  virtual void setInactiveTimeout(int) {}

  // ---- Files and folders of the client's machine ------------------------------
  // Each waits for the client's answer; the defaults answer -1 (not sent).
  // `lower` asks the client to lowercase the names; handles are the
  // client's own.
  virtual int SVEK_MAKEDIR(const char*, bool, int&, unsigned short) { return -1; }
  virtual int SVEK_REMOVEDIR(const char*, bool, int&, unsigned short) { return -1; }
  virtual int SVEK_EXISTDIR(const char*, bool, bool&, unsigned short) { return -1; }
  virtual int SVEK_FILEEXISTS(const char*, bool, bool&, unsigned short) { return -1; }
  virtual int SVEK_FILEERROR(int&, unsigned short) { return -1; }
  // `handle` is 0 or negative when the client could not open the file.
  virtual int SVEK_FILEOPEN(const char*, int /*mode*/, const char* /*extra*/, bool, int& /*handle*/, unsigned short) {
    return -1;
  }
  virtual int SVEK_FILECREATE(const char*, unsigned short /*attributes*/, bool, int& /*handle*/, unsigned short) {
    return -1;
  }
  virtual int SVEK_FILECLOSE(int, bool&, unsigned short) { return -1; }
  virtual int SVEK_GETFILESIZE(int, int&, unsigned short) { return -1; }
  // `read` counts the bytes the client read; `data` holds them.
  virtual int SVEK_FILEREAD(int, unsigned, int& /*read*/, tBinaryBuffer& /*data*/, unsigned short) { return -1; }
  virtual int SVEK_FILEREADSTRING(int, unsigned, tString&, int& /*read*/, unsigned short) { return -1; }
  virtual int SVEK_FILEWRITE(int, const void*, unsigned, int& /*written*/, unsigned short) { return -1; }
  virtual int SVEK_FILEWRITESTRING(int, const char*, int& /*written*/, unsigned short) { return -1; }
  virtual int SVEK_FILESEEK(int, int, int /*origin*/, int& /*position*/, unsigned short) { return -1; }
  virtual int SVEK_FILESEEK64(int, long long, int, long long&, unsigned short) { return -1; }
  virtual int SVEK_FILERENAME(const char*, const char*, bool, bool, bool&, unsigned short) { return -1; }
  virtual int SVEK_FILEDELETE(const char*, bool, int&, unsigned short) { return -1; }
  // The time travels as decimal seconds since 1970.
  virtual int SVEK_FILESETTIME(const char*, const char*, bool, bool&, unsigned short) { return -1; }
  virtual int SVEK_FILECHMOD(const char*, int, bool, bool&, unsigned short) { return -1; }
  virtual int SVEK_CHKSUM32(int, unsigned&, unsigned short) { return -1; }
  // Drive 0 the current one, 1 A, 3 C ...
  virtual int SVEK_GETDISKSPACE(int, double&, unsigned short) { return -1; }
  virtual int SVEK_FILEDIR(const char* /*mask*/, const char* /*letters*/, bool, tFileList&, unsigned short) {
    return -1;
  }
  // A copy within the client's machine.
  virtual int SVEK_FILECOPY(const char*, const char*, bool, bool&, unsigned short) { return -1; }
  // The client packs a file into an archive, or unpacks one into a folder.
  virtual int SVEK_ZIPFILE(const char* /*archive*/, const char* /*source*/, const char* /*password*/, bool, bool&,
                           unsigned short) {
    return -1;
  }
  virtual int SVEK_UNZIPFILE(const char* /*archive*/, const char* /*folder*/, const char* /*password*/, bool, bool&,
                             unsigned short) {
    return -1;
  }
  // The web client presents the file to its user.
  virtual int SVEK_SENDFILETOREMOTEHTML(const char*, bool&, unsigned short) { return -1; }
  // ---- end of files and folders ------------------------------------------------
};

// The forwarding handle an application or component holds: every request
// goes to the bound implementation with the caller's component id, and
// answers -1 when none is bound.
class tProtocolHandler {
 public:
  tProtocolAbs* getProtocolImpl() const { return impl; }
  void setProtocolImpl(tProtocolAbs* implementation, int) { impl = implementation; }

  int SVEK_APPBRINGTOFRONT(int flag, unsigned short component = 0) {
    return impl ? impl->SVEK_APPBRINGTOFRONT(flag, component) : -1;
  }
  int SVEK_RMTUPDFORCEUPDATE(unsigned short component = 0) {
    return impl ? impl->SVEK_RMTUPDFORCEUPDATE(component) : -1;
  }
  int SVEK_CHECKFORUPDATE(unsigned char& mustEnd, unsigned short component = 0) {
    return impl ? impl->SVEK_CHECKFORUPDATE(mustEnd, component) : -1;
  }
  int SVEK_WRITEPROFILESTR(const char* section, const char* key, const char* value, const char* file, bool& ok,
                           unsigned short component = 0) {
    return impl ? impl->SVEK_WRITEPROFILESTR(section, key, value, file, ok, component) : -1;
  }
  // ---- INI and client requests -------------------------------------------------
  int SVEK_GETPROFILESTR(const char* section, const char* key, const char* def, const char* file, int number,
                         tString& out, unsigned short component = 0) {
    return impl ? impl->SVEK_GETPROFILESTR(section, key, def, file, number, out, component) : -1;
  }
  int SVEK_GETPROFILEINT(const char* section, const char* key, int def, const char* file, int number, int& out,
                         unsigned short component = 0) {
    return impl ? impl->SVEK_GETPROFILEINT(section, key, def, file, number, out, component) : -1;
  }
  int SVEK_GETSECTIONSINIFILE(const char* file, tStringList& out, unsigned short component = 0) {
    return impl ? impl->SVEK_GETSECTIONSINIFILE(file, out, component) : -1;
  }
  int SVEK_GETREMOTEINIFILE(tString& out, unsigned short component = 0) {
    return impl ? impl->SVEK_GETREMOTEINIFILE(out, component) : -1;
  }
  int SVEK_GETTCPACTIVECONN(tString& out, unsigned short component = 0) {
    return impl ? impl->SVEK_GETTCPACTIVECONN(out, component) : -1;
  }
  int SVEK_EXECINDLLOPEN(const char* name, int& handle, unsigned short component = 0) {
    return impl ? impl->SVEK_EXECINDLLOPEN(name, handle, component) : -1;
  }
  int SVEK_EXECINDLLRUN(int handle, const char* function, const char* text, tString& out,
                        unsigned short component = 0) {
    return impl ? impl->SVEK_EXECINDLLRUN(handle, function, text, out, component) : -1;
  }
  int SVEK_EXECINDLLRUN2(int handle, const char* function, const char* bytes, int length, tBinaryBuffer& out,
                         int& result, unsigned short component = 0) {
    return impl ? impl->SVEK_EXECINDLLRUN2(handle, function, bytes, length, out, result, component) : -1;
  }
  int SVEK_EXECINDLLRUN3(int handle, const char* function, const char* bytes, int length, tBinaryBuffer& out,
                         int& result, unsigned short component = 0) {
    return impl ? impl->SVEK_EXECINDLLRUN3(handle, function, bytes, length, out, result, component) : -1;
  }
  int SVEK_EXECINDLLCLOSE(int handle, unsigned short component = 0) {
    return impl ? impl->SVEK_EXECINDLLCLOSE(handle, component) : -1;
  }
  int SVEK_GETTEMPPATH(tString& out, unsigned short component = 0) {
    return impl ? impl->SVEK_GETTEMPPATH(out, component) : -1;
  }
  int SVEK_GETFONTLIST(tStringList& out, unsigned short component = 0) {
    return impl ? impl->SVEK_GETFONTLIST(out, component) : -1;
  }
  int SVEK_EXECINCLIENT(int operation, tAutoArray<tBinaryBuffer>& arguments, tStringList& out,
                        unsigned short component = 0) {
    return impl ? impl->SVEK_EXECINCLIENT(operation, arguments, out, component) : -1;
  }
  int SVEK_SENDBMPBUFFER(const char* name, unsigned mark, const char* bytes, int length,
                         unsigned short component = 0) {
    return impl ? impl->SVEK_SENDBMPBUFFER(name, mark, bytes, length, component) : -1;
  }
  int SVEK_RUNINSESSION(const char* session, const char* command, tStringList& out, unsigned short component = 0) {
    return impl ? impl->SVEK_RUNINSESSION(session, command, out, component) : -1;
  }
  int SVEK_RUNINSESSION_WITHOUT_RETURN(const char* session, const char* command, unsigned short component = 0) {
    return impl ? impl->SVEK_RUNINSESSION_WITHOUT_RETURN(session, command, component) : -1;
  }
  int SVEK_KILLSESSION(const char* session, unsigned short component = 0) {
    return impl ? impl->SVEK_KILLSESSION(session, component) : -1;
  }
  // ---- end of INI and client requests ------------------------------------------
  int SVEK_MESSAGEBOX(const char* text, const char* caption, int style, int& answer, unsigned short component = 0) {
    answer = -1;
    return impl ? impl->SVEK_MESSAGEBOX(text, caption, style, answer, component) : -1;
  }
  int SVEK_SETDATEFORMAT(const char* format, unsigned short component = 0) {
    return impl ? impl->SVEK_SETDATEFORMAT(format, component) : -1;
  }
  int SVEK_SETEPOCH(int year, unsigned short component = 0) {
    return impl ? impl->SVEK_SETEPOCH(year, component) : -1;
  }
  int SVEK_SETCENTURYON(unsigned char on, unsigned short component = 0) {
    return impl ? impl->SVEK_SETCENTURYON(on, component) : -1;
  }
  int SVEK_ISRMT64(unsigned char& answer, unsigned short component = 0) {
    return impl ? impl->SVEK_ISRMT64(answer, component) : -1;
  }
  bool Connected() { return impl && impl->Connected(); }
  void noinactiveerror(int on) {
    if (impl) impl->noinactiveerror(on);
  }
  void setInactiveTimeout(int seconds) {
    if (impl) impl->setInactiveTimeout(seconds);
  }

 private:
  tProtocolAbs* impl = nullptr;  // not owned
};
