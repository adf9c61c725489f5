#include "lib_base/netclient.h"

#include <cstdio>

#include "lib_base/vektr.h"

// One line per code, in code order.
static const char* const kSocketErrorTexts[] = {
    "Operation completed successfully.",  // 0
    "Operation failed.",  // 1
    "The connection failed.",  // 2
    "The connection was rejected.",  // 3
    "The connection was terminated.",  // 4
    "The connection timed-out.",  // 5
    "There was no connection.",  // 6
    "Name lookup failed.",  // 7
    "Data port could not be opened.",  // 8
    "Accept failed.",  // 9
    "The request was denied by the server.",  // 10
    "The request is not supported by the server.",  // 11
    "There was no response from the server.",  // 12
    "Permission denied by the server.",  // 13
    "The Server failed to connect on the data port.",  // 14
    "The socket is not opened.",  // 15
    "The socket is already opened or in use.",  // 16
    "The socket creation failed.",  // 17
    "The socket binding to local port failed.",  // 18
    "The socket connection failed.",  // 19
    "A timeout occurred.",  // 20
    "A receive socket error occurred.",  // 21
    "Winsock send command failed.",  // 22
    "The listen process failed.",  // 23
    "A client socket closure  caused a failure.",  // 24
    "A server socket closure caused failure.",  // 25
    "An error occurred as a result of an invalid file type.",  // 26
    "An error occurred as a result of not being able to open a file.",  // 27
    "An error occurred as a result of not being able to create a file.",  // 28
    "A file read error occurred.",  // 29
    "A file write error occurred.",  // 30
    "Error trying to close file.",  // 31
    "There was no output file name provided, and no output file name was included with the attachment.",  // 32
    "File format error.",  // 33
    "Get temporary file name failed.",  // 34
    "An error resulted due to the buffer being too short.",  // 35
    "An error resulted due to a NULL buffer",  // 36
    "An error occurred as a result of an invalid or negative response.",  // 37
    "There was no response.",  // 38
    "The index value was out of range.",  // 39
    "The user name was invalid.",  // 40
    "The password was invalid.",  // 41
    "This is a malformed message.",  // 42
    "Invalid format.",  // 43
    "Not a MIME file.",  // 44
    "A bad URL was given.",  // 45
    "An invalid command.",  // 46
    "MAIL command failed.",  // 47
    "The RETR command failed.",  // 48
    "The PORT command failed.",  // 49
    "The LIST command failed.",  // 50
    "The STOR command failed.",  // 51
    "The DATA command failed.",  // 52
    "The USER command failed.",  // 53
    "The HELLO command failed.",  // 54
    "The PASS command failed.",  // 55
    "The STAT command failed.",  // 56
    "The ZOZ command failed.",  // 57
    "The UIDL command failed.",  // 58
    "The DELE command failed.",  // 59
    "The RSET command failed.",  // 60
    "The XOVER command failed.",  // 61
    "The USER command was not accepted.",  // 62
    "The PASS command was not accepted.",  // 63
    "The ACCT command was not accepted.",  // 64
    "The RNFR command not accepted.",  // 65
    "The RNTO command not accepted.",  // 66
    "The RCPT command failed. The specified account does not exsist.",  // 67
    "Bad article, posting rejected by server",  // 68
    "Posting is not allowed.",  // 69
    "Posting rejected by server",  // 70
    "AUTHINFO USER command failed.",  // 71
    "AUTHINFO PASS command failed.",  // 72
    "The XOVER command failed.",  // 73
    "Can't open message data source.",  // 74
    "Close message data source failed.",  // 75
    "Failed to write a line to the message data source.",  // 76
    "Failed to read a line from the message data source.",  // 77
    "There is no any attachments in the message data source.",  // 78
    "Message body exceeds maximum length.",  // 79
    "Failed to add attachment to the message.",  // 80
    "Failed to open data source.",  // 81
    "Failed to close data source.",  // 82
    "Failed to write to the data source.",  // 83
    "Invalid character in the stream.",  // 84
    "Too many characters on one line.",  // 85
    "Server login failed. Username or password invalid.",  // 86
    "NOOP command failed.",  // 87
    "Command unknown or arguments invalid.",  // 88
    "Unknown response.",  // 89
    "You must login first.",  // 90
    "You must select the mailbox first.",  // 91
    "Unable to load the required RAS DLLs",  // 92
    "An error occurred during the dialing process",  // 93
    "An error occurred when attempting to dial",  // 94
    "An invalid RAS handle was given",  // 95
    "An error occurred when performing a RAS enumeration",  // 96
    "An invalid or non-existant RAS entry name was given",  // 97
    "Aborted by user.",  // 98
    "A bad hostname format.",  // 99
    "The address is not valid.",  // 100
    "The address format is not valid.",  // 101
    "User terminated the process.",  // 102
    "The authorized name server was not found.",  // 103
    "Failed to set the server name.",  // 104
    "Parameter too long.",  // 105
    "Invalid value of the parameter.",  // 106
    "Get temorary filename failed.",  // 107
    "Out of memory.",  // 108
    "Update of group information failed.",  // 109
    "No selected news group.",  // 110
    "Internal error.",  // 111
    "Already in use.",  // 112
    "No current message set.",  // 113
    "The Quote Command was empty",  // 114
    "The REST command is not supported by the server",  // 115
    "Failed to load system information.",  // 116
    "Failed to load user information.",  // 117
    "with this name is alredy existing.",  // 118
    "with this name is alredy existing.",  // 119
    "Authentication failed.",  // 120
    "Server not capable to do authentication (Extended SMTP needed).",  // 121
    "Authentication method is not supported, only LOGIN and NTLM are supported",  // 122
    "Not found STARTTLS in server response.",  // 123
    "TLS not available due to temporary reason.",  // 124
    "Error opening the certificate file.",  // 125
};
static_assert(sizeof(kSocketErrorTexts) / sizeof(kSocketErrorTexts[0]) == 126, "codes 0 to 125");

const char* GetSocketErrorString(int code) {
  if (code >= 0 && code < 126) return kSocketErrorTexts[code];
  // Per thread, so that two threads never mix their texts.
  static thread_local char unexpected[50];
  snprintf(unexpected, sizeof unexpected, "%s (%d) %s", vekTr("Error code").Str(), code,
           vekTr("is unexpected.").Str());
  return unexpected;
}

tCriticalSection tSocketPorts::spMutex;

tSocketPorts* tSocketPorts::instance() {
  static tSocketPorts* registry = nullptr;
  tCSLocker hold(spMutex);
  if (!registry) registry = new tSocketPorts();
  return registry;
}

int tSocketPorts::getPort(int kind, bool& flagA, bool& flagB) const {
  if (kind < 1 || kind > 4) {
    flagA = false;
    flagB = false;
    return -1;
  }
  flagA = flags[kind - 1];
  flagB = kind == 1 ? flags[4] : false;
  return ports[kind - 1];
}
