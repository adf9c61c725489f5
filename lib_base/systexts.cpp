// Name tables: operating-system error texts and thread-kind names.
#include <cerrno>

#include "lib_base/platform.h"
#include "lib_base/threadtype.h"

namespace {

struct ErrnoText {
  int error;
  const char* text;
};

// Keyed by this platform's errno values; errors without an entry have no
// text of their own.
constexpr ErrnoText kErrnoTexts[] = {
    {0, "Success"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {ESRCH, "No such process"},
    {EINTR, "Interrupted system call"},
    {EIO, "I/O error"},
    {ENXIO, "No such device or address"},
    {E2BIG, "Arg list too long"},
    {ENOEXEC, "Exec format error"},
    {EBADF, "Bad file number"},
    {ECHILD, "No child processes"},
    {EDEADLK, "Resource deadlock would occur"},
    {ENOMEM, "Out of memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {ENOTBLK, "Block device required"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "File table overflow"},
    {EMFILE, "Too many open files"},
    {ENOTTY, "Not a typewriter"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Illegal seek"},
    {EROFS, "Read-only file system"},
    {EMLINK, "Too many links"},
    {EPIPE, "Broken pipe"},
    {EDOM, "Math argument out of domain of func"},
    {ERANGE, "Math result not representable"},
    {EAGAIN, "Operation would block"},
    {EINPROGRESS, "Operation now in progress"},
    {EALREADY, "Operation already in progress"},
    {ENOTSOCK, "Socket operation on non-socket"},
    {EDESTADDRREQ, "Destination address required"},
    {EMSGSIZE, "Message too long"},
    {EPROTOTYPE, "Protocol wrong type for socket"},
    {ENOPROTOOPT, "Protocol not available"},
    {EPROTONOSUPPORT, "Protocol not supported"},
    {ESOCKTNOSUPPORT, "Socket type not supported"},
    {EPFNOSUPPORT, "Protocol family not supported"},
    {EAFNOSUPPORT, "Address family not supported by protocol"},
    {EADDRINUSE, "Address already in use"},
    {EADDRNOTAVAIL, "Cannot assign requested address"},
    {ENETDOWN, "Network is down"},
    {ENETUNREACH, "Network is unreachable"},
    {ENETRESET, "Network dropped connection because of reset"},
    {ECONNABORTED, "Software caused connection abort"},
    {ECONNRESET, "Connection reset by peer"},
    {ENOBUFS, "No buffer space available"},
    {EISCONN, "Transport endpoint is already connected"},
    {ENOTCONN, "Transport endpoint is not connected"},
    {ESHUTDOWN, "Cannot send after transport endpoint shutdown"},
    {ETOOMANYREFS, "Too many references: cannot splice"},
    {ETIMEDOUT, "Connection timed out"},
    {ECONNREFUSED, "Connection refused"},
    {ELOOP, "Too many symbolic links encountered"},
    {ENAMETOOLONG, "File name too long"},
    {EHOSTDOWN, "Host is down"},
    {EHOSTUNREACH, "No route to host"},
    {ENOTEMPTY, "Directory not empty"},
    {EUSERS, "Too many users"},
    {EDQUOT, "Quota exceeded"},
    {ESTALE, "Stale NFS file handle"},
    {EREMOTE, "Object is remote"},
    {ENOLCK, "No record locks available"},
    {ENOSYS, "Function not implemented"},
    {EOVERFLOW, "Value too large for defined data type"},
    {EIDRM, "Identifier removed"},
    {ENOMSG, "No message of desired type"},
    {EILSEQ, "Illegal byte sequence"},
    {EBADMSG, "Not a data message"},
    {EMULTIHOP, "Multihop attempted"},
    {ENODATA, "No data available"},
    {ENOLINK, "Link has been severed"},
    {ENOSR, "Out of streams resources"},
    {ENOSTR, "Device not a stream"},
    {EPROTO, "Protocol error"},
    {ETIME, "Timer expired"},
    {EOPNOTSUPP, "Operation not supported on transport endpoint"},
};

constexpr const char* kThreadTypeNames[] = {
    "Thread",
    "WThread",
    "LSThread",
    "RmtSockThread",
    "JobThread",
    "IPCJobThread",
    "WebJobThread",
    "WebJobExThread",
    "SockServer",
    "SecureSockServer",
    "DbgSockThread",
    "MonitSockThread",
    "SockClientMonitor",
    "HttpThread",
    "HttpServer",
    "FtpThread",
    "FtpServer",
    "RPCThread",
    "RpcSockThread",
    "LBSockThread",
    "HttpsThread",
    "HttpsServer",
    "FileRmt",
    "GenThread",
    "VtThread",
    "GenServer",
    "VtServer",
    "SockClientListener",
    "FileServerSockThread",
    "HttpCfgRefreshThread",
    "TCPServer",
    "TCPThread",
    "JobTCPThread",
    "RmtWTThread",
    "RudexTelnetServerThread",
    "RudexTelnetWTThread",
    "RudexRmtSockThread",
    "CompilerThread",
    "VtJobAppThread",
    "4GLJobThread",
    "SQLiteWThread",
    "SQLiteThread",
    "NorelRunThread",
    "RestServerThread",
};
static_assert(sizeof kThreadTypeNames / sizeof kThreadTypeNames[0] == ttRestServerThread + 1,
              "one name per thread kind");

}  // namespace

const char* GetOSerrnoStr(int error) {
  for (const ErrnoText& entry : kErrnoTexts)
    if (entry.error == error) return entry.text;
  return "UNKNOW ERROR (APPLE)";
}

const char* ThreadTypeStr(eThreadType type) {
  const unsigned index = static_cast<unsigned char>(type);
  if (index < sizeof kThreadTypeNames / sizeof kThreadTypeNames[0]) return kThreadTypeNames[index];
  return "*** UNKNOW ***";
}
