#include "orvanels/lsp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include "orvanels/json.h"
#include "orvanels/log.h"
#include "orvanels/platform.h"
#include "orvanels/recorder.h"
#include "orvanels/secret_mask.h"
#include "orvanels/utils.h"

namespace orvane_lsp {
bool debugLog = false;
}  // namespace orvane_lsp

const MethodType kMethodType_Unknown = "$unknown";
const MethodType kMethodType_Cancel = "$/cancelRequest";
const MethodType kMethodType_Exit = "exit";
const MethodType kMethodType_TextDocumentPublishDiagnostics = "textDocument/publishDiagnostics";
const MethodType kMethodType_OrvaneServerQueryDbStatus = "$orvaneserver/queryDbStatus";

// Request ids.

std::string lsRequestId::ToString() const {
  switch (type) {
    case kInt:
      return isUnsigned ? std::to_string(static_cast<uint64_t>(value)) : std::to_string(value);
    case kString:
      return "\"" + text + "\"";
    default:
      return "null";
  }
}

void Reflect(Reader& visitor, lsRequestId& value) {
  value = lsRequestId();
  if (visitor.IsInt64()) {
    value.type = lsRequestId::kInt;
    value.value = visitor.GetInt64();
  } else if (visitor.IsUint64()) {
    value.type = lsRequestId::kInt;
    value.value = static_cast<int64_t>(visitor.GetUint64());
    value.isUnsigned = true;
  } else if (visitor.IsString()) {
    value.type = lsRequestId::kString;
    value.value = 0;
    value.text = visitor.GetString();
  }
}

void Reflect(Writer& visitor, lsRequestId& value) {
  switch (value.type) {
    case lsRequestId::kInt:
      if (value.isUnsigned)
        visitor.Uint64(static_cast<uint64_t>(value.value));
      else
        visitor.Int64(value.value);
      break;
    case lsRequestId::kString:
      visitor.String(value.text.data(), value.text.size());
      break;
    default:
      visitor.Null();
      break;
  }
}

// Outgoing messages.

std::string lsBaseOutMessage::Framed() {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  JsonWriter json(&writer);
  ReflectWriter(json);
  std::string framed = "Content-Length: " + std::to_string(buffer.GetSize()) + "\r\n\r\n";
  framed.append(buffer.GetString(), buffer.GetSize());
  return framed;
}

void lsBaseOutMessage::Write(std::ostream& out) {
  out << Framed();
  out.flush();
}

void Reflect(Writer& visitor, Out_ShowLogMessage& value) {
  ReflectNotification(visitor, value.jsonrpc, value.method(), value.params);
}

// Framing.

std::optional<char> ReadCharFromStdinBlocking() {
  int c = std::getchar();
  if (c == EOF) return std::nullopt;
  return static_cast<char>(c);
}

std::optional<std::string> ReadJsonRpcContentFrom(const std::function<std::optional<char>()>& readChar) {
  static constexpr std::string_view kContentLength = "Content-Length: ";
  static constexpr std::string_view kContentType = "Content-Type: ";
  int contentLength = -1;
  for (;;) {
    std::string line;
    bool sawCarriageReturn = false;
    for (;;) {
      std::optional<char> c = readChar();
      if (!c) return std::nullopt;
      if (!sawCarriageReturn && *c == '\r') {
        sawCarriageReturn = true;
      } else if (sawCarriageReturn && *c == '\n') {
        break;
      } else {
        line += *c;
      }
    }
    if (line.empty()) break;
    if (StartsWith(line, kContentLength)) {
      // As atoi: blanks, a sign, digits up to the first other byte. Values
      // out of range saturate instead of wrapping into a wrong length.
      long parsed = std::strtol(line.c_str() + kContentLength.size(), nullptr, 10);
      contentLength = parsed > INT32_MAX ? INT32_MAX : parsed < INT32_MIN ? INT32_MIN : static_cast<int>(parsed);
    } else if (!StartsWith(line, kContentType)) {
      return std::nullopt;
    }
  }
  if (contentLength == -1) return std::nullopt;

  std::string content;
  if (contentLength > 0) content.reserve(std::min(contentLength, 1 << 20));
  for (int i = 0; i < contentLength; ++i) {
    std::optional<char> c = readChar();
    if (!c) return std::nullopt;
    content += *c;
  }
  if (orvane_lsp::debugLog) LOG_INFO("ReadJsonRpcContentFrom: [%s]", MaskCredentials(content).c_str());
  RecordInput(content);
  return content;
}

// Registry.

namespace {

// A request for a method that has no record of its own.
struct In_UnknownRequest : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType_Unknown; }
};

}  // namespace

MessageRegistry* MessageRegistry::instance() {
  static MessageRegistry* registry = new MessageRegistry();
  return registry;
}

