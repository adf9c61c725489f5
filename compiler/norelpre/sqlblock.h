// Embedded SQL blocks (BeginSql ... EndSql): the directive grammar reads a
// block as one token; its reduction turns the block into a call.
#pragma once

#include "lib_base/stringz.h"

namespace precomp {

class NorelPreYaccClass;

// Replaces the tokens of the EndSql line by the call that builds the query
// of the lines strictly between the two (whose tokens go, leaving the lines
// empty); takes and clears the block's column text and no-parser flag.
void BuildSqlCall(NorelPreYaccClass& engine, int beginLine, int endLine, const tString& alias);

// One COLUMN definition as the call passes it: {"name","type",size,decimals}.
tString SqlColumn(const tString& name, const char* type, const tString& size, const tString& decimals);

}  // namespace precomp
