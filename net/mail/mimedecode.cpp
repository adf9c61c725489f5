// The reading half of tMimeEncode, second step: a part's content range back
// into bytes (7-bit, 8-bit and binary copied, Base64 and quoted-printable
// decoded), the message body, and the encoded words of part names.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib_base/datasource.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/mail/mailio.h"
#include "net/mail/mimeencode.h"

namespace {

// Content is read in blocks of this size.
constexpr int kBlock = 511;
// What a block callback returns to end the walk as a success.
constexpr int kStop = -1000;

// Opens the decode source for one decoder and closes it whatever the outcome.
class SourceReader {
 public:
  explicit SourceReader(tDatasourceAbs* source) : source(source), opened(source && source->Open(omtRead) == 0) {}
  ~SourceReader() {
    if (opened) source->Close();
  }
  bool Opened() const { return opened; }

 private:
  tDatasourceAbs* source;
  bool opened;
};

// Reads the part's range in blocks of at most 511 bytes; f(block, n) returns
// a result code, non-zero ending the walk.
template <class F>
int ForEachBlock(tDatasourceAbs* source, const tMimeAttach* part, F f) {
  source->Position(static_cast<unsigned>(std::max(0, part->start)));
  unsigned char block[kBlock];
  for (int remaining = part->length; remaining > 0;) {
    const int got = static_cast<int>(source->Read(block, static_cast<unsigned>(std::min(kBlock, remaining)), -1));
    if (got <= 0) break;
    remaining -= got;
    const int result = f(block, got);
    if (result == kStop) return mrOk;
    if (result != mrOk) return result;
  }
  return mrOk;
}

// A hexadecimal digit of either case; -1 for any other character.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int UpperHexValue(unsigned char c) { return c >= 'a' && c <= 'f' ? -1 : HexValue(c); }

// Quoted-printable decoding of n bytes into out (at most n bytes written).
// The decoder looks at the character before and the one before that: "="
// then a blank, tab or CR is a soft line break (the input up to and
// including the next LF is skipped); "=" then two characters is an escape;
// any other character passes unchanged. An escape that is not two
// hexadecimal digits is kept as it stands.
int QuotedPrintable(const unsigned char* in, int n, unsigned char* out) {
  unsigned char previous = ' ', beforePrevious = ' ';
  int written = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = in[i];
    if (previous == '=' && c != '=') {
      if (c == '\t' || c == '\r' || c == ' ') {
        while (i < n && in[i] != '\n') ++i;
        previous = beforePrevious = ' ';
        continue;
      }
      beforePrevious = previous;
      previous = c;
      continue;
    }
    if (beforePrevious == '=' && c != '=') {
      const int high = HexValue(previous), low = HexValue(c);
      if (high >= 0 && low >= 0) {
        out[written++] = static_cast<unsigned char>(high * 16 + low);
      } else {
        out[written++] = '=';
        out[written++] = previous;
        out[written++] = c;
      }
      beforePrevious = ' ';
      previous = c;
      continue;
    }
    if (c != '=') out[written++] = c;
    beforePrevious = previous;
    previous = c;
  }
  return written;
}

}  // namespace

int tMimeEncode::Decode(tDatasourceAbs* source, int index, tDatasourceAbs* output, int* size, bool append) {
  if (index < 0 || index >= attachments.Count()) return mrIndex;
  if (!output || output->Open(append ? omtAppend : omtCreate) != 0) return mrOpenSource;
  tMimeAttach* part = attachments[index];
  output->Size64(output->Size() + static_cast<unsigned long>(std::max(0, part->length)));  // a memory output grows once
  int result = mrOk;
  switch (part->encoding) {
    case meSevenBit:
    case meEightBit:
    case meBinary:
    case meMultipart: result = CopyRange(source, part, output); break;
    case meBase64: result = DecodeBase64(source, part, output); break;
    case meQuotedPrintable: result = DecodeQuotedPrintable(source, part, output); break;
    case meBinHex: result = mrBinHex; break;
    default: break;
  }
  if (size) *size = static_cast<int>(output->Size());
  output->Close();
  return result;
}

