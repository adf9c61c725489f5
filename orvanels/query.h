// The query database: the language server's picture of the whole workspace.
// Every file, type, function and variable has one dense database id that is
// never reused; records are never erased. The database changes only by
// applying `IndexUpdate`s, each the difference between two versions of one
// file's index read through their `IdMap`s.
//
// Threads: the database and its updates' application belong to the
// query-database thread; `IdMap`s and `IndexUpdate`s, once built, are plain
// values that the indexer threads may read and merge without a lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/index_file.h"

struct QueryFile;
struct QueryType;
struct QueryFunc;
struct QueryVar;

// An occurrence in database ids, with the file it lies in (which takes no
// part in equality, ordering or hashing).
struct QueryLexicalRef : SymbolRefOf<Id<void>> {
  Id<QueryFile> file;
};
// An occurrence inside one file's outline or symbol list.
using QuerySymbolRef = SymbolRefOf<Id<void>>;

struct QueryLexicalRefHash {
  size_t operator()(const QueryLexicalRef& ref) const;
};

// The database id family.
struct QueryId {
  using FileId = Id<QueryFile>;
  using TypeId = Id<QueryType>;
  using FuncId = Id<QueryFunc>;
  using VarId = Id<QueryVar>;
  using LexicalRef = QueryLexicalRef;
};

// One entry of the symbol index.
struct SymbolIdx {
  Id<void> id;
  SymbolKind kind = SymbolKind::Invalid;
};

template <typename K, typename V>
struct WithId {
  K id;
  V value;
};

template <typename TId, typename TValue>
struct MergeableUpdate {
  TId id;
  std::vector<TValue> to_add;
  std::vector<TValue> to_remove;
};

struct QueryFile {
  struct Def {
    Id<QueryFile> file_id;
    AbsolutePath path;
    std::string language;  // "c", "cpp", "objective-c", "objective-cpp", "norel" or empty
    std::vector<IndexInclude> includes;
    std::vector<QuerySymbolRef> outline;      // sorted by range start
    std::vector<QuerySymbolRef> symbol_refs;  // sorted by range start
    std::vector<Range> inactive_regions;
    std::vector<std::string> dependencies;
  };
  struct DefUpdate {
    Id<QueryFile> id;
    std::string file_content;  // the text the file was indexed from; not kept by the database
    Def value;
  };

  // A file registered by path: a definition that knows only the path.
  explicit QueryFile(const AbsolutePath& path) : def(Def{{}, path, {}, {}, {}, {}, {}, {}}) {}

  std::optional<Def> def;
  int64_t symbol_idx = -1;
};

// The definition list of an entity holds one entry per defining file; its
// front entry is the one most recently added from a file it did not hold.
struct QueryType {
  Usr usr = 0;
  int64_t symbol_idx = -1;
  std::vector<TypeDefDefinitionData<QueryId>> def;
  std::vector<QueryLexicalRef> declarations;
  std::vector<Id<QueryType>> derived;
  std::vector<Id<QueryVar>> instances;
  std::vector<QueryLexicalRef> uses;
};

struct QueryFunc {
  Usr usr = 0;
  int64_t symbol_idx = -1;
  std::vector<FuncDefDefinitionData<QueryId>> def;
  std::vector<QueryLexicalRef> declarations;
  std::vector<Id<QueryFunc>> derived;
  std::vector<QueryLexicalRef> uses;
};

struct QueryVar {
  Usr usr = 0;
  int64_t symbol_idx = -1;
  std::vector<VarDefDefinitionData<QueryId>> def;
  std::vector<QueryLexicalRef> declarations;
  std::vector<QueryLexicalRef> uses;
};

struct IdMap;

// The difference between two versions of one file's index, in database ids;
// applied by the database in the order of its lists.
struct IndexUpdate {
  // Without `previous_id_map` the file is new and every entity counts as added.
  static IndexUpdate CreateDelta(const IdMap* previous_id_map, const IdMap* current_id_map, IndexFile* previous,
                                 IndexFile* current);

  IndexUpdate() = default;
  // Sorts the entity vectors of both files by usr.
  IndexUpdate(const IdMap& previous_id_map, const IdMap& current_id_map, IndexFile& previous, IndexFile& current);

  // Appends `update`'s entries (moved out of it) to this update's.
  void Merge(IndexUpdate&& update);

  std::vector<AbsolutePath> files_removed;
  std::vector<QueryFile::DefUpdate> files_def_update;