std::optional<std::string> MessageRegistry::ReadMessageFromStdin(std::unique_ptr<InMessage>* message) {
  std::optional<std::string> content = ReadJsonRpcContentFrom(&ReadCharFromStdinBlocking);
  if (!content) ExitProcess(1);

  if (orvane_lsp::debugLog) {
    std::string masked = MaskCredentials(*content);
    LOG_INFO("\n*\n* ==========\n* front --> ls: <%.*s>\n* ----------\n*\n*", static_cast<int>(masked.size()),
             masked.c_str());
    LOG_INFO("JSON: %s", masked.c_str());
  }

  std::string_view body = *content;
  if (StartsWith(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
  rapidjson::Document document;
  if (!ParseJson(document, body)) ExitProcess(1);

  if (orvane_lsp::debugLog) {
    LOG_INFO("apos Parse");
    LOG_INFO("@@@@@@@@ input serializado:%s", MaskCredentials(CompactJson(body).value_or("")).c_str());
  }

  JsonReader reader(&document);
  return Parse(reader, message);
}

std::optional<std::string> MessageRegistry::Parse(Reader& visitor, std::unique_ptr<InMessage>* message) {
  // Only JSON-RPC 2.0 objects are served.
  auto version = visitor["jsonrpc"];
  if (!visitor.HasMember("jsonrpc") || !version->IsString() || version->GetString() != "2.0") ExitProcess(1);

  // A method that is not a string counts as a missing one.
  auto methodReader = visitor["method"];
  std::string method = methodReader->IsString() ? methodReader->GetString() : std::string();

  auto it = allocators.find(method);
  if (it == allocators.end()) {
    if (orvane_lsp::debugLog) LOG_INFO("*** Unable to find registered handler for method '%s' ***", method.c_str());
    // A request is owed an answer even for a method nobody serves: keep its
    // id. Notifications, and replies of the client (an id, no method), are
    // dropped.
    if (methodReader->IsString()) {
      auto unknown = std::make_unique<In_UnknownRequest>();
      ReflectMember(visitor, "id", unknown->id);
      if (unknown->id.HasValue()) *message = std::move(unknown);
    }
    return "Unable to find registered handler for method '" + method + "'";
  }

  try {
    it->second(visitor, message);
  } catch (const std::invalid_argument& e) {
    return "Fail to parse '" + method + "' " + visitor.GetPath() + ", expected " + e.what();
  }
  if (orvane_lsp::debugLog) LOG_INFO("==== methodType: %s", (*message)->GetMethodType());
  return std::nullopt;
}

// Protocol records.

lsDocumentUri lsDocumentUri::FromPath(const AbsolutePath& path) {
  lsDocumentUri uri;
  uri.SetPath(path);
  return uri;
}

void lsDocumentUri::SetPath(const AbsolutePath& path) {
  std::string text;
  // A path that the code page cannot carry whole keeps its own bytes rather
  // than losing its tail.
  if (!Conversion::instance().fromCodeToUtf8(path.path, text)) {
    LOG_WARNING("Cannot convert the path %s to UTF-8", path.path.c_str());
    text = path.path;
  }
  size_t colon = text.find(':');
  if (colon == 1) text.replace(1, 1, "%3A");

  static const char kHex[] = "0123456789ABCDEF";
  uriText = "file://";
  static constexpr std::string_view kEscaped = " #$&()+,;?@";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && kEscaped.find(c) == std::string_view::npos) {
      uriText += c;
      continue;
    }
    uriText += '%';
    uriText += kHex[byte >> 4];
    uriText += kHex[byte & 15];
  }
}

std::string lsDocumentUri::GetRawPath() const {
  if (!StartsWith(uriText, "file:///")) return uriText;
  std::string decoded;
  for (size_t i = 7; i < uriText.size(); ++i) {
    char c = uriText[i];
    int high = -1, low = -1;
    if (c == '%' && i + 2 < uriText.size()) {
      high = HexDigitValue(uriText[i + 1]);
      low = HexDigitValue(uriText[i + 2]);
    }
    if (high >= 0 && low >= 0) {
      decoded += static_cast<char>((high << 4) | low);
      i += 2;
    } else if (c == '\\') {
      decoded += '/';
    } else {
      decoded += c;
    }
  }
  std::string path;
  if (!Conversion::instance().fromUtf8ToCode(decoded, path)) {
    LOG_WARNING("Cannot convert the path %s to the file system code page", decoded.c_str());
    return decoded;
  }
  return path;
}

AbsolutePath lsDocumentUri::GetAbsolutePath() const {
  if (auto path = NormalizePath(GetRawPath(), false, true)) return *path;
  return AbsolutePath();
}

void Reflect(Reader& visitor, lsDocumentUri& value) { Reflect(visitor, value.uriText); }
void Reflect(Writer& visitor, lsDocumentUri& value) { Reflect(visitor, value.uriText); }

bool lsLocation::operator==(const lsLocation& rhs) const {
  return uri == rhs.uri && range.start == rhs.range.start && range.end == rhs.range.end;
}

bool lsLocation::operator<(const lsLocation& rhs) const {
  auto key = [](const lsLocation& l) {
    return std::tie(l.uri.uriText, l.range.start.line, l.range.start.character, l.range.end.line,
                    l.range.end.character);
  };
  return key(*this) < key(rhs);
}

Directory::Directory(const AbsolutePath& directory) : path(directory.path) { EnsureEndsInSlash(path); }

void Reflect(Writer& visitor, lsMarkedString& value) {
  if (!value.language) {
    Reflect(visitor, value.value);
    return;
  }
  visitor.StartObject();
  ReflectMember(visitor, "language", value.language);
  ReflectMember(visitor, "value", value.value);
  visitor.EndObject();
}
