// Two-way JSON reflection. A record lists its members once with
// REFLECT_STRUCT; the same list reads the record through a Reader and writes
// it through a Writer. Reading throws std::invalid_argument whose text names
// the expected type ("int", "std::string", "array", ...) at the first member
// of the wrong JSON type; the reader's GetPath() then names that member.
//
// The visitors are abstract so that this header needs no JSON library; the
// JSON implementations are in json.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SerializeFormat { Json = 0 };

// Stands for a JSON null (for example the result of the shutdown reply).
struct JsonNull {};

// A Reader is one thread's cursor over a parsed JSON value.
class Reader {
 public:
  virtual ~Reader() = default;
  virtual SerializeFormat Format() const = 0;

  virtual bool IsBool() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsInt() = 0;     // an integer within signed 32 bits
  virtual bool IsInt64() = 0;   // an integer within signed 64 bits
  virtual bool IsUint64() = 0;  // a non-negative integer within unsigned 64 bits
  virtual bool IsDouble() = 0;
  virtual bool IsString() = 0;

  virtual void GetNull() = 0;
  virtual bool GetBool() = 0;
  virtual int GetInt() = 0;  // low 32 bits
  virtual uint32_t GetUint32() = 0;
  virtual int64_t GetInt64() = 0;
  virtual uint64_t GetUint64() = 0;
  virtual double GetDouble() = 0;
  virtual std::string GetString() = 0;  // up to the first NUL byte

  virtual bool HasMember(const char* name) = 0;
  // A reader on the member's value, or on a null when there is no such member.
  virtual std::unique_ptr<Reader> operator[](const char* name) = 0;
  // Throws std::invalid_argument("array") when the value is not an array.
  virtual void IterArray(std::function<void(Reader&)> fn) = 0;
  // Calls fn on the member's value when the member exists. The member path
  // keeps `name` when fn throws, so the error can name where it happened.
  virtual void DoMember(const char* name, std::function<void(Reader&)> fn) = 0;

  // "/params/textDocument/uri": the members from the root to the current one.
  virtual std::string GetPath() const = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  virtual SerializeFormat Format() const = 0;

  virtual void Null() = 0;
  virtual void Bool(bool value) = 0;
  virtual void Int(int value) = 0;
  virtual void Uint32(uint32_t value) = 0;
  virtual void Int64(int64_t value) = 0;
  virtual void Uint64(uint64_t value) = 0;
  virtual void Double(double value) = 0;
  virtual void String(const char* text) = 0;
  virtual void String(const char* text, size_t length) = 0;
  virtual void StartArray(size_t count) = 0;
  virtual void EndArray() = 0;
  virtual void StartObject() = 0;
  virtual void EndObject() = 0;
  virtual void Key(const char* name) = 0;
};

// Basic types. Readers check the JSON type first.
void Reflect(Reader& visitor, uint8_t& value);
void Reflect(Writer& visitor, uint8_t& value);
void Reflect(Reader& visitor, unsigned short& value);
void Reflect(Reader& visitor, int& value);
void Reflect(Writer& visitor, int& value);
void Reflect(Reader& visitor, unsigned& value);
void Reflect(Writer& visitor, unsigned& value);
void Reflect(Reader& visitor, long& value);
void Reflect(Reader& visitor, unsigned long& value);
void Reflect(Writer& visitor, unsigned long& value);
void Reflect(Reader& visitor, bool& value);
void Reflect(Writer& visitor, bool& value);
void Reflect(Reader& visitor, std::string& value);  // drops a leading U+202A mark
void Reflect(Writer& visitor, std::string& value);
void Reflect(Writer& visitor, std::string_view& value);
void Reflect(Writer& visitor, JsonNull& value);
void Reflect(Reader& visitor, SerializeFormat& value);
void Reflect(Writer& visitor, SerializeFormat& value);

