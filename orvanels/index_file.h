// The index of one parsed file, and its serialised form in the index cache:
// a first line with the major version, then the JSON of the index. The path
// and the indexed text are not in the JSON: the cache keeps the text in a
// file of its own, and the reader supplies both.
//
// JSON members, in the order written:
//   "language"        number, a LanguageId (0..5)
//   "includes"        array of {"line": number, "resolvedPath": string}
//   "dependencies"    array of strings
//   "inactiveRanges"  array of [start line, start column, end line, end column],
//                     each a signed 16-bit number
//   "types", "funcs", "vars"  arrays of the entity records (see their
//                     Reflect lists below)
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/language_id.h"
#include "orvanels/position.h"
#include "orvanels/serializer.h"

// An include line of the file and the file it resolved to.
struct IndexInclude {
  int line = 0;
  std::string resolvedPath;
};
REFLECT_STRUCT(IndexInclude, line, resolvedPath)

// Reading throws std::invalid_argument for a number outside 0..5.
void Reflect(Reader& visitor, LanguageId& value);
void Reflect(Writer& visitor, LanguageId& value);
// Four numbers; reading throws std::invalid_argument unless there are four,
// each within 16 bits.
void Reflect(Reader& visitor, Range& value);
void Reflect(Writer& visitor, Range& value);

using Usr = uint64_t;

enum class SymbolKind : uint8_t { Invalid = 0, File = 1, Type = 2, Func = 3, Var = 4 };

// A dense index into one vector of records: the database's (Id<QueryType>)
// or a file index's own (Id<IndexType>). 0xFFFFFFFF is "no id"; ids order as
// unsigned numbers. Id<void> carries its kind beside it.
template <typename T>
struct Id {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t id = kNone;

  Id() = default;
  explicit Id(uint32_t id) : id(id) {}
  template <typename U>
  explicit Id(Id<U> other) : id(other.id) {}

  bool HasValue() const { return id != kNone; }
  auto operator<=>(const Id&) const = default;
};

template <typename T>
struct std::hash<Id<T>> {
  size_t operator()(const Id<T>& id) const { return std::hash<uint32_t>()(id.id); }
};

struct IndexFile;
struct IndexType;
struct IndexFunc;
struct IndexVar;

// One occurrence of an entity: where, which (id by kind), and the role bits
// the indexer gave it. TId is the id family of its side (file-local or database).
template <typename TId>
struct SymbolRefOf {
  Range range;
  TId id;
  SymbolKind kind = SymbolKind::Invalid;
  uint16_t role = 0;

  // A spelling or extent whose range does not start on a line is absent.
  bool IsPresent() const { return range.start.line >= 0; }
  // Range, then id, kind and role; a database reference's file plays no part.
  bool operator==(const SymbolRefOf& rhs) const {
    return range == rhs.range && id == rhs.id && kind == rhs.kind && role == rhs.role;
  }
  bool operator<(const SymbolRefOf& rhs) const {
    if (!(range == rhs.range)) return range < rhs.range;
    if (id != rhs.id) return id < rhs.id;
    if (kind != rhs.kind) return kind < rhs.kind;
    return role < rhs.role;
  }
};
using IndexLexicalRef = SymbolRefOf<Id<void>>;
// An outline or symbol-list entry of the index.
struct IndexSymbolRef : SymbolRefOf<Id<void>> {};

// The file-local id family of index data.
struct IndexId {
  using FileId = Id<IndexFile>;
  using TypeId = Id<IndexType>;
  using FuncId = Id<IndexFunc>;
  using VarId = Id<IndexVar>;
  using LexicalRef = IndexLexicalRef;
};

// A type's definition. `file` is set in the database form only.
template <typename F>
struct TypeDefDefinitionData {
  std::string detailed_name;
  std::string hover;
  std::string comments;
  typename F::LexicalRef spelling;
  typename F::LexicalRef extent;
  std::vector<typename F::TypeId> parents;
  std::vector<typename F::TypeId> types;
  std::vector<typename F::FuncId> funcs;
  std::vector<typename F::VarId> vars;
  typename F::FileId file;
  typename F::TypeId alias_of;
  uint16_t short_name_offset = 0;
  uint16_t short_name_size = 0;
  uint8_t kind = 0;

  // The file and the short-name fields take no part: a definition that
  // moved or was merely re-spelled is the same definition.
  bool operator==(const TypeDefDefinitionData& rhs) const {
    return detailed_name == rhs.detailed_name && spelling == rhs.spelling && extent == rhs.extent &&
           alias_of == rhs.alias_of && parents == rhs.parents && types == rhs.types && funcs == rhs.funcs &&
           vars == rhs.vars && kind == rhs.kind && hover == rhs.hover && comments == rhs.comments;
  }
};

template <typename F>
struct FuncDefDefinitionData {
  std::string detailed_name;
  std::string hover;
  std::string comments;
  typename F::LexicalRef spelling;
  typename F::LexicalRef extent;
  typename F::TypeId declaring_type;
  std::vector<typename F::FuncId> base;
  std::vector<typename F::VarId> vars;  // locals and parameters
  typename F::FileId file;
  uint16_t short_name_offset = 0;
  uint16_t short_name_size = 0;
  uint8_t kind = 0;

