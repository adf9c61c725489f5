#include "orvanels/code_lens.h"

void Reflect(Writer& visitor, CommandArgs& value) {
  visitor.StartArray(2);
  Reflect(visitor, value.documentUri);
  Reflect(visitor, value.textEdits);
  visitor.EndArray();
}

void Reflect(Reader& visitor, lsCodeLensCommandArguments& value) {
  int index = 0;
  visitor.IterArray([&](Reader& element) {
    switch (index++) {
      case 0:
        Reflect(element, value.documentUri);
        break;
      case 1:
        Reflect(element, value.documentPosition);
        break;
      case 2:
        Reflect(element, value.locations);
        break;
      default:
        break;
    }
  });
}

void Reflect(Writer& visitor, lsCodeLensCommandArguments& value) {
  visitor.StartArray(3);
  Reflect(visitor, value.documentUri);
  Reflect(visitor, value.documentPosition);
  Reflect(visitor, value.locations);
  visitor.EndArray();
}

void Reflect(Writer& visitor, lsCodeLensUserData&) {
  visitor.StartObject();
  visitor.EndObject();
}
