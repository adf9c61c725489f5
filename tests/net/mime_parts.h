// Reading a message with tMimeEncode in the tests: message texts from lines,
// and every part's description and decoded content.
#pragma once

#include <string>
#include <vector>

#include "mail_fixture.h"
#include "net/mail/mimeencode.h"

namespace mailtest {

// The lines joined with CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

struct PartView {
  std::string name, type, disposition, file, id, location, description;
  int encoding = -1;
  int length = 0;
  std::string content;
  int decoded = 0;  // Decode's result
};

inline std::vector<PartView> Parts(tMimeEncode& codec, tDatasourceAbs* source) {
  std::vector<PartView> parts;
  for (int i = 0; i < codec.GetAttachmentNumber(); ++i) {
    std::vector<char> text(7 * 512);
    char* t[7];
    for (int k = 0; k < 7; ++k) t[k] = text.data() + 512 * k;
    tStringList encoding;
    PartView view;
    codec.GetAttachmentInfo(i, t[0], 512, t[1], 512, t[2], t[3], t[4], t[5], t[6], &view.length, &encoding);
    view.name = t[0];
    view.type = t[1];
    view.disposition = t[2];
    view.file = t[3];
    view.id = t[4];
    view.location = t[5];
    view.description = t[6];
    view.encoding = atoi(encoding.GetString(0));
    tMemDatasource out;
    int size = 0;
    view.decoded = codec.Decode(source, i, &out, &size, false);
    view.content = Bytes(out);
    parts.push_back(view);
  }
  return parts;
}

// A message read with a new codec: its SetDecodeSource result, its body (when
// GetMessageBodyText gives one) and its remaining parts.
struct Reading {
  int result = -99;
  int bodyResult = -99;
  std::string body;
  std::vector<PartView> parts;
  __GlobalContentType type;
};

inline Reading Read(const std::string& message) {
  Reading reading;
  tMimeEncode codec;
  auto source = Source(message);
  reading.result = codec.SetDecodeSource(source.get());
  reading.type = codec.GlobalContentType();
  if (reading.result != 0) return reading;
  tMemDatasource body;
  reading.bodyResult = codec.GetMessageBodyText(source.get(), &body, false);
  reading.body = Bytes(body);
  reading.parts = Parts(codec, source.get());
  return reading;
}

}  // namespace mailtest
