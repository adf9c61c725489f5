#include "orvanels/query.h"

#include <algorithm>
#include <unordered_set>

#include "orvanels/log.h"

size_t QueryLexicalRefHash::operator()(const QueryLexicalRef& ref) const {
  uint64_t packed = (uint64_t(uint16_t(ref.range.start.line)) << 48) | (uint64_t(uint16_t(ref.range.start.column)) << 32) |
                    (uint64_t(uint16_t(ref.range.end.line)) << 16) | uint64_t(uint16_t(ref.range.end.column));
  return std::hash<uint64_t>()(packed);
}

Id<QueryFile> RegisterFile(QueryDatabase* db, const AbsolutePath& path) {
  auto it = db->file_by_path.find(path);
  if (it != db->file_by_path.end() && it->second.HasValue()) return it->second;
  Id<QueryFile> id(static_cast<uint32_t>(db->files.size()));
  db->file_by_path[path] = id;
  db->files.emplace_back(path);
  return id;
}

void RemoveRange(std::vector<QueryLexicalRef>* list, const std::vector<QueryLexicalRef>& to_remove) {
  if (to_remove.empty()) return;
  std::unordered_set<QueryLexicalRef, QueryLexicalRefHash> gone(to_remove.begin(), to_remove.end());
  std::erase_if(*list, [&](const QueryLexicalRef& ref) { return gone.count(ref) != 0; });
}

namespace {

template <typename T>
void RemoveIds(std::vector<Id<T>>* list, const std::vector<Id<T>>& to_remove) {
  if (to_remove.empty()) return;
  std::unordered_set<Id<T>> gone(to_remove.begin(), to_remove.end());
  std::erase_if(*list, [&](Id<T> id) { return gone.count(id) != 0; });
}

void RemoveMatching(std::vector<QueryLexicalRef>* list, const std::vector<QueryLexicalRef>& to_remove) {
  RemoveRange(list, to_remove);
}
template <typename T>
void RemoveMatching(std::vector<Id<T>>* list, const std::vector<Id<T>>& to_remove) {
  RemoveIds(list, to_remove);
}

// An id an update names must index an existing record; anything else came
// from outside the contract of the producers and is skipped, never written.
template <typename Record, typename T>
Record* Find(std::vector<Record>& records, Id<T> id, const char* what) {
  if (id.id < records.size()) return &records[id.id];
  LOG_ERROR("[querydb] update names %s id %u of %zu; skipped", what, id.id, records.size());
  return nullptr;
}

// To_add first, then to_remove: a value in both ends up absent.
template <typename Record, typename TId, typename TValue, typename List>
void ApplyMergeable(std::vector<Record>& records, const std::vector<MergeableUpdate<TId, TValue>>& updates,
                    List Record::*list, const char* what) {
  for (const MergeableUpdate<TId, TValue>& update : updates) {
    Record* record = Find(records, update.id, what);
    if (!record) continue;
    List& values = record->*list;
    values.insert(values.end(), update.to_add.begin(), update.to_add.end());
    RemoveMatching(&values, update.to_remove);
  }
}

template <typename Record, typename Entity>
void RemoveDefinitions(QueryDatabase* db, std::vector<Record>& records,
                       const std::vector<WithId<Id<QueryFile>, Id<Entity>>>& to_remove, const char* what) {
  for (const auto& pair : to_remove) {
    Record* record = Find(records, pair.value, what);
    if (!record) continue;
    std::erase_if(record->def, [&](const auto& def) { return def.file == pair.id; });
    // The entry stays where it is so that positions in the index stay valid.
    if (record->def.empty() && record->symbol_idx != -1 && record->symbol_idx < int64_t(db->symbols.size()))
      db->symbols[record->symbol_idx].kind = SymbolKind::Invalid;
  }
}

template <typename Record>
bool Registrable(const Record&) {
  return true;
}
// Kind 13 keeps a variable out of the symbol index while it is the front definition.
bool Registrable(const QueryVar& var) { return var.def.front().kind != 13; }

template <typename Record, typename Def>
void ImportDefinitions(QueryDatabase* db, std::vector<Record>& records, std::vector<WithId<Id<Record>, Def>>&& updates,
                       SymbolKind kind, const char* what) {
  for (auto& pair : updates) {
    Record* record = Find(records, pair.id, what);
    if (!record) continue;
    std::vector<Def>& defs = record->def;
    auto same_file = std::find_if(defs.begin(), defs.end(), [&](const Def& def) { return def.file == pair.value.file; });
    if (same_file != defs.end()) {
      // A definition that lost its spelling does not replace one that has it.
      if (!(same_file->spelling.IsPresent() && !pair.value.spelling.IsPresent())) *same_file = std::move(pair.value);
      continue;
    }
    if (!defs.empty()) {
      defs.push_back(defs.front());
      defs.front() = std::move(pair.value);
    } else {
      defs.push_back(std::move(pair.value));
    }
    if (record->symbol_idx == -1 && Registrable(*record)) {
      record->symbol_idx = int64_t(db->symbols.size());
      db->symbols.push_back(SymbolIdx{Id<void>(pair.id), kind});
    }
  }
}

}  // namespace

