// The query database, as far as the language-server core touches it.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "orvanels/absolute_path.h"

using QueryFileId = int;

// Stand-in until the project indexer brings the query database's file entry.
struct QueryFile {
  struct Def {
    AbsolutePath path;
  };

  // An entry that knows only its path.
  explicit QueryFile(const AbsolutePath& path) : def(Def{path}) {}

  std::optional<Def> def;
};

// Stand-in until the project indexer brings the query database.
struct QueryDatabase {
  std::vector<QueryFile> files;  // the index of an entry is its file id
  std::unordered_map<AbsolutePath, QueryFileId> pathToFile;  // -1: no file
};