int tMimeEncode::CopyRange(tDatasourceAbs* source, tMimeAttach* part, tDatasourceAbs* output) {
  SourceReader reader(source);
  if (!reader.Opened()) return mrOpenSource;
  return ForEachBlock(source, part, [output](const unsigned char* block, int n) {
    return mailio::WriteAll(output, block, static_cast<unsigned>(n)) ? mrOk : mrWrite;
  });
}

int tMimeEncode::FindBase64Val(unsigned char ch) {
  if (const char* at = ch ? strchr(kMimeBase64Alphabet, ch) : nullptr) return static_cast<int>(at - kMimeBase64Alphabet);
  if (ch != '=') {
    vekLog(vlWarn, "\n[WARN ][SERVER] %s",
           vekTr("\r\nError in encode FindBase64Val - returning -1, possible data corrupted\r\n").Str());
  }
  return 255;
}

int tMimeEncode::DecodeBase64Bytes(const unsigned char* quad, unsigned char* out) {
  int value[4];
  for (int i = 0; i < 4; ++i) value[i] = FindBase64Val(quad[i]);
  if (value[0] == 255 || value[1] == 255) return -1;
  if ((value[2] == 255 && quad[2] != '=') || (value[3] == 255 && quad[3] != '=')) return -1;
  out[0] = static_cast<unsigned char>(value[0] * 4 + value[1] / 16);
  if (quad[2] == '=') return 1;
  out[1] = static_cast<unsigned char>((value[1] % 16) * 16 + value[2] / 4);
  if (quad[3] == '=') return 2;
  out[2] = static_cast<unsigned char>((value[2] % 4) * 64 + value[3]);
  return 3;
}

// CR, LF, blanks and "!" are skipped. An invalid group of four ends the
// decoding: with 84 when its last character is the fourth byte of a block
// (so content that is not Base64 from its first byte on is refused), else as
// a success with what came before it.
int tMimeEncode::DecodeBase64(tDatasourceAbs* source, tMimeAttach* part, tDatasourceAbs* output) {
  SourceReader reader(source);
  if (!reader.Opened()) return mrOpenSource;
  unsigned char quad[4];
  int held = 0;
  return ForEachBlock(source, part, [&](const unsigned char* block, int n) -> int {
    unsigned char bytes[kBlock];
    bool stopped = false;
    int produced = 0;
    for (int i = 0; i < n; ++i) {
      const unsigned char c = block[i];
      if (c == '\r' || c == '\n' || c == ' ' || c == '!') continue;
      quad[held++] = c;
      if (held < 4) continue;
      held = 0;
      const int k = DecodeBase64Bytes(quad, bytes + produced);
      if (k < 0) {
        if (i == 3) return mrBadChar;
        stopped = true;
        break;
      }
      produced += k;
    }
    if (!mailio::WriteAll(output, bytes, static_cast<unsigned>(produced))) return mrWrite;
    return stopped ? kStop : mrOk;
  });
}

int tMimeEncode::DecodeQuotedPrintable(tDatasourceAbs* source, tMimeAttach* part, tDatasourceAbs* output) {
  SourceReader reader(source);
  if (!reader.Opened()) return mrOpenSource;
  const int length = std::max(0, part->length);
  std::vector<unsigned char> in(static_cast<size_t>(length) + 1), out(static_cast<size_t>(length) + 1);
  source->Position(static_cast<unsigned>(std::max(0, part->start)));
  const int got = static_cast<int>(source->Read(in.data(), static_cast<unsigned>(length), -1));
  const int n = QuotedPrintable(in.data(), std::max(0, got), out.data());
  return mailio::WriteAll(output, out.data(), static_cast<unsigned>(n)) ? mrOk : mrWrite;
}

int tMimeEncode::DecodeQuotedPrintableCore(const char* in, char* out, int length) {
  if (length < 0 || !in || !out) return 0;
  return QuotedPrintable(reinterpret_cast<const unsigned char*>(in), length + 1, reinterpret_cast<unsigned char*>(out));
}

tString tMimeEncode::decode_iso88591_char(const char* escape) {
  char digits[3] = {};
  for (int i = 0; escape && escape[0] && i < 2 && escape[1 + i]; ++i) digits[i] = escape[1 + i];
  const char byte = static_cast<char>(strtol(digits, nullptr, 16) & 0xFF);
  return tString(&byte, 0, 1);
}

