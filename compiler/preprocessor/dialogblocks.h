// Dialog blocks and debugger line synchronisation. A source may carry the
// code of a dialog as hexadecimal text between marker comments:
//
//   //$BEGINDIALOGDEF_...
//   //$DIALOGCODE=<hexadecimal digits, upper case, in lines>
//   //$ENDDIALOGDEF_...
//
// The copy of the source decodes each block in place and puts a marker line
// before every statement of the decoded code: statements that activate the
// dialog belong to the line of the begin marker, the others to no line. After
// the directive engine, the markers become #line directives naming the source.
#pragma once

#include <string>

namespace qbpre {

inline constexpr char SYNCHRONIZE_DEBUG[] = "__SYNCHRONIZEDEBUG__(";
inline constexpr char IGNORE_DEBUG_LINE[] = "__IGNOREDEBUGLINE__()";

// Expands the dialog blocks of a source text (sets dialogExpanded when one
// was expanded); true when any begin marker was found.
bool ExpandDialogBlocks(std::string& text, unsigned char& dialogExpanded);
// Decodes pairs of upper-case hexadecimal digits; a pair holding CR or LF is
// copied as it is; any other character, or a last unpaired digit, makes the
// whole result empty.
std::string HexToStr(const std::string& hex);
// Puts a marker line (CR LF) before every statement of code, a statement
// running on over lines that end with ";": the synchronising marker for
// `line` when the statement's first line holds ACTIVATE(), else the ignoring
// one. Text after the last CR LF is dropped.
void SynchronizeDebugger(std::string& code, int line);
// Turns the markers of preprocessed text into #line directives naming the
// reference name: line 0 for the ignoring marker, the marker's number for a
// synchronising one.
void ConvertDebugMarkers(std::string& text, const std::string& referenceName);

}  // namespace qbpre
