// The built-in function catalogs as the build generates them from the data
// files of this folder (norel_catalog_gen): constant rows that the catalog
// operations of the connection manager copy into fresh lists.
#pragma once

#include <span>
#include <string_view>

// One catalog row: name, description, label and snippet.
struct CatalogRowText {
  std::string_view name;
  std::string_view description;
  std::string_view label;
  std::string_view snippet;
};

// From norel_functions.txt, in file order.
std::span<const CatalogRowText> NorelFunctionRows();
// From fourgl_functions.txt, in file order.
std::span<const CatalogRowText> FourGLFunctionRows();
