#include "vm/ivstream.h"

#include "vm/instrvar.h"

namespace {
constexpr int kExtendedCode = 106;
}

void tInstrVarStream::WriteSrcLine(tStreamable* node) {
  const int code = node->eType();
  const bool lineChanged = static_cast<unsigned>(node->line) != currentLine;
  const unsigned char lineBit = lineChanged ? 0x80 : 0;
  if (code >= 0 && code < kExtendedCode) {
    WriteVEKByte(static_cast<unsigned char>(code | lineBit), -1);
  } else {
    WriteVEKByte(static_cast<unsigned char>(kExtendedCode | lineBit), -1);
    WriteVEKInt(code, -1);
  }
  if (lineChanged) {
    currentLine = static_cast<unsigned short>(node->line);
    WriteVEKUint16(currentLine, -1);
  }
}

int tInstrVarStream::ReadNodeHeader() {
  if (Remaining() < 1) return -1;
  const unsigned char lead = ReadVEKByte(-1, false);
  int code = lead & 0x7f;
  if (code == kExtendedCode) {
    if (Remaining() < 4) return -1;
    code = ReadVEKInt(-1, false);
  }
  if (lead & 0x80) {
    if (Remaining() < 2) return -1;
    currentLine = ReadVEKUint16(-1, false);
  }
  return code;
}
