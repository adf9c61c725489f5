// Case-insensitive wildcard matching: '?' matches one character, '*' any run.
#pragma once

// True when the whole text matches the pattern; an empty pattern matches anything.
bool Match(const char* text, const char* pattern);
// 1 when text from textPos matches pattern from patternPos, else 0; *endPos
// (when given) receives the text position where the match ended.
int Rmatch(const char* text, int textPos, const char* pattern, int patternPos, int* endPos);
