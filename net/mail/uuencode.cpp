#include "net/mail/uuencode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib_base/datasource.h"
#include "net/mail/mailio.h"

namespace {

constexpr int kPiece = 45;        // bytes per data line when writing
constexpr int kCopyPiece = 511;   // bytes per step when copying the body
constexpr int kNameSize = 32768;  // a part's name, terminator included

char Encode6(unsigned v) { return v == 0 ? '`' : static_cast<char>(v + 32); }
unsigned Decode6(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - 32) & 63; }

void DeleteKeptData(tDatasourceAbs* data) {
  // A file copy is a temporary file of the part's own.
  if (auto* file = dynamic_cast<tFileDatasource*>(data)) {
    const tString path(file->Name());
    delete data;
    mailio::DeleteOwnedFile(path);
    return;
  }
  delete data;
}

}  // namespace

tUUEncode::~tUUEncode() { EmptyAttachmentList(); }

tUUEncode::Part* tUUEncode::At(int n) const {
  if (n < 0) return nullptr;
  Part* part = first;
  for (; part && n > 0; --n) part = part->next;
  return part;
}

void tUUEncode::Append(Part* part) {
  if (last)
    last->next = part;
  else
    first = part;
  last = part;
  ++count;
}

int tUUEncode::GetAttachmentNumber() {
  int n = 0;
  for (Part* part = first; part; part = part->next) ++n;
  return n;
}

void tUUEncode::EmptyAttachmentList() {
  while (first) {
    Part* next = first->next;
    DeleteKeptData(first->data);
    delete first;
    first = next;
  }
  last = nullptr;
  count = 0;
}

int tUUEncode::AddAttachment(tDatasourceAbs* source, const char*, int, const char* name, tStringList*) {
  if (!source || source->Open(omtRead) != 0) return mrOpenSource;
  auto* part = new Part;
  part->size = static_cast<int>(source->Size());
  part->data = source->clone(nullptr);
  source->Close();
  part->name = tString(name ? name : "", kNameSize);
  Append(part);
  return mrOk;
}

int tUUEncode::Encode(const tString& text, tDatasourceAbs* target, bool append) {
  if (!target || target->Open(append ? omtAppend : omtCreate) != 0) return mrOpenSource;
  if (!mailio::WriteAll(target, text)) return mrWrite;
  if (!first) return target->Close() == 0 ? mrOk : mrCloseSource;
  if (!mailio::WriteAll(target, "\r\n\r\n", 4)) return mrWrite;
  for (Part* part = first; part; part = part->next) {
    if (!part->data || part->data->Open(omtRead) != 0) return mrOpenSource;
    const std::string begin = std::string("begin 660 ") + mailio::AfterBackslash(part->name.Str()) + "\r\n";
    bool written = mailio::WriteAll(target, begin.data(), static_cast<unsigned>(begin.size()));
    unsigned char piece[kPiece + 2];
    char line[1 + kPiece / 3 * 4 + 2];
    while (written) {
      const int n = static_cast<int>(part->data->Read(piece, kPiece, -1));
      if (n <= 0) break;
      piece[n] = piece[n + 1] = 0;  // the characters past the data carry no meaning
      int out = 0;
      line[out++] = static_cast<char>((n % 64) + 32);
      for (int i = 0; i < n; i += 3) {
        const unsigned b0 = piece[i], b1 = piece[i + 1], b2 = piece[i + 2];
        line[out++] = Encode6(b0 >> 2);
        line[out++] = Encode6(((b0 & 3) << 4) | (b1 >> 4));
        line[out++] = Encode6(((b1 & 15) << 2) | (b2 >> 6));
        line[out++] = Encode6(b2 & 63);
      }
      line[out++] = '\r';
      line[out++] = '\n';
      written = mailio::WriteAll(target, line, static_cast<unsigned>(out));
    }
    written = written && mailio::WriteAll(target, "end\r\n", 5);
    part->data->Close();
    if (!written) return mrWrite;
  }
  return target->Close() == 0 ? mrOk : mrCloseSource;
}

bool tUUEncode::CanDecode(tDatasourceAbs* source) {
  source->Position(0u);
  char line[512];
  while (source->ReadLine(line, sizeof line, false) > 0) {
    if (strncmp(line, "begin ", 6) == 0) {
      const long mode = atol(line + 6);
      return mode >= 600 && mode <= 699;
    }
  }
  return false;
}

int tUUEncode::SetDecodeSource(tDatasourceAbs* source) {
  EmptyAttachmentList();
  bodyStart = bodyEnd = -1;
  if (!source || source->Open(omtRead) != 0) return mrOpenSource;
  if (!CanDecode(source)) return mrFailed;
  const int blank = source->Find("\r\n\r\n", 0, false, 0);
  if (blank < 0) return mrOk;
  bodyStart = blank + 4;
  int at = source->Find("begin", blank, false, 0);
  if (at < 0) return mrOk;
  bodyEnd = at;
  std::vector<char> line(kNameSize), name(kNameSize);
  while (at >= 0) {
    if (count >= kMaxUUBlocks) return mrFailed;
    source->Position(static_cast<unsigned>(at));
    source->ReadLine(line.data(), kNameSize, true);
    unsigned mode = 0;
    name[0] = '\0';
    sscanf(line.data(), "begin %o %32767s", &mode, name.data());
    const int end = source->Find("end\r\n", at, false, 0);
    if (end < 0) return mrFailed;
    auto* part = new Part;
    part->name = name.data();
    part->mode = static_cast<int>(mode);
    part->blockStart = at;
    part->blockLength = end + 7 - at;
    Append(part);
    // The next block starts after this one's "end" line: blocks never share data.
    at = source->Find("begin", std::max(at + 12, end + 5), false, 0);
  }
  return mrOk;
}