void QueryDatabase::Remove(const std::vector<WithId<Id<QueryFile>, Id<QueryType>>>& to_remove) {
  RemoveDefinitions(this, types, to_remove, "type");
}

void QueryDatabase::Remove(const std::vector<WithId<Id<QueryFile>, Id<QueryVar>>>& to_remove) {
  RemoveDefinitions(this, vars, to_remove, "variable");
}

void QueryDatabase::ImportOrUpdate(const std::vector<QueryFile::DefUpdate>& updates) {
  for (const QueryFile::DefUpdate& update : updates) {
    QueryFile* file = Find(files, update.id, "file");
    if (!file) continue;
    file->def = update.value;
    if (file->symbol_idx == -1) {
      file->symbol_idx = int64_t(symbols.size());
      symbols.push_back(SymbolIdx{Id<void>(update.id), SymbolKind::File});
    }
  }
}

void QueryDatabase::ImportOrUpdate(std::vector<WithId<Id<QueryType>, TypeDefDefinitionData<QueryId>>>&& updates) {
  ImportDefinitions(this, types, std::move(updates), SymbolKind::Type, "type");
}

void QueryDatabase::ImportOrUpdate(std::vector<WithId<Id<QueryFunc>, FuncDefDefinitionData<QueryId>>>&& updates) {
  ImportDefinitions(this, funcs, std::move(updates), SymbolKind::Func, "function");
}

void QueryDatabase::ImportOrUpdate(std::vector<WithId<Id<QueryVar>, VarDefDefinitionData<QueryId>>>&& updates) {
  ImportDefinitions(this, vars, std::move(updates), SymbolKind::Var, "variable");
}

void QueryDatabase::ApplyIndexUpdate(IndexUpdate* update) {
  for (const AbsolutePath& path : update->files_removed) {
    auto it = file_by_path.find(path);
    if (it == file_by_path.end() || it->second.id >= files.size()) {
      LOG_ERROR("[querydb] update removes unknown file %s; skipped", path.path.c_str());
      continue;
    }
    files[it->second.id].def.reset();
  }
  ImportOrUpdate(update->files_def_update);

  // The update is read, not consumed: definitions are applied from copies.
  Remove(update->types_removed);
  ImportOrUpdate(std::vector(update->types_def_update));
  ApplyMergeable(types, update->types_declarations, &QueryType::declarations, "type");
  ApplyMergeable(types, update->types_derived, &QueryType::derived, "type");
  ApplyMergeable(types, update->types_instances, &QueryType::instances, "type");
  ApplyMergeable(types, update->types_uses, &QueryType::uses, "type");

  RemoveDefinitions(this, funcs, update->funcs_removed, "function");
  ImportOrUpdate(std::vector(update->funcs_def_update));
  ApplyMergeable(funcs, update->funcs_declarations, &QueryFunc::declarations, "function");
  ApplyMergeable(funcs, update->funcs_derived, &QueryFunc::derived, "function");
  ApplyMergeable(funcs, update->funcs_uses, &QueryFunc::uses, "function");

  Remove(update->vars_removed);
  ImportOrUpdate(std::vector(update->vars_def_update));
  ApplyMergeable(vars, update->vars_declarations, &QueryVar::declarations, "variable");
  ApplyMergeable(vars, update->vars_uses, &QueryVar::uses, "variable");
}

// --- Id mapping ---