  // As for types: neither the file nor the short-name fields count.
  bool operator==(const FuncDefDefinitionData& rhs) const {
    return detailed_name == rhs.detailed_name && spelling == rhs.spelling && extent == rhs.extent &&
           declaring_type == rhs.declaring_type && base == rhs.base && vars == rhs.vars && kind == rhs.kind &&
           hover == rhs.hover && comments == rhs.comments;
  }
};

// A variable's definition; `kind` 13 keeps the variable out of the symbol index.
template <typename F>
struct VarDefDefinitionData {
  std::string detailed_name;
  std::string hover;
  std::string comments;
  typename F::LexicalRef spelling;
  typename F::LexicalRef extent;
  typename F::TypeId type;
  typename F::FileId file;
  uint16_t short_name_offset = 0;
  uint16_t short_name_size = 0;
  uint8_t kind = 0;

  bool operator==(const VarDefDefinitionData& rhs) const {
    return detailed_name == rhs.detailed_name && spelling == rhs.spelling && extent == rhs.extent &&
           type == rhs.type && kind == rhs.kind && hover == rhs.hover && comments == rhs.comments;
  }
};

struct IndexType {
  Usr usr = 0;
  Id<IndexType> id;
  TypeDefDefinitionData<IndexId> def;
  std::vector<IndexLexicalRef> declarations;
  std::vector<Id<IndexType>> derived;
  std::vector<Id<IndexVar>> instances;
  std::vector<IndexLexicalRef> uses;
};

struct IndexFunc {
  struct Declaration {
    IndexLexicalRef spelling;  // the declaration's name
  };

  Usr usr = 0;
  Id<IndexFunc> id;
  FuncDefDefinitionData<IndexId> def;
  std::vector<Declaration> declarations;
  std::vector<Id<IndexFunc>> derived;
  std::vector<IndexLexicalRef> uses;
};

struct IndexVar {
  Usr usr = 0;
  Id<IndexVar> id;
  VarDefDefinitionData<IndexId> def;
  std::vector<IndexLexicalRef> declarations;
  std::vector<IndexLexicalRef> uses;
};

struct IndexFile {
  // A cached index written with another major version is not read back.
  static constexpr int kMajorVersion = 16;

  explicit IndexFile(const AbsolutePath& path) : path(path) {}

  AbsolutePath path;
  LanguageId language = LanguageId::Unknown;
  std::vector<IndexInclude> includes;
  std::vector<std::string> dependencies;  // paths of the files the index depends on
  std::vector<Range> inactiveRanges;      // left out by the preprocessor
  std::string fileContents;               // the text the index was built from
  // Each entity's `id` is its position in its vector.
  std::vector<IndexType> types;
  std::vector<IndexFunc> funcs;
  std::vector<IndexVar> vars;
};
// Ids travel as their unsigned number (4294967295 for none), kinds and role
// sets as numbers, references as {"range", "id", "kind", "role"}.
template <typename T>
void Reflect(Reader& visitor, Id<T>& value) {
  Reflect(visitor, value.id);
}
template <typename T>
void Reflect(Writer& visitor, Id<T>& value) {
  Reflect(visitor, value.id);
}
REFLECT_TYPE_PROXY(SymbolKind, uint8_t)
void Reflect(Writer& visitor, uint16_t& value);

REFLECT_STRUCT(IndexLexicalRef, range, id, kind, role)
// A definition's file is implied by the index, so it is not written.
REFLECT_STRUCT(TypeDefDefinitionData<IndexId>, detailed_name, hover, comments, spelling, extent, parents, types, funcs,
               vars, alias_of, short_name_offset, short_name_size, kind)
REFLECT_STRUCT(FuncDefDefinitionData<IndexId>, detailed_name, hover, comments, spelling, extent, declaring_type, base,
               vars, short_name_offset, short_name_size, kind)
REFLECT_STRUCT(VarDefDefinitionData<IndexId>, detailed_name, hover, comments, spelling, extent, type,
               short_name_offset, short_name_size, kind)
REFLECT_STRUCT(IndexType, usr, id, def, declarations, derived, instances, uses)
REFLECT_STRUCT(IndexFunc::Declaration, spelling)
REFLECT_STRUCT(IndexFunc, usr, id, def, declarations, derived, uses)
REFLECT_STRUCT(IndexVar, usr, id, def, declarations, uses)

// The path and the text are not written.
REFLECT_STRUCT(IndexFile, language, includes, dependencies, inactiveRanges, types, funcs, vars)

// "16\n" and the JSON; an empty text for a format without a writer.
std::string Serialize(SerializeFormat format, IndexFile& file);

// The index in `serialized`, with its path and text set from the arguments.
// Null when the text has no first line, when that line's number is not
// `expectedVersion` (when given), when the JSON does not parse, or when it
// does not fit the index (that case logged).
std::unique_ptr<IndexFile> Deserialize(SerializeFormat format, const AbsolutePath& path, const std::string& serialized,
                                       const std::string& fileContents, std::optional<int> expectedVersion);