int tUUEncode::GetMessageBodyText(tDatasourceAbs* source, tDatasourceAbs* target, bool append) {
  if (!target || target->Open(append ? omtAppend : omtCreate) != 0) return mrOpenSource;
  int result = mrOk;
  if (bodyStart < 0 || bodyEnd < 0 || bodyEnd < bodyStart || source->ValidSeek(bodyStart, soFromBeginning) < 0) {
    result = mrFailed;
  } else {
    target->Size64(target->Size() + static_cast<unsigned long>(bodyEnd - bodyStart));  // a memory target grows once
    char piece[kCopyPiece];
    for (int remaining = bodyEnd - bodyStart; remaining > 0;) {
      const int n = static_cast<int>(source->Read(piece, static_cast<unsigned>(std::min(kCopyPiece, remaining)), -1));
      if (n <= 0 || !mailio::WriteAll(target, piece, static_cast<unsigned>(n))) {
        result = mrFailed;
        break;
      }
      remaining -= n;
    }
  }
  target->Close();
  return result;
}

int tUUEncode::GetAttachmentSize(int n) {
  const Part* part = At(n);
  if (!part) return 0;
  if (part->size != 0) return part->size;
  if (part->data) return 0;
  return static_cast<int>(static_cast<long>(part->blockLength) * 3 / 4);
}

int tUUEncode::GetAttachmentInfo(int n, char* name, int nameSize, char*, int, char* disposition, char* dispositionFile,
                                 char* contentId, char* location, char* description, int* size, tStringList*) {
  const Part* part = At(n);
  if (!name || !part) return mrFailed;
  if (nameSize > 0) {
    const size_t length = std::min(static_cast<size_t>(part->name.Len()), static_cast<size_t>(nameSize - 1));
    memcpy(name, part->name.Str(), length);
    name[length] = '\0';
  }
  for (char* text : {disposition, dispositionFile, contentId, location, description})
    if (text) text[0] = '\0';
  if (size) *size = 0;
  return mrOk;
}

int tUUEncode::Decode(tDatasourceAbs* source, int n, tDatasourceAbs* target, int* size, bool append) {
  const Part* part = At(n);
  if (!part) return mrIndex;
  if (!target || target->Open(append ? omtAppend : omtCreate) != 0) return mrOpenSource;
  // A memory target gets its room ahead, doubled whenever the data outgrows
  // it: short lines can stand for 63 bytes each, far more than the block's size.
  const unsigned long base = target->Size();
  unsigned long room = static_cast<unsigned long>(part->blockLength) * 3 / 4;
  unsigned long total = 0;
  target->Size64(base + room);
  const auto finish = [&](int result) {
    if (size) *size = static_cast<int>(target->Size());
    target->Close();
    return result;
  };
  if (!source || source->Open(omtRead) != 0) return finish(mrOpenSource);
  source->Position(static_cast<unsigned>(part->blockStart));
  char line[100] = {};
  do {
    if (source->ReadLine(line, 100, false) <= 0) return finish(mrFormat);
  } while (strncmp(line, "begin ", 6) != 0);
  if (source->ReadLine(line, 100, false) <= 0) return finish(mrFormat);
  bool written = true;
  for (;;) {
    const int length = static_cast<int>(Decode6(line[0]));
    if (length == 0) return finish(mrOk);
    unsigned char bytes[66];
    int produced = 0;
    for (const char* group = line + 1; produced < length; group += 4) {
      const unsigned c0 = Decode6(group[0]), c1 = Decode6(group[1]), c2 = Decode6(group[2]), c3 = Decode6(group[3]);
      bytes[produced++] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
      bytes[produced++] = static_cast<unsigned char>(((c1 & 15) << 4) | (c2 >> 2));
      bytes[produced++] = static_cast<unsigned char>(((c2 & 3) << 6) | c3);
    }
    total += static_cast<unsigned long>(length);
    if (total > room) {
      room = 2 * total;
      target->Size64(base + room);
    }
    written = mailio::WriteAll(target, bytes, static_cast<unsigned>(length)) && written;
    if (source->ReadLine(line, 100, false) <= 0) return finish(mrFormat);
    if (strcmp(line, "end") == 0 || strcmp(line, "end\r\n") == 0) return finish(mrOk);
    if (!written) return finish(mrWrite);
  }
}

int tUUEncode::GetAttachment(tDatasourceAbs*, int n, tDatasourceAbs* target) {
  const Part* part = At(n);
  if (!part) return 0;
  if (part->data && part->data->Open(omtRead) == 0) {
    target->Size64(target->Size() + part->data->Size());
    char piece[kCopyPiece];
    for (;;) {
      const int got = static_cast<int>(part->data->Read(piece, sizeof piece, -1));
      if (got <= 0) break;
      mailio::WriteAll(target, piece, static_cast<unsigned>(got));
    }
    part->data->Close();
  }
  return 1;
}