namespace {

template <typename Record, typename LocalId, typename Entity>
void MapEntities(std::vector<Record>& records, std::unordered_map<Usr, Id<Record>>& by_usr,
                 std::unordered_map<LocalId, Id<Record>>& ids, const std::vector<Entity>& entities) {
  for (const Entity& entity : entities) {
    auto [it, added] = by_usr.try_emplace(entity.usr, Id<Record>(static_cast<uint32_t>(records.size())));
    if (added) {
      records.emplace_back();
      records.back().usr = entity.usr;
    }
    ids[entity.id] = it->second;
  }
}

template <typename From, typename To>
To Lookup(const std::unordered_map<From, To>& map, From id) {
  auto it = map.find(id);
  return it == map.end() ? To() : it->second;
}

}  // namespace

IdMap::IdMap(QueryDatabase* db, const IndexFile& file) : primary_file(RegisterFile(db, file.path)) {
  MapEntities(db->types, db->type_by_usr, type_ids, file.types);
  MapEntities(db->funcs, db->func_by_usr, func_ids, file.funcs);
  MapEntities(db->vars, db->var_by_usr, var_ids, file.vars);
}

Id<void> IdMap::ToQuery(SymbolKind kind, Id<void> id) const {
  switch (kind) {
    case SymbolKind::File:
      return Id<void>(primary_file);
    case SymbolKind::Type:
      return Id<void>(ToQuery(Id<IndexType>(id)));
    case SymbolKind::Func:
      return Id<void>(ToQuery(Id<IndexFunc>(id)));
    case SymbolKind::Var:
      return Id<void>(ToQuery(Id<IndexVar>(id)));
    default:
      return Id<void>();
  }
}

Id<QueryType> IdMap::ToQuery(Id<IndexType> id) const { return Lookup(type_ids, id); }
Id<QueryFunc> IdMap::ToQuery(Id<IndexFunc> id) const { return Lookup(func_ids, id); }
Id<QueryVar> IdMap::ToQuery(Id<IndexVar> id) const { return Lookup(var_ids, id); }

QueryLexicalRef IdMap::ToQuery(const IndexLexicalRef& ref) const {
  QueryLexicalRef result;
  result.range = ref.range;
  result.id = ToQuery(ref.kind, ref.id);
  result.kind = ref.kind;
  result.role = ref.role;
  result.file = primary_file;
  return result;
}

namespace {
template <typename Out, typename In>
std::vector<Out> MapAll(const IdMap& map, const std::vector<In>& values) {
  std::vector<Out> result;
  result.reserve(values.size());
  for (const In& value : values) result.push_back(map.ToQuery(value));
  return result;
}
}  // namespace

std::vector<Id<QueryType>> IdMap::ToQuery(const std::vector<Id<IndexType>>& ids) const {
  return MapAll<Id<QueryType>>(*this, ids);
}
std::vector<Id<QueryFunc>> IdMap::ToQuery(const std::vector<Id<IndexFunc>>& ids) const {
  return MapAll<Id<QueryFunc>>(*this, ids);
}
std::vector<Id<QueryVar>> IdMap::ToQuery(const std::vector<Id<IndexVar>>& ids) const {
  return MapAll<Id<QueryVar>>(*this, ids);
}
std::vector<QueryLexicalRef> IdMap::ToQuery(const std::vector<IndexLexicalRef>& refs) const {
  return MapAll<QueryLexicalRef>(*this, refs);
}
std::vector<QueryLexicalRef> IdMap::ToQuery(const std::vector<IndexFunc::Declaration>& declarations) const {
  std::vector<QueryLexicalRef> result;
  result.reserve(declarations.size());
  for (const IndexFunc::Declaration& declaration : declarations) result.push_back(ToQuery(declaration.spelling));
  return result;
}
std::vector<QuerySymbolRef> IdMap::ToQuery(const std::vector<IndexSymbolRef>& refs) const {
  std::vector<QuerySymbolRef> result;
  result.reserve(refs.size());
  for (const IndexSymbolRef& ref : refs) result.push_back(QuerySymbolRef{ref.range, ToQuery(ref.kind, ref.id), ref.kind, ref.role});
  return result;
}

