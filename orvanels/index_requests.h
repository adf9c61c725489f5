// Shared pieces of the index methods that give fixed answers until the
// index is searched.
#pragma once

#include <optional>
#include <string>

#include "orvanels/lsp.h"

struct MessageHandler;

// Registers the document's file with the query database, looks for it
// among the open files, and answers `id` with an empty location list.
void ReplyEmptyLocations(MessageHandler* handler, MethodType method, const lsRequestId& id,
                         const lsDocumentUri& document);

// A reply whose "result" is always written: null when there is no entry.
template <typename Entry>
void ReflectNullableReply(Writer& visitor, std::string& jsonrpc, lsRequestId& id, std::optional<Entry>& result) {
  visitor.StartObject();
  ReflectMember(visitor, "jsonrpc", jsonrpc);
  ReflectMember(visitor, "id", id);
  visitor.Key("result");
  Reflect(visitor, result);
  visitor.EndObject();
}
