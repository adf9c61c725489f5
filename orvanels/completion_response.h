// The reply of "textDocument/completion" and the step that filters, ranks,
// cuts and numbers its items against the typed prefix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orvanels/code_complete_cache.h"
#include "orvanels/lsp.h"

// Longest item list of a filtered reply.
constexpr size_t kMaxCompletionItems = 1100;

// The internal fields (score, priority, useAngleBrackets) never reach the editor.
void Reflect(Writer& visitor, lsCompletionItem& value);

struct Out_TextDocumentComplete : public lsOutMessage<Out_TextDocumentComplete> {
  struct Result {
    bool isIncomplete = false;  // the list was cut
    std::vector<lsCompletionItem> items;
  };
  lsRequestId id;
  Result result;
};
REFLECT_STRUCT(Out_TextDocumentComplete::Result, isIncomplete, items)
REFLECT_STRUCT(Out_TextDocumentComplete, jsonrpc, id, result)

// Four base-32 digits ("0000", "0011", "012B") that keep the editor's own
// sort in the order of the list.
std::string ToSortText(size_t index);

// Keeps the items whose filter text holds the typed prefix as a subsequence
// (ASCII case ignored), best score first, at most kMaxCompletionItems of
// them, each with the sort text of its position. Filter texts are left
// lower-cased. When `hasOpenParen`, a "(" already follows the cursor and
// every item inserts its bare label. Does nothing unless `enabled`.
void FilterAndSortCompletionResponse(Out_TextDocumentComplete& reply, std::string_view typedPrefix,
                                     bool hasOpenParen, bool enabled);
