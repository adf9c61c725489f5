// The reply that carries a list of editor locations (definition, type
// definition, implementation, references).
#pragma once

#include <vector>

#include "orvanels/lsp.h"

struct Out_LocationList : public lsOutMessage<Out_LocationList> {
  lsRequestId id;
  std::vector<lsLocation> result;
};
REFLECT_STRUCT(Out_LocationList, jsonrpc, id, result)