namespace {

// An absent index reference stays absent: default range, no id, Invalid, no file.
QueryLexicalRef DefinitionRef(const IdMap& map, const IndexLexicalRef& ref) {
  return ref.IsPresent() ? map.ToQuery(ref) : QueryLexicalRef();
}

// The head every definition form shares.
template <typename Out, typename In>
std::optional<Out> MapHead(const IdMap& map, const In& in) {
  if (in.detailed_name.empty()) return std::nullopt;
  Out out;
  out.detailed_name = in.detailed_name;
  if (!in.hover.empty()) out.hover = in.hover;
  if (!in.comments.empty()) out.comments = in.comments;
  out.file = map.primary_file;
  out.spelling = DefinitionRef(map, in.spelling);
  out.extent = DefinitionRef(map, in.extent);
  out.short_name_offset = in.short_name_offset;
  out.short_name_size = in.short_name_size;
  out.kind = in.kind;
  return out;
}

}  // namespace

std::optional<TypeDefDefinitionData<QueryId>> ToQuery(const IdMap& id_map, const TypeDefDefinitionData<IndexId>& type) {
  auto result = MapHead<TypeDefDefinitionData<QueryId>>(id_map, type);
  if (!result) return result;
  if (type.alias_of.HasValue()) result->alias_of = id_map.ToQuery(type.alias_of);
  result->parents = id_map.ToQuery(type.parents);
  result->types = id_map.ToQuery(type.types);
  result->funcs = id_map.ToQuery(type.funcs);
  result->vars = id_map.ToQuery(type.vars);
  return result;
}

std::optional<FuncDefDefinitionData<QueryId>> ToQuery(const IdMap& id_map, const FuncDefDefinitionData<IndexId>& func) {
  auto result = MapHead<FuncDefDefinitionData<QueryId>>(id_map, func);
  if (!result) return result;
  if (func.declaring_type.HasValue()) result->declaring_type = id_map.ToQuery(func.declaring_type);
  result->base = id_map.ToQuery(func.base);
  result->vars = id_map.ToQuery(func.vars);
  return result;
}

std::optional<VarDefDefinitionData<QueryId>> ToQuery(const IdMap& id_map, const VarDefDefinitionData<IndexId>& var) {
  auto result = MapHead<VarDefDefinitionData<QueryId>>(id_map, var);
  if (!result) return result;
  if (var.type.HasValue()) result->type = id_map.ToQuery(var.type);
  return result;
}

// --- Index updates ---

QueryFile::DefUpdate BuildFileDefUpdate(const IdMap& id_map, const IndexFile& indexed) {
  QueryFile::Def def;
  def.file_id = id_map.primary_file;
  def.path = indexed.path;
  def.includes = indexed.includes;
  def.inactive_regions = indexed.inactiveRanges;
  def.dependencies = indexed.dependencies;

  switch (indexed.language) {
    case LanguageId::C:
      def.language = "c";
      break;
    case LanguageId::Cpp:
      def.language = "cpp";
      break;
    case LanguageId::ObjC:
      def.language = "objective-c";
      break;
    case LanguageId::ObjCpp:
      def.language = "objective-cpp";
      break;
    case LanguageId::Norel:
      def.language = "norel";
      LOG_INFO("NOREL - Converting to markdown");
      break;
    default:
      break;
  }

  auto add = [](std::vector<QuerySymbolRef>* list, const IndexLexicalRef& ref, Id<void> id, SymbolKind kind) {
    list->push_back(QuerySymbolRef{ref.range, id, kind, ref.role});
  };
  auto add_spelling_and_extent = [&](const auto& entity_def, Id<void> id, SymbolKind kind) {
    if (entity_def.spelling.IsPresent()) add(&def.symbol_refs, entity_def.spelling, id, kind);
    if (entity_def.extent.IsPresent()) add(&def.outline, entity_def.extent, id, kind);
  };

  for (const IndexType& type : indexed.types) {
    Id<void> id(id_map.ToQuery(type.id));
    add_spelling_and_extent(type.def, id, SymbolKind::Type);
    for (const IndexLexicalRef& declaration : type.declarations) {
      add(&def.symbol_refs, declaration, id, SymbolKind::Type);
      // Role bit 4 marks a declaration that is no outline entry of its own.
      if (!(declaration.role & 4)) add(&def.outline, declaration, id, SymbolKind::Type);
    }
    for (const IndexLexicalRef& use : type.uses) add(&def.symbol_refs, use, id, SymbolKind::Type);
  }
  for (const IndexFunc& func : indexed.funcs) {
    Id<void> id(id_map.ToQuery(func.id));
    add_spelling_and_extent(func.def, id, SymbolKind::Func);
    for (const IndexFunc::Declaration& declaration : func.declarations) {
      add(&def.symbol_refs, declaration.spelling, id, SymbolKind::Func);
      add(&def.outline, declaration.spelling, id, SymbolKind::Func);
    }
    for (const IndexLexicalRef& use : func.uses) {
      IndexLexicalRef widened = use;
      // A use with role bit 0x100 covers the punctuation around the name.
      if (use.role & 0x100) {
        if (widened.range.start.column > 0) --widened.range.start.column;
        ++widened.range.end.column;
      }
      add(&def.symbol_refs, widened, id, SymbolKind::Func);
    }
  }
  for (const IndexVar& var : indexed.vars) {
    Id<void> id(id_map.ToQuery(var.id));
    add_spelling_and_extent(var.def, id, SymbolKind::Var);
    for (const IndexLexicalRef& declaration : var.declarations) {
      add(&def.symbol_refs, declaration, id, SymbolKind::Var);
      add(&def.outline, declaration, id, SymbolKind::Var);
    }
    for (const IndexLexicalRef& use : var.uses) add(&def.symbol_refs, use, id, SymbolKind::Var);
  }

  auto by_start = [](const QuerySymbolRef& a, const QuerySymbolRef& b) { return a.range.start < b.range.start; };
  std::sort(def.outline.begin(), def.outline.end(), by_start);
  std::sort(def.symbol_refs.begin(), def.symbol_refs.end(), by_start);

  return QueryFile::DefUpdate{id_map.primary_file, indexed.fileContents, std::move(def)};
}

