#include "orvanels/index_file.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "orvanels/json.h"
#include "orvanels/log.h"

void Reflect(Reader& visitor, LanguageId& value) {
  int number = -1;
  ::Reflect(visitor, number);
  if (number < static_cast<int>(LanguageId::Unknown) || number > static_cast<int>(LanguageId::Norel))
    throw std::invalid_argument("LanguageId");
  value = static_cast<LanguageId>(number);
}
void Reflect(Writer& visitor, LanguageId& value) {
  int number = static_cast<int>(value);
  ::Reflect(visitor, number);
}

void Reflect(Reader& visitor, Range& value) {
  std::vector<int> numbers;
  ::Reflect(visitor, numbers);
  if (numbers.size() != 4) throw std::invalid_argument("Range");
  for (int number : numbers)
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max())
      throw std::invalid_argument("Range");
  value = Range(Position(static_cast<int16_t>(numbers[0]), static_cast<int16_t>(numbers[1])),
                Position(static_cast<int16_t>(numbers[2]), static_cast<int16_t>(numbers[3])));
}
void Reflect(Writer& visitor, Range& value) {
  visitor.StartArray(4);
  for (int number : {value.start.line, value.start.column, value.end.line, value.end.column}) visitor.Int(number);
  visitor.EndArray();
}

void Reflect(Writer& visitor, uint16_t& value) {
  unsigned number = value;
  ::Reflect(visitor, number);
}

std::string Serialize(SerializeFormat format, IndexFile& file) {
  switch (format) {
    case SerializeFormat::Json: {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      // Paths go into the cache as the file system spells them.
      JsonWriter json(&writer, JsonWriter::Utf8::KeepBytes);
      Reflect(json, file);
      return std::to_string(IndexFile::kMajorVersion) + "\n" + std::string(buffer.GetString(), buffer.GetSize());
    }
  }
  return std::string();
}

std::unique_ptr<IndexFile> Deserialize(SerializeFormat format, const AbsolutePath& path, const std::string& serialized,
                                       const std::string& fileContents, std::optional<int> expectedVersion) {
  if (format != SerializeFormat::Json) return nullptr;
  size_t lineEnd = serialized.find('\n');
  if (lineEnd == std::string::npos) return nullptr;
  if (expectedVersion) {
    int version = 0;
    const char* first = serialized.data();
    const char* last = first + lineEnd;
    auto [end, error] = std::from_chars(first, last, version);
    if (error != std::errc() || end != last || version != *expectedVersion) return nullptr;
  }

  // Iterative: a deeply nested text must not exhaust the stack.
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(serialized.data() + lineEnd + 1, serialized.size() - lineEnd - 1);
  if (document.HasParseError()) return nullptr;

  auto file = std::make_unique<IndexFile>(path);
  JsonReader reader(&document);
  try {
    if (!document.IsObject()) throw std::invalid_argument("object");
    Reflect(reader, *file);
  } catch (const std::invalid_argument& e) {
    LOG_INFO("'%s': failed to deserialize %s.\n%s", path.path.c_str(), reader.GetPath().c_str(), e.what());
    return nullptr;
  }
  file->path = path;
  file->fileContents = fileContents;
  return file;
}
