// The server's product version letter and the names derived from it. Set
// once at start-up, before other threads read them.
#pragma once

const char* getDefaultServerTitle();
// The version letter (upper case), or 0 while unset.
char getQBversion();
const char* getQBIniName();
const char* getQBPrefix();
const char* getDisplayPrefix();
// Sets the letter and derives the INI file name and prefixes; a second call
// changes nothing.
void setQBversion(char letter);
