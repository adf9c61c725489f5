// File-error codes of system errors and the texts of all codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lib_base/diskman.h"
#include "test_hooks.h"

namespace {

class FileErrorTest : public HookedTest {};

TEST_F(FileErrorTest, EverySystemErrorOfTheTableHasItsCodeAndText) {
  struct Case {
    int error;
    VEKFileError code;
    const char* text;
  };
  const Case cases[] = {
      {EPERM, 691, "Unix : Operation not permitted."},
      {ENOENT, 161, "The system cannot find the file specified."},
      {ESRCH, 693, "Unix : No process matches the specified process ID."},
      {EINTR, 694, "Unix : Operation was interrupted by a system call."},
      {EIO, 695, "Unix : I/O error."},
      {ENXIO, 8,
       "Unix : O_NONBLOCK | O_WRONLY is set, the named file is a FIFO and no process has the file open for reading. "
       "Or, the file is a device special file and no corresponding device exists."},
      {E2BIG, 696, "Unix : Argument list too long."},
      {ENOEXEC, 697, "Unix : Invalid executable file format."},
      {EBADF, 4, "Unix : filedes is bad."},
      {ECHILD, 698, "Unix : There are no child processes."},
      {EDEADLK, 721, "Deadlock avoided, allocating a system resource would have resulted in a deadlock situation."},
      {ENOMEM, 7, "Unix : Out of memory (i.e. kernel memory)."},
      {EACCES, 13, "Access is denied."},
      {EFAULT, 6, "Unix : Bad address."},
      {ENOTBLK, 701, "Unix : Block device required."},
      {EBUSY, 702, "Unix : Requested device or resource is busy."},
      {EEXIST, 159, "The file exists."},
      {EXDEV, 704, "Unix : Invalid cross-device link."},
      {ENODEV, 705,
       "Unix : The wrong type of device was given to a function that expects a particular sort of device."},
      {ENOTDIR, 121, "The directory name is invalid."},
      {EISDIR, 52,
       "Win: The specified path name is invalid.\nLinux: Pathname refers to a directory and the access requested "
       "involved writing."},
      {EINVAL, 160, "The volume for a file was externally altered and the opened file is no longer valid."},
      {ENFILE, 709, "Unix : There are too many distinct file openings in the entire system."},
      {EMFILE, 710, "Unix : The current process has too many files open and can't open anymore"},
      {ENOTTY, 711, "Unix : Inappropriate I/O control operation."},
      {ETXTBSY, 712, "Unix : Text file busy."},
      {EFBIG, 713, "Unix : File is to large to this system."},
      {ENOSPC, 714, "Unix : No space left on device."},
      {ESPIPE, 715, "Unix : Invalid seek operation."},
      {EROFS, 86, "Win : The configuration registry key cannot be written."},
      {EMLINK, 717, "Unix : Too many links; the link count of a single file would become too large."},
      {EPIPE, 718, "Unix : Broken pipe, there is no process reading from the other end of a pipe."},
      {EDOM, 719, "Unix : Numerical argument out of domain."},
      {ERANGE, 720, "Unix : Numerical result out of range."},
      {EAGAIN, 699, "Unix : Resource temporarily unavailable."},
      {EINPROGRESS, 798,
       "Unix : An operation that cannot complete immediately was initiated on an object that has non-blocking mode "
       "selected."},
      {EALREADY, 797, "Unix : An operation is already in progress on an object that has non-blocking mode selected."},
      {ENOTSOCK, 771, "Unix :  A file that isn't a socket was specified when a socket is required."},
      {EDESTADDRREQ, 772, "Unix : No default destination address was set for the socket."},
      {EMSGSIZE, 773, "Unix : The size of a message sent on a socket was larger than the supported maximum size."},
      {EPROTOTYPE, 774, "Unix : The socket type does not support the requested communications protocol."},
      {ENOPROTOOPT, 775,
       "Unix : You specified a socket option that doesn't make sense for the particular protocol being used by the "
       "socket"},
      {EPROTONOSUPPORT, 776, "Unix : The socket domain does not support the requested communications protocol."},
      {ESOCKTNOSUPPORT, 777, "Unix : The socket type is not supported."},
      {EPFNOSUPPORT, 779, "Unix : The socket communications protocol family you requested is not supported."},
      {EAFNOSUPPORT, 780, "Unix : The address family specified for a socket is not supported."},
      {EADDRINUSE, 781, "Unix : The requested socket address is already in use."},
      {EADDRNOTAVAIL, 782, "Unix : The requested socket address is not available."},
      {ENETDOWN, 783, "Unix : A socket operation failed because the network was down."},
      {ENETUNREACH, 784,
       "Unix : A socket operation failed because the subnet containing the remote host was unreachable"},
      {ENETRESET, 785, "Unix : A network connection was reset because the remote host crashed."},
      {ECONNABORTED, 786, "Unix : A network connection was aborted locally."},
      {ECONNRESET, 787, "Unix : Connection reset by peer."},
      {ENOBUFS, 788, "Unix : The kernel's buffers for I/O operations are all in use."},
      {EISCONN, 789, "Unix : You tried to connect a socket that is already connected."},
      {ENOTCONN, 790, "Unix : Transport endpoint is not connected, the socket is not connected to anything."},
      {ESHUTDOWN, 791, "Unix : The socket has already been shut down."},
      {ETOOMANYREFS, 792, "Unix : Too many references: cannot splice."},
      {ETIMEDOUT, 793, "Unix : Connection timed out."},
      {ECONNREFUSED, 794, "Unix : Connection refused."},
      {ELOOP, 5, "Unix : Too many symbolic links encountered while traversing the path."},
      {ENAMETOOLONG, 163, "The file name or extension is too long."},
      {EHOSTDOWN, 795, "Unix : The remote host for a requested network connection is down."},
      {EHOSTUNREACH, 796, "Unix : The remote host for a requested network connection is not reachable."},
      {ENOTEMPTY, 118, "The directory is not empty."},
      {EUSERS, 770, "Unix : The file quota system is confused because there are too many users."},
      {EDQUOT, 805, "Unix : Disk quota exceeded."},
      {ESTALE, 799, "Unix : Stale NFS file handle."},
      {EREMOTE, 749, "Unix : Object is remote."},
      {ENOLCK, 723, "Unix : No file lock available."},
      {ENOSYS, 724, "Unix : Function not supported in this implementation."},
      {EOVERFLOW, 758, "Unix : Value too large for defined data type."},
      {EIDRM, 727, "Unix : Identifier removed."},
      {ENOMSG, 726, "Unix : No message of desired type."},
      {EILSEQ, 767, "Unix : Invalid or incomplete multibyte or wide character"},
      {EBADMSG, 757, "Unix : Bad message."},
      {EMULTIHOP, 755, "Unix : Multihop attempted."},
      {ENODATA, 744, "Unix : No data available."},
      {ENOLINK, 750, "Unix : Link has been severed."},
      {ENOSR, 746, "Unix : Out of streams resources"},
      {ENOSTR, 743, "Unix : Device not a stream."},
      {EPROTO, 754, "Unix : Protocol error."},
      {ETIME, 745, "Unix : Timer expired."},
      {EOPNOTSUPP, 778, "Unix : The operation you requested is not supported."},
  };
  tDiskManLocalAbs dm("", "");
  for (const Case& c : cases) {
    EXPECT_EQ(dm.hostToFE(c.error, "t.cpp", 1), c.code) << c.error;
    EXPECT_STREQ(dm.FileErrorStr(c.code), c.text) << c.code;
  }
  EXPECT_EQ(dm.hostToFE(EWOULDBLOCK, "t.cpp", 1), 699);
  EXPECT_EQ(dm.hostToFE(0, "t.cpp", 1), 0);
  EXPECT_EQ(dm.hostToFE(-1, "t.cpp", 1), -1);
  EXPECT_TRUE(testhooks::Prints().empty());
}

TEST_F(FileErrorTest, UnexpectedSystemErrorsAreNamedOnTheConsole) {
  tDiskManLocalAbs dm("", "");
  for (int error : {ECANCELED, ENOKEY, 5000}) {
    testhooks::Clear();
    EXPECT_EQ(dm.hostToFE(error, "src.cpp", 42), -1);
    const auto prints = testhooks::Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0], "*** hostToFE() cod [" + std::to_string(error) + "] called from [src.cpp:42] unexpected.\n");
  }
}