namespace {

// One list of an entity, compared between its two versions.
template <typename TId, typename TValue>
void CompareList(std::vector<MergeableUpdate<TId, TValue>>* out, TId id, std::vector<TValue>&& previous,
                 std::vector<TValue>&& current) {
  std::vector<TValue> removed, added;
  if (ComputeDifferenceForUpdate(std::move(previous), std::move(current), &removed, &added))
    out->push_back({id, std::move(added), std::move(removed)});
}

template <typename TId, typename TValue>
void AddList(std::vector<MergeableUpdate<TId, TValue>>* out, TId id, std::vector<TValue>&& values, bool as_removal) {
  if (values.empty()) return;
  if (as_removal)
    out->push_back({id, {}, std::move(values)});
  else
    out->push_back({id, std::move(values), {}});
}

// A list of an entity version in database form; empty for a missing version.
template <typename Entity, typename List>
auto MapList(const IdMap& map, const Entity* entity, const List Entity::*list) {
  using Mapped = decltype(map.ToQuery(entity->*list));
  return entity ? map.ToQuery(entity->*list) : Mapped();
}

// The removed, added and found operations of one group. `for_each_list`
// (previous version or null, current version or null, emit) calls
// emit(update list, previous values, current values) for each of the
// entity's lists, mapped through their own side's map.
template <typename Entity, typename QueryIdT, typename DefT, typename ForEachList>
void CompareGroup(std::vector<Entity>& previous, std::vector<Entity>& current, const IdMap& previous_map,
                  const IdMap& current_map, std::vector<WithId<Id<QueryFile>, QueryIdT>>* removed_list,
                  std::vector<WithId<QueryIdT, DefT>>* def_list, ForEachList for_each_list) {
  CompareGroups<Entity>(
      previous, current,
      [&](Entity& entity) {
        QueryIdT id = previous_map.ToQuery(entity.id);
        if (entity.def.spelling.IsPresent()) removed_list->push_back({previous_map.primary_file, id});
        for_each_list(&entity, nullptr, [&](auto* out, auto&& prev_values, auto&&) {
          AddList(out, id, std::move(prev_values), /*as_removal=*/true);
        });
      },
      [&](Entity& entity) {
        QueryIdT id = current_map.ToQuery(entity.id);
        if (auto def = ToQuery(current_map, entity.def)) def_list->push_back({id, std::move(*def)});
        for_each_list(nullptr, &entity, [&](auto* out, auto&&, auto&& curr_values) {
          AddList(out, id, std::move(curr_values), /*as_removal=*/false);
        });
      },
      [&](Entity& prev, Entity& curr) {
        QueryIdT id = current_map.ToQuery(curr.id);
        auto old_def = ToQuery(previous_map, prev.def);
        auto new_def = ToQuery(current_map, curr.def);
        // A definition that vanished is not removed here: the database keeps the old one.
        if (new_def && (!old_def || !(*old_def == *new_def))) def_list->push_back({id, std::move(*new_def)});
        for_each_list(&prev, &curr, [&](auto* out, auto&& prev_values, auto&& curr_values) {
          CompareList(out, id, std::move(prev_values), std::move(curr_values));
        });
      });
}

}  // namespace

