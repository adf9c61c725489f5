#include "orvanels/query.h"

#include <gtest/gtest.h>

namespace {

Range At(int line, int column) {
  return Range(Position(int16_t(line), int16_t(column)), Position(int16_t(line), int16_t(column + 3)));
}

TypeDefDefinitionData<QueryId> TypeDef(uint32_t file, const std::string& name, bool spelled = true) {
  TypeDefDefinitionData<QueryId> def;
  def.detailed_name = name;
  def.file = Id<QueryFile>(file);
  if (spelled) {
    def.spelling.range = At(1, 1);
    def.spelling.kind = SymbolKind::Type;
    def.spelling.file = def.file;
  }
  return def;
}

QueryLexicalRef Ref(int line, uint32_t id, uint32_t file) {
  QueryLexicalRef ref;
  ref.range = At(line, 0);
  ref.id = Id<void>(id);
  ref.kind = SymbolKind::Type;
  ref.file = Id<QueryFile>(file);
  return ref;
}

// A database with three files and one type record.
struct QueryDatabaseTest : ::testing::Test {
  QueryDatabase db;
  void SetUp() override {
    for (const char* path : {"/w/a.gdw", "/w/b.gdw", "/w/c.gdw"}) RegisterFile(&db, AbsolutePath(path));
    db.types.emplace_back();
    db.vars.emplace_back();
  }
  void Apply(IndexUpdate update) { db.ApplyIndexUpdate(&update); }
  void DefineType(uint32_t file, const std::string& name, bool spelled = true) {
    IndexUpdate update;
    update.types_def_update.push_back({Id<QueryType>(0), TypeDef(file, name, spelled)});
    Apply(std::move(update));
  }
};

TEST_F(QueryDatabaseTest, EachNewDefiningFileTakesTheFrontPlace) {
  DefineType(0, "A");
  DefineType(1, "B");
  std::vector<std::string> names;
  for (auto& def : db.types[0].def) names.push_back(def.detailed_name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A"}));

  DefineType(2, "C");
  names.clear();
  for (auto& def : db.types[0].def) names.push_back(def.detailed_name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
  ASSERT_EQ(db.symbols.size(), 1u);  // registered once
  EXPECT_EQ(db.symbols[0].kind, SymbolKind::Type);
}

TEST_F(QueryDatabaseTest, SameFileReplacesInPlaceUnlessItWouldLoseTheSpelling) {
  DefineType(0, "spelled");
  DefineType(0, "unspelled", /*spelled=*/false);
  ASSERT_EQ(db.types[0].def.size(), 1u);
  EXPECT_EQ(db.types[0].def[0].detailed_name, "spelled");

  DefineType(0, "respelled");
  ASSERT_EQ(db.types[0].def.size(), 1u);
  EXPECT_EQ(db.types[0].def[0].detailed_name, "respelled");
}

TEST_F(QueryDatabaseTest, LosingTheLastDefinitionLeavesAnInvalidEntryForGood) {
  DefineType(0, "T");
  IndexUpdate removal;
  removal.types_removed.push_back({Id<QueryFile>(0), Id<QueryType>(0)});
  Apply(std::move(removal));
  EXPECT_TRUE(db.types[0].def.empty());
  ASSERT_EQ(db.symbols.size(), 1u);
  EXPECT_EQ(db.symbols[0].kind, SymbolKind::Invalid);

  DefineType(1, "T");
  EXPECT_EQ(db.types[0].def.size(), 1u);
  ASSERT_EQ(db.symbols.size(), 1u);
  EXPECT_EQ(db.symbols[0].kind, SymbolKind::Invalid);
  EXPECT_EQ(db.types[0].symbol_idx, 0);
}

TEST_F(QueryDatabaseTest, AVariableWhoseFrontDefinitionHasKind13IsNotRegistered) {
  VarDefDefinitionData<QueryId> hidden;
  hidden.detailed_name = "hidden";
  hidden.file = Id<QueryFile>(0);
  hidden.kind = 13;
  IndexUpdate first;
  first.vars_def_update.push_back({Id<QueryVar>(0), hidden});
  Apply(std::move(first));
  EXPECT_EQ(db.vars[0].symbol_idx, -1);
  EXPECT_TRUE(db.symbols.empty());

  VarDefDefinitionData<QueryId> shown = hidden;
  shown.file = Id<QueryFile>(1);
  shown.kind = 4;
  IndexUpdate second;
  second.vars_def_update.push_back({Id<QueryVar>(0), shown});
  Apply(std::move(second));
  ASSERT_EQ(db.symbols.size(), 1u);
  EXPECT_EQ(db.symbols[0].kind, SymbolKind::Var);
}

TEST_F(QueryDatabaseTest, MergeableListsAddFirstThenRemoveEveryEqualValue) {
  IndexUpdate update;
  // Equal in range, id, kind and role, from two files: one removal drops both.
  update.types_uses.push_back({Id<QueryType>(0), {Ref(1, 0, 0), Ref(1, 0, 1), Ref(2, 0, 0)}, {}});
  update.types_derived.push_back({Id<QueryType>(0), {Id<QueryType>(0), Id<QueryType>(0)}, {}});
  Apply(std::move(update));
  EXPECT_EQ(db.types[0].uses.size(), 3u);

  IndexUpdate next;
  next.types_uses.push_back({Id<QueryType>(0), {Ref(3, 0, 2)}, {Ref(1, 0, 2), Ref(3, 0, 0)}});
  next.types_derived.push_back({Id<QueryType>(0), {}, {Id<QueryType>(0)}});
  Apply(std::move(next));
  ASSERT_EQ(db.types[0].uses.size(), 1u);
  EXPECT_EQ(db.types[0].uses[0].range, At(2, 0));
  EXPECT_TRUE(db.types[0].derived.empty());
}

TEST_F(QueryDatabaseTest, ADroppedFileKeepsItsIdPathAndSymbolEntry) {
  IndexUpdate define;
  QueryFile::DefUpdate file_update;
  file_update.id = Id<QueryFile>(1);
  file_update.file_content = "text";
  file_update.value.file_id = Id<QueryFile>(1);
  file_update.value.path = AbsolutePath("/w/b.gdw");
  file_update.value.language = "norel";
  define.files_def_update.push_back(file_update);
  define.types_uses.push_back({Id<QueryType>(0), {Ref(1, 0, 1)}, {}});
  Apply(std::move(define));
  ASSERT_EQ(db.symbols.size(), 1u);
  EXPECT_EQ(db.symbols[0].kind, SymbolKind::File);
  EXPECT_EQ(db.files[1].def->language, "norel");

  IndexUpdate drop;
  drop.files_removed.push_back(AbsolutePath("/w/b.gdw"));
  Apply(std::move(drop));
  EXPECT_FALSE(db.files[1].def);
  EXPECT_EQ(db.file_by_path.at(AbsolutePath("/w/b.gdw")).id, 1u);
  EXPECT_EQ(db.symbols[0].kind, SymbolKind::File);
  EXPECT_EQ(db.types[0].uses.size(), 1u);  // until an update removes them
}

TEST_F(QueryDatabaseTest, IdsAndPathsOutsideTheDatabaseAreSkipped) {
  IndexUpdate update;
  update.files_removed.push_back(AbsolutePath("/w/unknown.gdw"));
  update.types_removed.push_back({Id<QueryFile>(0), Id<QueryType>(7)});
  update.types_def_update.push_back({Id<QueryType>(9), TypeDef(0, "far")});
  update.types_uses.push_back({Id<QueryType>(), {Ref(1, 0, 0)}, {}});
  update.funcs_derived.push_back({Id<QueryFunc>(0), {Id<QueryFunc>(1)}, {}});
  update.vars_uses.push_back({Id<QueryVar>(0), {Ref(4, 0, 0)}, {}});
  Apply(std::move(update));
  EXPECT_TRUE(db.types[0].def.empty());
  EXPECT_TRUE(db.types[0].uses.empty());
  EXPECT_TRUE(db.symbols.empty());
  EXPECT_EQ(db.vars[0].uses.size(), 1u);  // the valid entry still applies
}

// --- Id mapping ---

IndexFile TwoTypeFile(const char* path, Usr first, Usr second) {
  IndexFile file{AbsolutePath(path)};
  for (Usr usr : {first, second}) {
    IndexType type;
    type.usr = usr;
    type.id = Id<IndexType>(static_cast<uint32_t>(file.types.size()));
    file.types.push_back(type);
  }
  return file;
}

TEST(IdMap, TheSameUsrGetsTheSameDatabaseIdInEveryMap) {
  QueryDatabase db;
  IndexFile a = TwoTypeFile("/w/a.gdw", 10, 20);
  IndexFile b = TwoTypeFile("/w/b.gdw", 20, 30);
  IdMap map_a(&db, a);
  IdMap map_b(&db, b);
  EXPECT_EQ(map_a.primary_file.id, 0u);
  EXPECT_EQ(map_b.primary_file.id, 1u);
  EXPECT_EQ(map_a.ToQuery(Id<IndexType>(1)), map_b.ToQuery(Id<IndexType>(0)));
  EXPECT_NE(map_a.ToQuery(Id<IndexType>(0)), map_b.ToQuery(Id<IndexType>(1)));
  ASSERT_EQ(db.types.size(), 3u);
  EXPECT_EQ(db.types[map_b.ToQuery(Id<IndexType>(1)).id].usr, 30u);
  EXPECT_EQ(IdMap(&db, a).primary_file.id, 0u);  // a known path keeps its id
}

TEST(IdMap, SingleIdsByKind) {
  IdMap map;
  map.primary_file = Id<QueryFile>(4);
  map.type_ids[Id<IndexType>(0)] = Id<QueryType>(7);
  map.func_ids[Id<IndexFunc>(0)] = Id<QueryFunc>(8);
  map.var_ids[Id<IndexVar>(0)] = Id<QueryVar>(9);
  struct Case {
    uint8_t kind;
    Id<void> id;
    uint32_t expected;
  } cases[] = {
      {1, Id<void>(), 4},          {1, Id<void>(55), 4},       {2, Id<void>(0), 7},  {3, Id<void>(0), 8},
      {4, Id<void>(0), 9},         {0, Id<void>(0), Id<void>::kNone}, {5, Id<void>(0), Id<void>::kNone},
      {200, Id<void>(0), Id<void>::kNone}, {2, Id<void>(3), Id<void>::kNone},  // unmapped local id
  };
  for (const Case& c : cases)
    EXPECT_EQ(map.ToQuery(static_cast<SymbolKind>(c.kind), c.id).id, c.expected) << int(c.kind) << " " << c.id.id;
}

TEST(IdMap, ListsKeepOrderAndDuplicates) {
  IdMap map;
  map.primary_file = Id<QueryFile>(2);
  map.type_ids[Id<IndexType>(0)] = Id<QueryType>(5);
  map.type_ids[Id<IndexType>(1)] = Id<QueryType>(6);
  EXPECT_TRUE(map.ToQuery(std::vector<Id<IndexType>>{}).empty());
  EXPECT_EQ(map.ToQuery(std::vector<Id<IndexType>>{Id<IndexType>(1), Id<IndexType>(0), Id<IndexType>(1)}),
            (std::vector<Id<QueryType>>{Id<QueryType>(6), Id<QueryType>(5), Id<QueryType>(6)}));

  IndexLexicalRef ref;
  ref.range = At(3, 4);
  ref.id = Id<void>(1);
  ref.kind = SymbolKind::Type;
  ref.role = 0x20;
  std::vector<QueryLexicalRef> refs = map.ToQuery(std::vector<IndexLexicalRef>{ref});
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].range, At(3, 4));
  EXPECT_EQ(refs[0].id.id, 6u);
  EXPECT_EQ(refs[0].role, 0x20);
  EXPECT_EQ(refs[0].file.id, 2u);
}

TEST(ToQuery, TypeDefinitions) {
  IdMap map;
  map.primary_file = Id<QueryFile>(3);
  map.type_ids[Id<IndexType>(0)] = Id<QueryType>(10);
  map.func_ids[Id<IndexFunc>(0)] = Id<QueryFunc>(11);
  map.var_ids[Id<IndexVar>(0)] = Id<QueryVar>(12);

  TypeDefDefinitionData<IndexId> unnamed;
  unnamed.hover = "hover";
  unnamed.spelling.range = At(1, 1);
  unnamed.parents.push_back(Id<IndexType>(0));
  EXPECT_FALSE(ToQuery(map, unnamed));

  TypeDefDefinitionData<IndexId> def;
  def.detailed_name = "T";
  def.extent.range = At(2, 0);
  def.extent.kind = SymbolKind::Type;
  def.extent.id = Id<void>(0);
  def.parents = {Id<IndexType>(0)};
  def.funcs = {Id<IndexFunc>(0)};
  def.vars = {Id<IndexVar>(0)};
  def.alias_of = Id<IndexType>(0);
  def.short_name_offset = 2;
  def.kind = 5;
  auto mapped = ToQuery(map, def);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->file.id, 3u);
  EXPECT_FALSE(mapped->spelling.IsPresent());
  EXPECT_FALSE(mapped->spelling.file.HasValue());  // not the primary file
  EXPECT_EQ(mapped->spelling.kind, SymbolKind::Invalid);
  EXPECT_EQ(mapped->extent.id.id, 10u);
  EXPECT_EQ(mapped->extent.file.id, 3u);
  EXPECT_EQ(mapped->alias_of.id, 10u);
  EXPECT_EQ(mapped->parents, std::vector<Id<QueryType>>{Id<QueryType>(10)});
  EXPECT_EQ(mapped->funcs, std::vector<Id<QueryFunc>>{Id<QueryFunc>(11)});
  EXPECT_EQ(mapped->vars, std::vector<Id<QueryVar>>{Id<QueryVar>(12)});
  EXPECT_EQ(mapped->short_name_offset, 2);
  EXPECT_EQ(mapped->kind, 5);

  def.alias_of = Id<IndexType>();
  EXPECT_FALSE(ToQuery(map, def)->alias_of.HasValue());
}

TEST(ToQuery, FunctionAndVariableDefinitionsNeedAName) {
  IdMap map;
  map.primary_file = Id<QueryFile>(1);
  FuncDefDefinitionData<IndexId> func;
  VarDefDefinitionData<IndexId> var;
  EXPECT_FALSE(ToQuery(map, func));
  EXPECT_FALSE(ToQuery(map, var));
  func.detailed_name = "f";
  var.detailed_name = "v";
  var.kind = 13;
  EXPECT_EQ(ToQuery(map, func)->file.id, 1u);
  EXPECT_EQ(ToQuery(map, var)->kind, 13);
}

}  // namespace
