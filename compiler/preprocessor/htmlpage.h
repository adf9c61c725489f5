// HTML pages with embedded Norel script (".qbh", ".ahu" for a user page)
// turned into an ordinary source: one function named after the page that
// builds the page's text in the local __Response and returns it, and static
// text functions PlainH_1, PlainH_2, ... holding the plain HTML lines (at
// most 31 each). Script between <% and %> stays code; <%= x %> adds the value
// of x to the text.
#pragma once

#include <string>

#include "compiler/preprocessor/presource.h"

namespace qbpre {

// Translates every page of the list (its text stands for the file from then
// on); true when the list holds a page, translated or not (an unreadable or
// empty page stays as it is).
bool DoQBHPreprocessor(tDiskManLocal& files, tPreSourceList& sources, bool debugInfo, bool httpSend);
// Replaces a page's text by the generated source; name is the page's base
// name. Returns the length of the result.
size_t HTMLParse(std::string& text, const std::string& name, bool debugInfo, bool userPage, bool httpSend);
// The delimiter under which text can stand as a string literal: a single
// quote unless the text holds single quotes; with both kinds the ones that
// would end the literal are spliced in with CHR(34) or CHR(39).
char PrepareQuotes(std::string& text);
// A line holding <%= x %> (any number of them) as one string expression.
std::string EvalInLine(const std::string& line);

}  // namespace qbpre