// Optional values: a JSON null leaves the optional as it was.
template <typename T>
void Reflect(Reader& visitor, std::optional<T>& value) {
  if (visitor.IsNull()) return;
  T item{};
  Reflect(visitor, item);
  value = std::move(item);
}
template <typename T>
void Reflect(Writer& visitor, std::optional<T>& value) {
  if (value)
    Reflect(visitor, *value);
  else
    visitor.Null();
}

// Lists: reading appends to what the list already holds.
template <typename T>
void Reflect(Reader& visitor, std::vector<T>& values) {
  visitor.IterArray([&](Reader& entry) {
    T item{};
    Reflect(entry, item);
    values.push_back(std::move(item));
  });
}
template <typename T>
void Reflect(Writer& visitor, std::vector<T>& values) {
  visitor.StartArray(values.size());
  for (auto& item : values) Reflect(visitor, item);
  visitor.EndArray();
}

// One member of a record. An absent member keeps its value when reading.
template <typename T>
void ReflectMember(Reader& visitor, const char* name, T& value) {
  visitor.DoMember(name, [&](Reader& member) { Reflect(member, value); });
}
template <typename T>
void ReflectMember(Writer& visitor, const char* name, T& value) {
  visitor.Key(name);
  Reflect(visitor, value);
}
// An empty optional member is left out of the JSON object.
template <typename T>
void ReflectMember(Writer& visitor, const char* name, std::optional<T>& value) {
  if (!value && visitor.Format() == SerializeFormat::Json) return;
  visitor.Key(name);
  Reflect(visitor, value);
}

// Enumerations travel as their 32-bit value.
#define REFLECT_TYPE_PROXY(type, as)                          \
  inline void Reflect(Reader& visitor, type& value) {         \
    as proxy = static_cast<as>(value);                        \
    Reflect(visitor, proxy);                                  \
    value = static_cast<type>(proxy);                         \
  }                                                           \
  inline void Reflect(Writer& visitor, type& value) {         \
    as proxy = static_cast<as>(value);                        \
    Reflect(visitor, proxy);                                  \
  }

// Records: REFLECT_STRUCT(type, member...) writes an object with the members
// in the order listed, and reads the same members.
inline void ReflectMemberStart(Reader&) {}
inline void ReflectMemberStart(Writer& visitor) { visitor.StartObject(); }
inline void ReflectMemberEnd(Reader&) {}
inline void ReflectMemberEnd(Writer& visitor) { visitor.EndObject(); }

#define NOREL_PARENS ()
#define NOREL_EXPAND(...) NOREL_EXPAND3(NOREL_EXPAND3(NOREL_EXPAND3(NOREL_EXPAND3(__VA_ARGS__))))
#define NOREL_EXPAND3(...) NOREL_EXPAND2(NOREL_EXPAND2(NOREL_EXPAND2(NOREL_EXPAND2(__VA_ARGS__))))
#define NOREL_EXPAND2(...) NOREL_EXPAND1(NOREL_EXPAND1(NOREL_EXPAND1(NOREL_EXPAND1(__VA_ARGS__))))
#define NOREL_EXPAND1(...) __VA_ARGS__
#define NOREL_FOR_EACH(macro, ...) __VA_OPT__(NOREL_EXPAND(NOREL_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define NOREL_FOR_EACH_HELPER(macro, first, ...) \
  macro(first) __VA_OPT__(NOREL_FOR_EACH_AGAIN NOREL_PARENS(macro, __VA_ARGS__))
#define NOREL_FOR_EACH_AGAIN() NOREL_FOR_EACH_HELPER

#define NOREL_REFLECT_MEMBER(name) ReflectMember(visitor, #name, value.name);

#define REFLECT_STRUCT(type, ...)                        \
  template <typename TVisitor>                           \
  void Reflect(TVisitor& visitor, type& value) {         \
    ReflectMemberStart(visitor);                         \
    NOREL_FOR_EACH(NOREL_REFLECT_MEMBER, __VA_ARGS__)    \
    ReflectMemberEnd(visitor);                           \
  }