IndexUpdate IndexUpdate::CreateDelta(const IdMap* previous_id_map, const IdMap* current_id_map, IndexFile* previous,
                                     IndexFile* current) {
  if (previous_id_map) return IndexUpdate(*previous_id_map, *current_id_map, *previous, *current);
  IndexFile empty(current->path);
  return IndexUpdate(*current_id_map, *current_id_map, empty, *current);
}

IndexUpdate::IndexUpdate(const IdMap& previous_id_map, const IdMap& current_id_map, IndexFile& previous,
                         IndexFile& current) {
  const IdMap& pm = previous_id_map;
  const IdMap& cm = current_id_map;
  files_def_update.push_back(BuildFileDefUpdate(cm, current));

  CompareGroup<IndexType, Id<QueryType>, TypeDefDefinitionData<QueryId>>(
      previous.types, current.types, pm, cm, &types_removed, &types_def_update,
      [&](const IndexType* p, const IndexType* c, auto emit) {
        emit(&types_declarations, MapList(pm, p, &IndexType::declarations), MapList(cm, c, &IndexType::declarations));
        emit(&types_derived, MapList(pm, p, &IndexType::derived), MapList(cm, c, &IndexType::derived));
        emit(&types_instances, MapList(pm, p, &IndexType::instances), MapList(cm, c, &IndexType::instances));
        emit(&types_uses, MapList(pm, p, &IndexType::uses), MapList(cm, c, &IndexType::uses));
      });
  CompareGroup<IndexFunc, Id<QueryFunc>, FuncDefDefinitionData<QueryId>>(
      previous.funcs, current.funcs, pm, cm, &funcs_removed, &funcs_def_update,
      [&](const IndexFunc* p, const IndexFunc* c, auto emit) {
        emit(&funcs_declarations, MapList(pm, p, &IndexFunc::declarations), MapList(cm, c, &IndexFunc::declarations));
        emit(&funcs_derived, MapList(pm, p, &IndexFunc::derived), MapList(cm, c, &IndexFunc::derived));
        emit(&funcs_uses, MapList(pm, p, &IndexFunc::uses), MapList(cm, c, &IndexFunc::uses));
      });
  CompareGroup<IndexVar, Id<QueryVar>, VarDefDefinitionData<QueryId>>(
      previous.vars, current.vars, pm, cm, &vars_removed, &vars_def_update,
      [&](const IndexVar* p, const IndexVar* c, auto emit) {
        emit(&vars_declarations, MapList(pm, p, &IndexVar::declarations), MapList(cm, c, &IndexVar::declarations));
        emit(&vars_uses, MapList(pm, p, &IndexVar::uses), MapList(cm, c, &IndexVar::uses));
      });
}

namespace {
template <typename T>
void MoveAppend(std::vector<T>* dest, std::vector<T>& source) {
  std::move(source.begin(), source.end(), std::back_inserter(*dest));
}
}  // namespace

void IndexUpdate::Merge(IndexUpdate&& update) {
  MoveAppend(&files_removed, update.files_removed);
  MoveAppend(&files_def_update, update.files_def_update);
  MoveAppend(&types_removed, update.types_removed);
  MoveAppend(&types_def_update, update.types_def_update);
  MoveAppend(&funcs_removed, update.funcs_removed);
  MoveAppend(&funcs_def_update, update.funcs_def_update);
  MoveAppend(&vars_removed, update.vars_removed);
  MoveAppend(&vars_def_update, update.vars_def_update);

  AddMergeableRange(&types_declarations, std::move(update.types_declarations));
  AddMergeableRange(&types_derived, std::move(update.types_derived));
  AddMergeableRange(&types_instances, std::move(update.types_instances));
  AddMergeableRange(&types_uses, std::move(update.types_uses));
  AddMergeableRange(&funcs_declarations, std::move(update.funcs_declarations));
  AddMergeableRange(&funcs_derived, std::move(update.funcs_derived));
  AddMergeableRange(&funcs_uses, std::move(update.funcs_uses));
  AddMergeableRange(&vars_declarations, std::move(update.vars_declarations));
  AddMergeableRange(&vars_uses, std::move(update.vars_uses));
}
