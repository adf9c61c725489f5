#include "orvanels/json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

constexpr rapidjson::SizeType kMaxText = 0xFFFFFFFFu;

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// bytes there are ill-formed; `*consumed` then gets the length of the
// maximal start of a sequence (at least 1), which counts as one bad character.
size_t Utf8SequenceAt(std::string_view text, size_t i, size_t* consumed) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  *consumed = 1;
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) return 0;
    unsigned char byte = static_cast<unsigned char>(text[i + k]);
    if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
    *consumed = k + 1;
  }
  return length;
}

// `text` itself when it is valid UTF-8, else a copy in `scratch` with each
// ill-formed sequence replaced by U+FFFD.
std::string_view ValidUtf8(std::string_view text, std::string& scratch) {
  size_t i = 0, consumed = 0;
  while (i < text.size()) {
    size_t length = Utf8SequenceAt(text, i, &consumed);
    if (length == 0) break;
    i += length;
  }
  if (i == text.size()) return text;
  scratch.assign(text.substr(0, i));
  while (i < text.size()) {
    size_t length = Utf8SequenceAt(text, i, &consumed);
    if (length == 0) {
      scratch += "\xEF\xBF\xBD";
      i += consumed;
    } else {
      scratch.append(text.substr(i, length));
      i += length;
    }
  }
  return scratch;
}

rapidjson::SizeType TextSize(std::string_view text) {
  return static_cast<rapidjson::SizeType>(std::min<size_t>(text.size(), kMaxText));
}

}  // namespace

bool ParseJson(rapidjson::Document& document, std::string_view text) {
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return !document.HasParseError();
}

std::optional<std::string> CompactJson(std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  rapidjson::Reader reader;
  // As the document parser reads it: a leading byte-order mark is skipped.
  rapidjson::MemoryStream bytes(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  if (reader.Parse<rapidjson::kParseIterativeFlag>(stream, writer).IsError()) return std::nullopt;
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::unique_ptr<Reader> JsonReader::operator[](const char* name) {
  static const rapidjson::Value kNull;
  if (m_->IsObject()) {
    auto it = m_->FindMember(name);
    if (it != m_->MemberEnd()) return std::make_unique<JsonReader>(&it->value);
  }
  return std::make_unique<JsonReader>(&kNull);
}

void JsonReader::IterArray(std::function<void(Reader&)> fn) {
  if (!m_->IsArray()) throw std::invalid_argument("array");
  // Every element is reported as "0" in the member path.
  path_.push_back("0");
  const rapidjson::Value* saved = m_;
  for (auto& entry : saved->GetArray()) {
    m_ = &entry;
    fn(*this);
  }
  m_ = saved;
  path_.pop_back();
}

void JsonReader::DoMember(const char* name, std::function<void(Reader&)> fn) {
  // Not popped when fn throws: the path then names the failing member.
  path_.push_back(name);
  if (m_->IsObject()) {
    auto it = m_->FindMember(name);
    if (it != m_->MemberEnd()) {
      const rapidjson::Value* saved = m_;
      m_ = &it->value;
      fn(*this);
      m_ = saved;
    }
  }
  path_.pop_back();
}

std::string JsonReader::GetPath() const {
  std::string path;
  for (const char* name : path_) {
    path += '/';
    path += name;
  }
  return path;
}

uint64_t JsonReader::LowBits() const {
  if (m_->IsUint64()) return m_->GetUint64();
  if (m_->IsInt64()) return static_cast<uint64_t>(m_->GetInt64());
  return 0;
}

void JsonWriter::Double(double value) {
  // JSON has no form for these; null keeps the output parseable.
  if (!std::isfinite(value)) {
    m_->Null();
    return;
  }
  m_->Double(value);
}

void JsonWriter::String(const char* text) { String(text, text ? std::strlen(text) : 0); }

void JsonWriter::String(const char* text, size_t length) {
  std::string scratch;
  std::string_view given(text ? text : "", text ? length : 0);
  std::string_view valid = utf8_ == Utf8::KeepBytes ? given : ValidUtf8(given, scratch);
  m_->String(valid.data(), TextSize(valid));
}

void JsonWriter::Key(const char* name) {
  std::string scratch;
  std::string_view given(name ? name : "");
  std::string_view valid = utf8_ == Utf8::KeepBytes ? given : ValidUtf8(given, scratch);
  m_->Key(valid.data(), TextSize(valid));
}
