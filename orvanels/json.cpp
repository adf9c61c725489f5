#include "orvanels/json.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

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

void JsonWriter::String(const char* text) { m_->String(text, static_cast<rapidjson::SizeType>(std::strlen(text))); }

void JsonWriter::String(const char* text, size_t length) {
  m_->String(text ? text : "", static_cast<rapidjson::SizeType>(length));
}
