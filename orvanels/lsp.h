// JSON-RPC messages of the language server: request ids, the incoming and
// outgoing record bases, the method registry, the framing on standard input
// and output, and the protocol records that most requests carry.
//
// Threads: the registry is filled during static initialisation and then only
// read, by the standard-input thread. Out-message records are plain values
// that any thread may build and write to its own stream.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "orvanels/absolute_path.h"
#include "orvanels/serializer.h"

namespace orvane_lsp {
// Turns on the protocol trace lines in the log.
extern bool debugLog;
}  // namespace orvane_lsp

// A method type is a pointer to a static text; two are the same method only
// when the pointers are equal.
using MethodType = const char*;
extern const MethodType kMethodType_Unknown;
extern const MethodType kMethodType_Cancel;
extern const MethodType kMethodType_Exit;
extern const MethodType kMethodType_TextDocumentPublishDiagnostics;
extern const MethodType kMethodType_OrvaneServerQueryDbStatus;

// The id of a request, kept exactly as the client sent it so that the reply
// matches: a number keeps its full 64-bit value, a text stays that text.
struct lsRequestId {
  enum Type { kNone = 0, kInt = 1, kString = 2 };
  Type type = kNone;
  int64_t value = -1;        // kInt (and -1 for kNone)
  bool isUnsigned = false;   // kInt above the signed 64-bit range: value holds the bits
  std::string text;          // kString

  bool HasValue() const { return type != kNone; }
  // The id as it appears in JSON, for the log ("7", "\"abc\"", "null").
  std::string ToString() const;
  bool operator==(const lsRequestId& rhs) const {
    return type == rhs.type && value == rhs.value && isUnsigned == rhs.isUnsigned && text == rhs.text;
  }
};
void Reflect(Reader& visitor, lsRequestId& value);
void Reflect(Writer& visitor, lsRequestId& value);

// Base of every incoming record.
struct InMessage {
  virtual ~InMessage() = default;
  virtual MethodType GetMethodType() const = 0;
  virtual lsRequestId GetRequestId() const = 0;
};

struct RequestInMessage : public InMessage {
  lsRequestId id;
  lsRequestId GetRequestId() const override { return id; }
};

struct NotificationInMessage : public InMessage {
  lsRequestId GetRequestId() const override { return lsRequestId(); }
};

// Base of every outgoing record.
struct lsBaseOutMessage {
  virtual ~lsBaseOutMessage() = default;
  virtual void ReflectWriter(Writer& writer) = 0;

  // "Content-Length: N\r\n\r\n" and the compact JSON, then a flush.
  void Write(std::ostream& out);
  // The same framed text, as a string.
  std::string Framed();
};

template <typename TDerived>
struct lsOutMessage : lsBaseOutMessage {
  std::string jsonrpc = "2.0";

  void ReflectWriter(Writer& writer) override { Reflect(writer, static_cast<TDerived&>(*this)); }
};

// Writes a notification record: {"jsonrpc", "method", "params"}.
template <typename TParams>
void ReflectNotification(Writer& visitor, std::string& jsonrpc, std::string method, TParams& params) {
  visitor.StartObject();
  ReflectMember(visitor, "jsonrpc", jsonrpc);
  ReflectMember(visitor, "method", method);
  ReflectMember(visitor, "params", params);
  visitor.EndObject();
}

struct Out_Error : public lsOutMessage<Out_Error> {
  struct lsResponseError {
    int code = 0;
    std::string message;
  };

  lsRequestId id;
  lsResponseError error;
};
REFLECT_STRUCT(Out_Error::lsResponseError, code, message)
REFLECT_STRUCT(Out_Error, jsonrpc, id, error)

enum class lsMessageType : int32_t { Error = 1, Warning = 2, Info = 3, Log = 4 };
REFLECT_TYPE_PROXY(lsMessageType, int)

// "window/showMessage" or "window/logMessage".
struct Out_ShowLogMessage : public lsOutMessage<Out_ShowLogMessage> {
  enum class DisplayType : int32_t { Show = 0, Log = 1 };
  struct Params {
    lsMessageType type = lsMessageType::Error;
    std::string message;
  };

  DisplayType displayType = DisplayType::Show;
  Params params;