  std::vector<WithId<Id<QueryFile>, Id<QueryType>>> types_removed;
  std::vector<WithId<Id<QueryType>, TypeDefDefinitionData<QueryId>>> types_def_update;
  std::vector<MergeableUpdate<Id<QueryType>, QueryLexicalRef>> types_declarations;
  std::vector<MergeableUpdate<Id<QueryType>, Id<QueryType>>> types_derived;
  std::vector<MergeableUpdate<Id<QueryType>, Id<QueryVar>>> types_instances;
  std::vector<MergeableUpdate<Id<QueryType>, QueryLexicalRef>> types_uses;

  std::vector<WithId<Id<QueryFile>, Id<QueryFunc>>> funcs_removed;
  std::vector<WithId<Id<QueryFunc>, FuncDefDefinitionData<QueryId>>> funcs_def_update;
  std::vector<MergeableUpdate<Id<QueryFunc>, QueryLexicalRef>> funcs_declarations;
  std::vector<MergeableUpdate<Id<QueryFunc>, Id<QueryFunc>>> funcs_derived;
  std::vector<MergeableUpdate<Id<QueryFunc>, QueryLexicalRef>> funcs_uses;

  std::vector<WithId<Id<QueryFile>, Id<QueryVar>>> vars_removed;
  std::vector<WithId<Id<QueryVar>, VarDefDefinitionData<QueryId>>> vars_def_update;
  std::vector<MergeableUpdate<Id<QueryVar>, QueryLexicalRef>> vars_declarations;
  std::vector<MergeableUpdate<Id<QueryVar>, QueryLexicalRef>> vars_uses;
};

struct QueryDatabase {
  std::vector<SymbolIdx> symbols;  // appended to, never shrunk
  std::vector<QueryFile> files;
  std::vector<QueryType> types;
  std::vector<QueryFunc> funcs;
  std::vector<QueryVar> vars;
  std::unordered_map<AbsolutePath, Id<QueryFile>> file_by_path;
  std::unordered_map<Usr, Id<QueryType>> type_by_usr;
  std::unordered_map<Usr, Id<QueryFunc>> func_by_usr;
  std::unordered_map<Usr, Id<QueryVar>> var_by_usr;

  // Applies the update's lists in order; reads it without consuming it. Ids
  // and paths the database does not hold are skipped with an error log.
  void ApplyIndexUpdate(IndexUpdate* update);

  void Remove(const std::vector<WithId<Id<QueryFile>, Id<QueryType>>>& to_remove);
  void Remove(const std::vector<WithId<Id<QueryFile>, Id<QueryVar>>>& to_remove);
  void ImportOrUpdate(const std::vector<QueryFile::DefUpdate>& updates);
  void ImportOrUpdate(std::vector<WithId<Id<QueryType>, TypeDefDefinitionData<QueryId>>>&& updates);
  void ImportOrUpdate(std::vector<WithId<Id<QueryFunc>, FuncDefDefinitionData<QueryId>>>&& updates);
  void ImportOrUpdate(std::vector<WithId<Id<QueryVar>, VarDefDefinitionData<QueryId>>>&& updates);
};

// The id of `path`, registering it as a new file (its path only) when unknown.
Id<QueryFile> RegisterFile(QueryDatabase* db, const AbsolutePath& path);

// Removes from `list` every element equal to one of `to_remove`.
void RemoveRange(std::vector<QueryLexicalRef>* list, const std::vector<QueryLexicalRef>& to_remove);

// The database ids of one version of one file's index. Built on the
// query-database thread, then immutable.
struct IdMap {
  // Maps the file's path and every usr of its entities, making the database
  // records of usrs it has not seen yet: the same usr always gets the same id.
  IdMap(QueryDatabase* db, const IndexFile& file);
  IdMap() = default;

  Id<QueryFile> primary_file;
  std::unordered_map<Id<IndexType>, Id<QueryType>> type_ids;
  std::unordered_map<Id<IndexFunc>, Id<QueryFunc>> func_ids;
  std::unordered_map<Id<IndexVar>, Id<QueryVar>> var_ids;

