// C-string helpers over plain NUL-terminated character arrays.
#pragma once

class tStrFuncs {
 public:
  // Cuts a trailing CR or LF, and one more before it.
  static void RemoveCRLF(char* text);
  static bool IsWithCRLF(const char* text);
  // Copies field `index` (0-based; fields are runs of non-separator
  // characters) into buffer. 0 when copied; 1 when missing or when it needs
  // more than size - 1 characters.
  static int ParseString(const char* text, const char* separators, int index, char* buffer, int size);
  // The field's integer value (atol).
  static int ParseString(const char* text, const char* separators, int index, int* out);
  // Removes trailing, then leading blanks.
  static void RemoveSpaces(char* text);
  // Windows-1252 to UTF-8 in a new array (delete[] by the caller). *status:
  // 0 and null when there is nothing to convert (no byte >= 0x80); 1 and the
  // text; -1 and null when an undefined byte (0x81, 0x8D, 0x8F, 0x90, 0x9D)
  // stops the conversion, with two warning lines on the console.
  static char* ConvertUTF8(const char* text, short* status);
};
