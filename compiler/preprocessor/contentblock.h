// Content blocks: literal text between "BeginContent var <name>" and
// "EndContent" lines, in sources ".gdw", ".prg", ".gdx" and ".yelk". Each
// text line becomes an assignment that adds the line to the variable, so
// that every line keeps its number:
//
//   BeginContent var cHtml          (an empty line)
//   <b>Hello %Exp:cName%</b>        cHtml := '<b>Hello ' + cName + '</b>' + CHR(10)
//   It's done                       cHtml += 'It' + CHR(39) + 's done' + CHR(10)
//   EndContent                      (an empty line)
//
// "BeginContent var cX optimize" trims the blanks around every text line.
#pragma once

#include <string>

#include "compiler/preprocessor/presource.h"

namespace qbpre {

// Rewrites the content blocks of every source of the list that has them
// (its text stands for the file from then on); true when one was rewritten.
bool DoBCPreprocessor(tDiskManLocal& files, tPreSourceList& sources);
// Rewrites the text, every line ending with LF, when it holds a complete
// block. A text whose last block is left open stays as it is; the result is
// then whether an earlier block was complete.
bool BCParse(std::string& text);
// Every ' becomes ' + CHR(39) + '.
void PrepareSingleQuotes(std::string& text);
// Every %Exp:X% (the marker in exactly this letter case) becomes ' + X + '.
void ReplaceExp(std::string& text);

}  // namespace qbpre