  std::string method() const { return displayType == DisplayType::Log ? "window/logMessage" : "window/showMessage"; }
};
REFLECT_STRUCT(Out_ShowLogMessage::Params, type, message)
void Reflect(Writer& visitor, Out_ShowLogMessage& value);

// Method name -> allocator of that method's request record.
class MessageRegistry {
 public:
  using Allocator = std::function<void(Reader& visitor, std::unique_ptr<InMessage>* message)>;

  static MessageRegistry* instance();

  // Reads, parses and converts the next message on standard input. Empty on
  // success (with *message set), else an error text. Ends the process with
  // status 1 when the input ends or does not carry JSON-RPC 2.0.
  std::optional<std::string> ReadMessageFromStdin(std::unique_ptr<InMessage>* message);
  // Converts a parsed message. Empty on success; otherwise "Unable to find
  // registered handler for method '<m>'" (*message empty, or for a request a
  // record of kMethodType_Unknown that holds its id) or "Fail to parse
  // '<m>' <member path>, expected <type>" (*message partly read). Ends the
  // process with status 1 when the root is not JSON-RPC 2.0.
  std::optional<std::string> Parse(Reader& visitor, std::unique_ptr<InMessage>* message);

  std::unordered_map<std::string, Allocator> allocators;

 private:
  MessageRegistry() { allocators.max_load_factor(1.0f); }
};

// One static instance per request record type registers that type.
template <typename T>
struct MessageRegistryRegister {
  MessageRegistryRegister() {
    T dummy;
    std::string method = dummy.GetMethodType();
    MessageRegistry::instance()->allocators[method] = [](Reader& visitor, std::unique_ptr<InMessage>* message) {
      *message = std::make_unique<T>();
      // Members are read into the stored record, so that a failure leaves
      // what was read (the id above all) to the caller.
      Reflect(visitor, static_cast<T&>(**message));
    };
  }
};
#define REGISTER_IN_MESSAGE(type) static MessageRegistryRegister<type> type##_registration_;

// The next byte of standard input; empty at its end or on a read error.
std::optional<char> ReadCharFromStdinBlocking();
// One framed message's body through `readChar`; empty when no well-formed
// message could be read. The header ends at an empty line; a line ends only
// at a line feed that follows a carriage return.
std::optional<std::string> ReadJsonRpcContentFrom(const std::function<std::optional<char>()>& readChar);

// Protocol records.

struct lsPosition {
  int line = 0;
  int character = 0;
  bool operator==(const lsPosition& rhs) const { return line == rhs.line && character == rhs.character; }
};
REFLECT_STRUCT(lsPosition, line, character)

struct lsRange {
  lsPosition start;
  lsPosition end;
};
REFLECT_STRUCT(lsRange, start, end)

// A document address exactly as sent or received.
struct lsDocumentUri {
  static lsDocumentUri FromPath(const AbsolutePath& path);

  // "file://" and the path in UTF-8, percent-encoding the bytes that URIs
  // reserve and every byte from 0x80.
  void SetPath(const AbsolutePath& path);
  // The decoded path in the file system's code page; other schemes unchanged.
  std::string GetRawPath() const;
  AbsolutePath GetAbsolutePath() const;

  bool operator==(const lsDocumentUri& rhs) const { return uriText == rhs.uriText; }

  std::string uriText;
};
void Reflect(Reader& visitor, lsDocumentUri& value);
void Reflect(Writer& visitor, lsDocumentUri& value);

struct lsLocation {
  lsDocumentUri uri;
  lsRange range;

  bool operator==(const lsLocation& rhs) const;
  bool operator<(const lsLocation& rhs) const;
};
REFLECT_STRUCT(lsLocation, uri, range)

// An absolute folder path that ends in "/".
struct Directory {
  explicit Directory(const AbsolutePath& path);
  bool operator==(const Directory& rhs) const { return path == rhs.path; }

  std::string path;
};

// A bare JSON string without a language, {"language", "value"} with one.
struct lsMarkedString {
  std::optional<std::string> language;
  std::string value;
};
void Reflect(Writer& visitor, lsMarkedString& value);

// The "data" of a server error reply.
struct lsDataError {
  int error_number = 0;
  std::string data;
};
REFLECT_STRUCT(lsDataError, error_number, data)