// The escapes are decoded pair by pair, from "=00" to "=FF", each pair until
// none is left, so a byte one escape produces can start or finish an escape
// of the same or a later pair. The text is a linked list of characters and
// each pair keeps a list of the places where it may start, so every
// replacement costs the same whatever the text's length.
tString tMimeEncode::decode_iso88591_string(const tString& text) {
  std::string s(text.Str(), static_cast<size_t>(text.Len()));
  for (const char* marker : {"=?iso-8859-1?Q?", "=?iso-8859-1?q?", "?="}) {
    const size_t at = s.find(marker);
    if (at != std::string::npos) s.erase(at, strlen(marker));
  }
  const int n = static_cast<int>(s.size());
  // Without an escape to start from, nothing changes.
  bool escaped = false;
  for (size_t at = s.find('='); at != std::string::npos && !escaped; at = s.find('=', at + 1))
    escaped = at + 2 < s.size() && UpperHexValue(s[at + 1]) >= 0 && UpperHexValue(s[at + 2]) >= 0;
  if (!escaped) return n ? tString(s.data(), 0, static_cast<unsigned long>(n)) : tString();
  std::vector<unsigned char> ch(s.begin(), s.end());
  std::vector<int> next(static_cast<size_t>(n)), prev(static_cast<size_t>(n));
  std::vector<char> alive(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; ++i) {
    next[i] = i + 1;
    prev[i] = i - 1;
  }
  // The pair an escape at node i names, or -1.
  auto pairAt = [&](int i) {
    if (i < 0 || i >= n || !alive[i] || ch[i] != '=') return -1;
    const int a = next[i];
    const int b = a < n ? next[a] : n;
    if (b >= n) return -1;
    const int high = UpperHexValue(ch[a]), low = UpperHexValue(ch[b]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
  };
  std::vector<std::vector<int>> places(256);
  for (int i = 0; i < n; ++i)
    if (const int pair = pairAt(i); pair >= 0) places[pair].push_back(i);
  for (int pair = 0; pair < 256; ++pair) {
    std::vector<int>& work = places[pair];
    while (!work.empty()) {
      const int i = work.back();
      work.pop_back();
      if (pairAt(i) != pair) continue;  // changed since it was noted
      const int a = next[i], b = next[a];
      const char escape[4] = {'=', static_cast<char>(ch[a]), static_cast<char>(ch[b]), '\0'};
      ch[i] = static_cast<unsigned char>(decode_iso88591_char(escape).Str()[0]);
      alive[a] = alive[b] = 0;
      next[i] = next[b];
      if (next[b] < n) prev[next[b]] = i;
      // A new escape includes node i: it starts there or at one of the two before it.
      const int p1 = prev[i], p2 = p1 >= 0 ? prev[p1] : -1;
      for (const int j : {p2, p1, i})
        if (const int found = pairAt(j); found >= pair) places[found].push_back(j);
    }
  }
  std::string result;
  for (int i = 0; i < n; i = next[i]) result += static_cast<char>(ch[i]);
  return result.empty() ? tString() : tString(result.data(), 0, result.size());
}

int tMimeEncode::GetMessageBodyText(tDatasourceAbs* source, tDatasourceAbs* output, bool append) {
  if (attachments.Count() == 0) return mrFailed;
  for (int i = 0; i < attachments.Count(); ++i) {
    const tMimeAttach* part = attachments[i];
    if (part->fileName.Len() == 0 && _stricmp(part->disposition.Str(), "attachment") != 0) {
      int size = 0;
      const int result = Decode(source, i, output, &size, append);
      delete attachments.Remove(i);
      return result;
    }
  }
  return globalContentType.type == 6 ? mrFailed : mrOk;
}

int tMimeEncode::GetAttachment(tDatasourceAbs* source, int index, tDatasourceAbs* output) {
  if (index < 0 || index >= attachments.Count()) return false;
  SourceReader reader(source);
  if (!reader.Opened()) return false;
  output->Size64(output->Size() + static_cast<unsigned long>(std::max(0, attachments[index]->length)));
  ForEachBlock(source, attachments[index], [output](const unsigned char* block, int n) {
    mailio::WriteAll(output, block, static_cast<unsigned>(n));
    return mrOk;
  });
  return true;
}
