// Token strings of the directive engine: a token (tSpcString) is a text with
// the blanks that stood before it, so that a rewritten line keeps its
// spacing; a line (tTknString) holds its tokens, the state rule matching
// needs and the statements split off it at ";".
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class TMemoryStream;

namespace precomp {

class NorelPreYaccClass;
class tInclude;
class tBaseXChg;

// One token. Its kind is the number of the directive-grammar production that
// made it (0 for a token a rule or the engine made).
class tSpcString : public tString {
 public:
  tSpcString();
  explicit tSpcString(const tString& text);
  // Copies the text, the spacing and the kind; the column becomes 0 and the
  // chained token is not copied.
  tSpcString(const tSpcString& other);
  // Copies the text, the spacing, the kind and the column; no chained token.
  tSpcString& operator=(const tSpcString& other);
  // Text only (spacing, kind and column stay).
  using tString::operator=;
  // Deletes the chained token.
  ~tSpcString() override;

  // Blocks of the current run's memory (runmemory.h).
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // The token record of the precompiled header (pch.cpp); load leaves the
  // chained token alone.
  void save(TMemoryStream& stream) const;
  void load(TMemoryStream& stream);

  tString spacing;
  int kind = 0;
  int column = 0;
  tSpcString* next = nullptr;  // owned (the words of a multi-word alternative)
};

// An owning list that can hand its whole contents to another in one step.
template <class T>
class tMovableArray : public tAutoArray<T> {
 public:
  // Exchanges the contents (elements and room) of the two lists.
  void Swap(tMovableArray& other) {
    std::swap(this->items, other.items);
    std::swap(this->count, other.count);
    std::swap(this->capacity, other.capacity);
  }

  // The room of an empty list, kept for another list to grow into.
  struct tRoom {
    T** items = nullptr;
    int capacity = 0;
  };
  // Hands the room of an empty list over; the list is left with none.
  tRoom TakeRoom() {
    if (this->count != 0) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    const tRoom room{this->items, this->capacity};
    this->items = nullptr;
    this->capacity = 0;
    return room;
  }
  // Takes over a room of TakeRoom; the list must have none of its own.
  void GiveRoom(const tRoom& room) {
    if (this->capacity != 0 || this->count != 0) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    this->items = room.items;
    this->capacity = room.capacity;
  }
};

// One source line, or one statement split off a line at ";".
class tTknString {
 public:
  explicit tTknString(int lineNumber);
  // Deletes the tokens, the output tokens and the sub-lines; the include and
  // rule slots are not deleted (the engine owns what they point at).
  virtual ~tTknString();
  tTknString(const tTknString&) = delete;
  tTknString& operator=(const tTknString&) = delete;

  // Blocks of the current run's memory (runmemory.h).
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // The token at the cursor, or the (emptied) empty token past the end.
  tSpcString* curToken();
  // The token after the cursor, or the (emptied) empty token.
  tSpcString* nextToken();
  // Puts a rule's output in place: first >= 0 replaces the tokens from first
  // up to the cursor (to the end when the cursor is not inside the line);
  // first < 0 makes the output the whole statement.
  void doReset(NorelPreYaccClass* engine, int first);

  bool PastEnd() const { return cursor < 0 || cursor >= tokens.Count(); }
  // The token at i, or the empty token when i lies outside the line.
  tSpcString* At(int i);

  // The line's bytes in its engine's source text, line end included: valid
  // while that text is (the engine cuts it anew only with new lines).
  std::string_view RawText() const { return {raw, rawLength}; }

  int cursor = 0;
  tSpcString emptyToken;
  const char* raw = nullptr;
  size_t rawLength = 0;
  int replacePos = 0;
  unsigned char listMark = 0;
  tArray<tSpcString> placeholders;  // not owned
  tInclude* include = nullptr;
  tBaseXChg* defineRule = nullptr;
  tBaseXChg* commandRule = nullptr;
  tBaseXChg* translateRule = nullptr;
  unsigned char rewritten = 0;
  int lineNumber;
  int stmtCount = 0;
  tMovableArray<tSpcString> tokens;
  tMovableArray<tSpcString> output;
  tMovableArray<tTknString> subLines;
};

// The engine's lines; line n stands at index n - 1.
class tSourceCode : public tAutoArray<tTknString> {};

// Deletes a chain linked through `next`, link by link: a chain can be long
// (a #define body, the words of an alternative).
template <class T>
void DeleteChain(T*& first) {
  T* t = first;
  first = nullptr;
  while (t) {
    T* following = t->next;
    t->next = nullptr;
    delete t;
    t = following;
  }
}

// Appends to a list that grows item by item (a line's tokens, a rule's
// output), doubling its room rather than taking the container's small steps.
template <class T>
void Push(tArray<T>& list, T* item) {
  if (list.Count() == list.Capacity()) list.SetCapacity(list.Count() < 4 ? 4 : 2 * list.Count());
  list.Add(item);
}

// Takes the element at index out of an owning list and deletes it.
template <class T>
void DeleteAt(tAutoArray<T>& list, int index) {
  delete list.Remove(index);
}

// Appends n bytes to a text that keeps growing (the engine's output), so
// that its buffer grows geometrically rather than by exactly what is added.
void AppendTextGrowing(tString& out, const char* text, int n);
inline void AppendText(tString& out, const char* text, int n) {
  // The usual case, a few bytes into a private buffer with room, in place.
  tStrRef* ref = out.Ref();
  if (n > 0 && text && ref->count == 1 && !out.IsConst() && !out.IsNullRef() && ref->length + n < ref->capacity &&
      (text < ref->text() || text >= ref->text() + ref->capacity)) {
    memcpy(ref->text() + ref->length, text, static_cast<size_t>(n));
    ref->length += n;
    ref->text()[ref->length] = 0;
    return;
  }
  AppendTextGrowing(out, text, n);
}
inline void AppendText(tString& out, const tString& text) { AppendText(out, text.Str(), text.Len()); }

}  // namespace precomp
