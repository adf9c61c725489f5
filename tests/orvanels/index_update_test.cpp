#include <gtest/gtest.h>

#include "orvanels/index_file.h"
#include "orvanels/query.h"

namespace {

IndexLexicalRef Ref(int line, int column, uint32_t id, SymbolKind kind, uint16_t role = 0) {
  IndexLexicalRef ref;
  ref.range = Range(Position(int16_t(line), int16_t(column)), Position(int16_t(line), int16_t(column + 4)));
  ref.id = Id<void>(id);
  ref.kind = kind;
  ref.role = role;
  return ref;
}

// A small index: type "T" (usr 1) used twice, function "f" (usr 2) with a
// declaration and a call, variable "v" (usr 3) of type T.
IndexFile Sample() {
  IndexFile file(AbsolutePath("/w/a.gdw"));
  file.language = LanguageId::Norel;
  file.fileContents = "text";

  IndexType type;
  type.usr = 1;
  type.id = Id<IndexType>(0);
  type.def.detailed_name = "T";
  type.def.spelling = Ref(1, 5, 0, SymbolKind::Type);
  type.def.extent = Ref(1, 0, 0, SymbolKind::Type);
  type.def.vars = {Id<IndexVar>(0)};
  type.instances = {Id<IndexVar>(0)};
  type.uses = {Ref(4, 2, 0, SymbolKind::Type), Ref(6, 2, 0, SymbolKind::Type)};
  file.types.push_back(type);

  IndexFunc func;
  func.usr = 2;
  func.id = Id<IndexFunc>(0);
  func.def.detailed_name = "f";
  func.def.spelling = Ref(8, 9, 0, SymbolKind::Func);
  func.declarations = {{Ref(2, 9, 0, SymbolKind::Func)}};
  func.uses = {Ref(9, 0, 0, SymbolKind::Func, 0x100), Ref(10, 5, 0, SymbolKind::Func, 0x100)};
  file.funcs.push_back(func);

  IndexVar var;
  var.usr = 3;
  var.id = Id<IndexVar>(0);
  var.def.detailed_name = "v";
  var.def.spelling = Ref(4, 6, 0, SymbolKind::Var);
  var.def.type = Id<IndexType>(0);
  file.vars.push_back(var);
  return file;
}

// Counts the entries of every list but the file definitions.
size_t EntityEntries(const IndexUpdate& u) {
  return u.types_removed.size() + u.types_def_update.size() + u.types_declarations.size() + u.types_derived.size() +
         u.types_instances.size() + u.types_uses.size() + u.funcs_removed.size() + u.funcs_def_update.size() +
         u.funcs_declarations.size() + u.funcs_derived.size() + u.funcs_uses.size() + u.vars_removed.size() +
         u.vars_def_update.size() + u.vars_declarations.size() + u.vars_uses.size();
}

TEST(CreateDelta, AFirstIndexAddsEverything) {
  QueryDatabase db;
  IndexFile file = Sample();
  IdMap map(&db, file);
  IndexUpdate update = IndexUpdate::CreateDelta(nullptr, &map, nullptr, &file);

  ASSERT_EQ(update.files_def_update.size(), 1u);
  EXPECT_EQ(update.files_def_update[0].file_content, "text");
  EXPECT_EQ(update.files_def_update[0].value.language, "norel");
  EXPECT_TRUE(update.files_removed.empty());
  EXPECT_TRUE(update.types_removed.empty() && update.funcs_removed.empty() && update.vars_removed.empty());
  EXPECT_EQ(update.types_def_update.size(), 1u);
  EXPECT_EQ(update.funcs_def_update.size(), 1u);
  EXPECT_EQ(update.vars_def_update.size(), 1u);
  ASSERT_EQ(update.types_uses.size(), 1u);
  EXPECT_EQ(update.types_uses[0].to_add.size(), 2u);
  EXPECT_TRUE(update.types_uses[0].to_remove.empty());
  EXPECT_EQ(update.types_instances.size(), 1u);
  EXPECT_TRUE(update.types_declarations.empty());  // empty lists give no entry
  EXPECT_EQ(update.funcs_declarations.size(), 1u);
  EXPECT_EQ(update.funcs_uses.size(), 1u);

  // Applied, the database holds every definition and occurrence.
  db.ApplyIndexUpdate(&update);
  EXPECT_EQ(db.symbols.size(), 4u);  // the file, T, f and v
  EXPECT_EQ(db.types[0].uses.size(), 2u);
  EXPECT_EQ(db.vars[0].def[0].type, Id<QueryType>(0));
}

TEST(CreateDelta, AnUnchangedReindexOnlyRedefinesTheFile) {
  QueryDatabase db;
  IndexFile previous = Sample();
  IndexFile current = Sample();
  std::reverse(current.types[0].uses.begin(), current.types[0].uses.end());  // order plays no part
  // Neither do the short-name fields.
  current.types[0].def.short_name_offset = 3;
  current.funcs[0].def.short_name_size = 7;
  IdMap previous_map(&db, previous);
  IdMap current_map(&db, current);
  IndexUpdate update = IndexUpdate::CreateDelta(&previous_map, &current_map, &previous, &current);
  EXPECT_EQ(update.files_def_update.size(), 1u);
  EXPECT_EQ(EntityEntries(update), 0u);
}

TEST(CreateDelta, ChangesBetweenVersions) {
  QueryDatabase db;
  IndexFile previous = Sample();
  IndexFile current = Sample();
  current.types[0].def.detailed_name.clear();                        // vanished definition: no update, no removal
  current.types[0].uses.pop_back();                                   // one use fewer
  previous.funcs[0].def.spelling = IndexLexicalRef();                 // removed without a spelling
  current.funcs.clear();
  previous.vars[0].uses = {Ref(7, 0, 0, SymbolKind::Var), Ref(7, 0, 0, SymbolKind::Var)};
  current.vars[0].uses = {Ref(7, 0, 0, SymbolKind::Var)};
  current.vars[0].def.hover = "new hover";                            // a changed definition
  IdMap previous_map(&db, previous);
  IdMap current_map(&db, current);
  IndexUpdate update = IndexUpdate::CreateDelta(&previous_map, &current_map, &previous, &current);

  EXPECT_TRUE(update.types_def_update.empty());
  EXPECT_TRUE(update.types_removed.empty());
  ASSERT_EQ(update.types_uses.size(), 1u);
  EXPECT_TRUE(update.types_uses[0].to_add.empty());
  ASSERT_EQ(update.types_uses[0].to_remove.size(), 1u);
  EXPECT_EQ(update.types_uses[0].to_remove[0].range.start.line, 6);

  EXPECT_TRUE(update.funcs_removed.empty());
  EXPECT_EQ(update.funcs_declarations.size(), 1u);
  EXPECT_EQ(update.funcs_uses.size(), 1u);
  EXPECT_TRUE(update.funcs_uses[0].to_add.empty());

  ASSERT_EQ(update.vars_uses.size(), 1u);
  EXPECT_EQ(update.vars_uses[0].to_remove.size(), 1u);  // multiplicity counts
  ASSERT_EQ(update.vars_def_update.size(), 1u);
  EXPECT_EQ(update.vars_def_update[0].value.hover, "new hover");
}

TEST(CreateDelta, ARemovedSpelledTypeIsRemovedFromItsFile) {
  QueryDatabase db;
  IndexFile previous = Sample();
  IndexFile current = Sample();
  current.types.clear();
  IdMap previous_map(&db, previous);
  IdMap current_map(&db, current);
  IndexUpdate update = IndexUpdate::CreateDelta(&previous_map, &current_map, &previous, &current);
  ASSERT_EQ(update.types_removed.size(), 1u);
  EXPECT_EQ(update.types_removed[0].id, previous_map.primary_file);
  EXPECT_EQ(update.types_removed[0].value, Id<QueryType>(0));
}

TEST(BuildFileDefUpdate, OutlineSymbolsAndWidenedCalls) {
  QueryDatabase db;
  IndexFile file = Sample();
  file.types[0].declarations = {Ref(3, 0, 0, SymbolKind::Type, 4), Ref(3, 9, 0, SymbolKind::Type)};
  IdMap map(&db, file);
  QueryFile::Def def = BuildFileDefUpdate(map, file).value;

  for (size_t i = 1; i < def.symbol_refs.size(); ++i)
    EXPECT_FALSE(def.symbol_refs[i].range.start < def.symbol_refs[i - 1].range.start);
  // Extent of T, the declaration without role bit 4, and f's declaration.
  ASSERT_EQ(def.outline.size(), 3u);
  EXPECT_EQ(def.outline[1].range.start.column, 9);
  // Spellings (3), T's declarations (2) and uses (2), f's declaration (1) and calls (2).
  EXPECT_EQ(def.symbol_refs.size(), 10u);

  auto call_at = [&](int line) {
    for (const QuerySymbolRef& ref : def.symbol_refs)
      if (ref.range.start.line == line) return ref.range;
    return Range();
  };
  EXPECT_EQ(call_at(9), Range(Position(9, 0), Position(9, 5)));  // start column 0 stays
  EXPECT_EQ(call_at(10), Range(Position(10, 4), Position(10, 10)));

  struct Case {
    LanguageId language;
    const char* text;
  } cases[] = {{LanguageId::Unknown, ""},  {LanguageId::C, "c"},
               {LanguageId::Cpp, "cpp"},   {LanguageId::ObjC, "objective-c"},
               {LanguageId::ObjCpp, "objective-cpp"}, {LanguageId::Norel, "norel"}};
  for (const Case& c : cases) {
    file.language = c.language;
    EXPECT_EQ(BuildFileDefUpdate(map, file).value.language, c.text);
  }
}

TEST(ComputeDifferenceForUpdate, SortedWalkWithMultiplicity) {
  using Ids = std::vector<Id<QueryType>>;
  auto ids = [](std::initializer_list<uint32_t> values) {
    Ids out;
    for (uint32_t v : values) out.push_back(Id<QueryType>(v));
    return out;
  };
  struct Case {
    Ids previous, current, removed, added;
  } cases[] = {
      {ids({}), ids({}), ids({}), ids({})},
      {ids({3, 1, 2}), ids({2, 3, 1}), ids({}), ids({})},
      {ids({1, 1}), ids({1}), ids({1}), ids({})},
      {ids({1}), ids({2, 0xFFFFFFFF}), ids({1}), ids({2, 0xFFFFFFFF})},
  };
  for (Case& c : cases) {
    Ids removed, added;
    bool differs = ComputeDifferenceForUpdate(Ids(c.previous), Ids(c.current), &removed, &added);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(differs, !c.removed.empty() || !c.added.empty());
  }
}

TEST(AddMergeableRange, FoldsIntoTheLastEntryOfAnIdAndAppendsTheRest) {
  using Entry = MergeableUpdate<Id<QueryType>, Id<QueryVar>>;
  std::vector<Entry> dest = {{Id<QueryType>(1), {Id<QueryVar>(1)}, {}}, {Id<QueryType>(1), {}, {}}};
  std::vector<Entry> source = {{Id<QueryType>(1), {Id<QueryVar>(2)}, {Id<QueryVar>(3)}},
                               {Id<QueryType>(2), {Id<QueryVar>(4)}, {}},
                               {Id<QueryType>(2), {Id<QueryVar>(5)}, {}}};
  AddMergeableRange(&dest, std::move(source));
  ASSERT_EQ(dest.size(), 4u);
  EXPECT_EQ(dest[0].to_add.size(), 1u);
  EXPECT_EQ(dest[1].to_add, std::vector<Id<QueryVar>>{Id<QueryVar>(2)});
  EXPECT_EQ(dest[1].to_remove, std::vector<Id<QueryVar>>{Id<QueryVar>(3)});
  EXPECT_EQ(dest[2].id, Id<QueryType>(2));
  EXPECT_EQ(dest[3].id, Id<QueryType>(2));  // not folded together
}

TEST(IndexUpdate, MergeThenApplyEndsWithTheLaterVersion) {
  QueryDatabase db;
  IndexFile first = Sample();
  IndexFile second = Sample();
  second.types[0].uses.pop_back();
  IndexFile third = Sample();  // the use comes back
  IdMap first_map(&db, first), second_map(&db, second), third_map(&db, third);

  IndexUpdate merged = IndexUpdate::CreateDelta(nullptr, &first_map, nullptr, &first);
  db.ApplyIndexUpdate(&merged);
  merged = IndexUpdate::CreateDelta(&first_map, &second_map, &first, &second);
  merged.Merge(IndexUpdate::CreateDelta(&second_map, &third_map, &second, &third));
  EXPECT_EQ(merged.files_def_update.size(), 2u);
  ASSERT_EQ(merged.types_uses.size(), 1u);
  EXPECT_EQ(merged.types_uses[0].to_add.size(), 1u);
  EXPECT_EQ(merged.types_uses[0].to_remove.size(), 1u);

  // Removal wins within one entry: the value returned by the later update is lost.
  db.ApplyIndexUpdate(&merged);
  EXPECT_EQ(db.types[0].uses.size(), 1u);
  EXPECT_EQ(db.files[0].def->file_id, first_map.primary_file);
}

TEST(IndexFile, EntitiesReadBackWhatWasWritten) {
  IndexFile file = Sample();
  std::string text = Serialize(SerializeFormat::Json, file);
  std::unique_ptr<IndexFile> read = Deserialize(SerializeFormat::Json, file.path, text, "text", 16);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->types.size(), 1u);
  ASSERT_EQ(read->funcs.size(), 1u);
  ASSERT_EQ(read->vars.size(), 1u);
  EXPECT_EQ(read->types[0].usr, 1u);
  EXPECT_TRUE(read->types[0].def == file.types[0].def);
  EXPECT_EQ(read->types[0].uses, file.types[0].uses);
  EXPECT_FALSE(read->types[0].def.alias_of.HasValue());
  EXPECT_EQ(read->funcs[0].declarations[0].spelling, file.funcs[0].declarations[0].spelling);
  EXPECT_EQ(read->funcs[0].uses[0].role, 0x100);
  EXPECT_EQ(read->vars[0].def.type, Id<IndexType>(0));
  EXPECT_EQ(Serialize(SerializeFormat::Json, *read), text);
}

}  // namespace
