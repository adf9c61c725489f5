// Commands the editor can run, and the code lenses that carry them. The
// argument lists travel as JSON arrays whose elements are told apart by
// their place, not by a name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "orvanels/lsp.h"
#include "orvanels/text_document.h"

template <typename TArguments>
struct lsCommand {
  std::string title;
  std::string command;  // the name the editor's extension dispatches on
  TArguments arguments;
};
template <typename TVisitor, typename TArguments>
void Reflect(TVisitor& visitor, lsCommand<TArguments>& value) {
  ReflectMemberStart(visitor);
  ReflectMember(visitor, "title", value.title);
  ReflectMember(visitor, "command", value.command);
  ReflectMember(visitor, "arguments", value.arguments);
  ReflectMemberEnd(visitor);
}

// The edits to apply to one document: [uri, [edit, ...]].
struct CommandArgs {
  lsDocumentUri documentUri;
  std::vector<lsTextEdit> textEdits;
};
void Reflect(Writer& visitor, CommandArgs& value);

// Where a code lens points: [uri, position, [location, ...]]. Read by
// place: missing elements keep their defaults, further ones are ignored;
// anything but an array fails with "array".
struct lsCodeLensCommandArguments {
  lsDocumentUri documentUri;
  lsPosition documentPosition;
  std::vector<lsLocation> locations;
};
void Reflect(Reader& visitor, lsCodeLensCommandArguments& value);
void Reflect(Writer& visitor, lsCodeLensCommandArguments& value);

// What the editor hands back when it resolves a lens: nothing, as {}.
struct lsCodeLensUserData {};
void Reflect(Writer& visitor, lsCodeLensUserData& value);

template <typename TData, typename TCommandArguments>
struct lsCodeLens {
  lsRange range;
  std::optional<lsCommand<TCommandArguments>> command;  // left out of the JSON when absent
  TData data;                                          // always written
};
template <typename TData, typename TCommandArguments>
void Reflect(Writer& visitor, lsCodeLens<TData, TCommandArguments>& value) {
  visitor.StartObject();
  ReflectMember(visitor, "range", value.range);
  ReflectMember(visitor, "command", value.command);
  ReflectMember(visitor, "data", value.data);
  visitor.EndObject();
}
