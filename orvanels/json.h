// The JSON visitors over rapidjson. Only the units that parse or print JSON
// include this header; records see the abstract Reader and Writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "orvanels/serializer.h"

// Parses one JSON value (standard JSON, UTF-8) into `document` without
// recursion, so no nesting depth can exhaust the stack; false when `text`
// is not one JSON value.
bool ParseJson(rapidjson::Document& document, std::string_view text);

// `text` rewritten as compact JSON, also without recursion; nothing when it
// is not one JSON value.
std::optional<std::string> CompactJson(std::string_view text);

class JsonReader : public Reader {
 public:
  // `value` is not owned: the document must outlive the reader.
  explicit JsonReader(const rapidjson::Value* value) : m_(value) {}

  SerializeFormat Format() const override { return SerializeFormat::Json; }
  bool IsBool() override { return m_->IsBool(); }
  bool IsNull() override { return m_->IsNull(); }
  bool IsArray() override { return m_->IsArray(); }
  bool IsInt() override { return m_->IsInt(); }
  bool IsInt64() override { return m_->IsInt64(); }
  bool IsUint64() override { return m_->IsUint64(); }
  bool IsDouble() override { return m_->IsDouble(); }
  bool IsString() override { return m_->IsString(); }

  void GetNull() override {}
  bool GetBool() override { return m_->IsTrue(); }
  int GetInt() override { return static_cast<int>(LowBits()); }
  uint32_t GetUint32() override { return static_cast<uint32_t>(LowBits()); }
  int64_t GetInt64() override { return m_->IsInt64() ? m_->GetInt64() : static_cast<int64_t>(LowBits()); }
  uint64_t GetUint64() override { return m_->IsUint64() ? m_->GetUint64() : LowBits(); }
  double GetDouble() override { return m_->IsNumber() ? m_->GetDouble() : 0.0; }
  std::string GetString() override { return m_->IsString() ? std::string(m_->GetString()) : std::string(); }

  bool HasMember(const char* name) override { return m_->IsObject() && m_->HasMember(name); }
  std::unique_ptr<Reader> operator[](const char* name) override;
  void IterArray(std::function<void(Reader&)> fn) override;
  void DoMember(const char* name, std::function<void(Reader&)> fn) override;
  std::string GetPath() const override;

 private:
  // The integer's bits, whatever its JSON range (0 for a non-integer).
  uint64_t LowBits() const;

  const rapidjson::Value* m_;
  std::vector<const char*> path_;
};

// Compact JSON (no blanks, no line breaks) appended to a string buffer.
// What reaches the editor is valid UTF-8: each ill-formed sequence (its
// longest start that could still have become valid) becomes U+FFFD. The
// server's own files (the index cache) keep texts byte for byte instead,
// because a file name need not be UTF-8 and must read back as it was.
class JsonWriter : public Writer {
 public:
  enum class Utf8 { Replace, KeepBytes };
  explicit JsonWriter(rapidjson::Writer<rapidjson::StringBuffer>* m, Utf8 utf8 = Utf8::Replace)
      : m_(m), utf8_(utf8) {}

  SerializeFormat Format() const override { return SerializeFormat::Json; }
  void Null() override { m_->Null(); }
  void Bool(bool value) override { m_->Bool(value); }
  void Int(int value) override { m_->Int(value); }
  void Uint32(uint32_t value) override { m_->Uint64(value); }
  void Int64(int64_t value) override { m_->Int64(value); }
  void Uint64(uint64_t value) override { m_->Uint64(value); }
  void Double(double value) override;
  void String(const char* text) override;
  void String(const char* text, size_t length) override;
  void StartArray(size_t) override { m_->StartArray(); }
  void EndArray() override { m_->EndArray(); }
  void StartObject() override { m_->StartObject(); }
  void EndObject() override { m_->EndObject(); }
  void Key(const char* name) override;

 private:
  rapidjson::Writer<rapidjson::StringBuffer>* m_;
  Utf8 utf8_;
};

// A value written as compact JSON text.
template <typename T>
std::string ToJson(T value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  JsonWriter json(&writer);
  Reflect(json, value);
  return std::string(buffer.GetString(), buffer.GetSize());
}
