#include "orvanels/serializer.h"

#include <stdexcept>

#include "orvanels/log.h"

namespace {

void Expect(bool ok, const char* type) {
  if (!ok) throw std::invalid_argument(type);
}

}  // namespace

void Reflect(Reader& visitor, uint8_t& value) {
  Expect(visitor.IsInt(), "uint8_t");
  value = static_cast<uint8_t>(visitor.GetInt());
}
void Reflect(Writer& visitor, uint8_t& value) { visitor.Int(value); }

void Reflect(Reader& visitor, unsigned short& value) {
  Expect(visitor.IsInt(), "unsigned short");
  value = static_cast<unsigned short>(visitor.GetInt());
}

void Reflect(Reader& visitor, int& value) {
  Expect(visitor.IsInt(), "int");
  value = visitor.GetInt();
}
void Reflect(Writer& visitor, int& value) { visitor.Int(value); }

void Reflect(Reader& visitor, unsigned& value) {
  Expect(visitor.IsUint64(), "unsigned");
  value = visitor.GetUint32();
}
void Reflect(Writer& visitor, unsigned& value) { visitor.Uint32(value); }

void Reflect(Reader& visitor, long& value) {
  Expect(visitor.IsInt64(), "long");
  value = visitor.GetInt64();
}

void Reflect(Reader& visitor, unsigned long& value) {
  Expect(visitor.IsUint64(), "unsigned long");
  value = visitor.GetUint64();
}
void Reflect(Writer& visitor, unsigned long& value) { visitor.Uint64(value); }

void Reflect(Reader& visitor, bool& value) {
  Expect(visitor.IsBool(), "bool");
  value = visitor.GetBool();
}
void Reflect(Writer& visitor, bool& value) { visitor.Bool(value); }

void Reflect(Reader& visitor, std::string& value) {
  Expect(visitor.IsString(), "std::string");
  value = visitor.GetString();
  // Editors on some systems prefix paths with a left-to-right embedding mark.
  static constexpr std::string_view kLeftToRightEmbedding = "\xE2\x80\xAA";
  if (value.compare(0, kLeftToRightEmbedding.size(), kLeftToRightEmbedding) == 0)
    value.erase(0, kLeftToRightEmbedding.size());
}
void Reflect(Writer& visitor, std::string& value) { visitor.String(value.data(), value.size()); }
void Reflect(Writer& visitor, std::string_view& value) {
  if (value.empty())
    visitor.String("");
  else
    visitor.String(value.data(), value.size());
}

void Reflect(Writer& visitor, JsonNull&) { visitor.Null(); }

void Reflect(Reader& visitor, SerializeFormat& value) {
  std::string text = visitor.GetString();
  if (!text.empty() && text[0] == 'm') {
    LOG_ERROR("*** Formato MessagePack nao habilitado ***");
    return;
  }
  value = SerializeFormat::Json;
}
void Reflect(Writer& visitor, SerializeFormat& value) {
  switch (value) {
    case SerializeFormat::Json:
      visitor.String("json");
      break;
  }
}
