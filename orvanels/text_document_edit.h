// Edits of whole documents, as a workspace edit carries them.
#pragma once

#include <vector>

#include "orvanels/text_document.h"

// The edits of one document. "version" is written only when it holds one:
// without it the editor applies the edits to whatever version it has.
struct lsTextDocumentEdit {
  lsVersionedTextDocumentIdentifier textDocument;
  std::vector<lsTextEdit> edits;
};
REFLECT_STRUCT(lsTextDocumentEdit, textDocument, edits)

struct lsWorkspaceEdit {
  std::vector<lsTextDocumentEdit> documentChanges;
};
REFLECT_STRUCT(lsWorkspaceEdit, documentChanges)