TEST_F(FileErrorTest, TextsOfAllCodes) {
  tDiskManLocalAbs dm("", "");
  struct Case {
    VEKFileError code;
    const char* text;
  };
  const Case cases[] = {
      {-1, "Operation failed or undefined error"},
      {0, "Operation sucess"},
      {1, "Unexpected error code"},
      {3, "Unexpected error code"},
      {692, "Unexpected error code"},
      {707, "Unexpected error code"},
      {819, "Unexpected error code"},
      {-2, "Unexpected error code"},
      {100000, "Unexpected error code"},
  };
  for (const Case& c : cases) EXPECT_STREQ(dm.FileErrorStr(c.code), c.text) << c.code;

  // Every code of the table has a text of its own kind: the system's errors
  // above 690, another system's below (with the few named exceptions).
  for (VEKFileError code = 1; code <= 818; ++code) {
    const std::string text = dm.FileErrorStr(code);
    ASSERT_FALSE(text.empty()) << code;
    if (text == "Unexpected error code") {
      EXPECT_TRUE(code == 1 || code == 3 || code == 692 || code == 707) << code;
    } else if (code >= 691 && code <= 814) {
      EXPECT_TRUE(text.rfind("Unix : ", 0) == 0 || code == 721) << code << ' ' << text;
    } else if (code >= 815) {
      EXPECT_EQ(text.rfind("Win : ", 0), 0u) << code << ' ' << text;
    }
  }
}

}  // namespace