  // A local id the map does not hold (outside a well-formed index) maps to "no id".
  Id<void> ToQuery(SymbolKind kind, Id<void> id) const;
  Id<QueryType> ToQuery(Id<IndexType> id) const;
  Id<QueryFunc> ToQuery(Id<IndexFunc> id) const;
  Id<QueryVar> ToQuery(Id<IndexVar> id) const;
  QueryLexicalRef ToQuery(const IndexLexicalRef& ref) const;
  std::vector<Id<QueryType>> ToQuery(const std::vector<Id<IndexType>>& ids) const;
  std::vector<Id<QueryFunc>> ToQuery(const std::vector<Id<IndexFunc>>& ids) const;
  std::vector<Id<QueryVar>> ToQuery(const std::vector<Id<IndexVar>>& ids) const;
  std::vector<QueryLexicalRef> ToQuery(const std::vector<IndexLexicalRef>& refs) const;
  std::vector<QueryLexicalRef> ToQuery(const std::vector<IndexFunc::Declaration>& declarations) const;
  // Outline and symbol-list entries: the id by its kind.
  std::vector<QuerySymbolRef> ToQuery(const std::vector<IndexSymbolRef>& refs) const;
};

// No definition when `detailed_name` is empty; otherwise the database form.
std::optional<TypeDefDefinitionData<QueryId>> ToQuery(const IdMap& id_map, const TypeDefDefinitionData<IndexId>& type);
std::optional<FuncDefDefinitionData<QueryId>> ToQuery(const IdMap& id_map, const FuncDefDefinitionData<IndexId>& func);
std::optional<VarDefDefinitionData<QueryId>> ToQuery(const IdMap& id_map, const VarDefDefinitionData<IndexId>& var);

// The file's definition as an update: outline and symbol references in
// database ids, sorted by where they start.
QueryFile::DefUpdate BuildFileDefUpdate(const IdMap& id_map, const IndexFile& indexed);

// Walks two groups of entities in usr order (both sorted in place), calling
// on_found for a usr on both sides, on_removed / on_added for one side only.
template <typename T, typename Removed, typename Added, typename Found>
void CompareGroups(std::vector<T>& previous_data, std::vector<T>& current_data, Removed on_removed, Added on_added,
                   Found on_found) {
  auto by_usr = [](const T& a, const T& b) { return a.usr < b.usr; };
  std::sort(previous_data.begin(), previous_data.end(), by_usr);
  std::sort(current_data.begin(), current_data.end(), by_usr);
  auto prev = previous_data.begin();
  auto curr = current_data.begin();
  while (prev != previous_data.end() && curr != current_data.end()) {
    if (prev->usr == curr->usr) {
      on_found(*prev++, *curr++);
    } else if (prev->usr < curr->usr) {
      on_removed(*prev++);
    } else {
      on_added(*curr++);
    }
  }
  for (; prev != previous_data.end(); ++prev) on_removed(*prev);
  for (; curr != current_data.end(); ++curr) on_added(*curr);
}

// Sorts both lists and splits their difference; multiplicity counts, so
// [a, a] against [a] removes one a. True when they differ.
template <typename T>
bool ComputeDifferenceForUpdate(std::vector<T>&& previous, std::vector<T>&& current, std::vector<T>* removed,
                                std::vector<T>* added) {
  std::sort(previous.begin(), previous.end());
  std::sort(current.begin(), current.end());
  auto prev = previous.begin();
  auto curr = current.begin();
  while (prev != previous.end() && curr != current.end()) {
    if (*prev < *curr) {
      removed->push_back(std::move(*prev++));
    } else if (*curr < *prev) {
      added->push_back(std::move(*curr++));
    } else {
      ++prev;
      ++curr;
    }
  }
  for (; prev != previous.end(); ++prev) removed->push_back(std::move(*prev));
  for (; curr != current.end(); ++curr) added->push_back(std::move(*curr));
  return !removed->empty() || !added->empty();
}

// Folds `source` into `dest`: an id `dest` already had (its last entry)
// collects the additions and removals; any other entry is appended as it is.
template <typename TId, typename TValue>
void AddMergeableRange(std::vector<MergeableUpdate<TId, TValue>>* dest,
                       std::vector<MergeableUpdate<TId, TValue>>&& source) {
  std::unordered_map<TId, size_t> position;
  for (size_t i = 0; i < dest->size(); ++i) position[(*dest)[i].id] = i;
  for (MergeableUpdate<TId, TValue>& entry : source) {
    auto it = position.find(entry.id);
    if (it == position.end()) {
      dest->push_back(std::move(entry));
      continue;
    }
    MergeableUpdate<TId, TValue>& target = (*dest)[it->second];
    std::move(entry.to_add.begin(), entry.to_add.end(), std::back_inserter(target.to_add));
    std::move(entry.to_remove.begin(), entry.to_remove.end(), std::back_inserter(target.to_remove));
  }
}
