// Records of the text-document notifications and of diagnostics, as the
// working files and the diagnostics publisher read and hold them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "orvanels/lsp.h"

struct lsTextDocumentIdentifier {
  lsDocumentUri uri;
};
REFLECT_STRUCT(lsTextDocumentIdentifier, uri)

// The parameters of every request that names a document and a position.
struct lsTextDocumentPositionParams {
  lsTextDocumentIdentifier textDocument;
  lsPosition position;
};
REFLECT_STRUCT(lsTextDocumentPositionParams, textDocument, position)

struct lsVersionedTextDocumentIdentifier {
  lsDocumentUri uri;
  std::optional<int> version;
};
REFLECT_STRUCT(lsVersionedTextDocumentIdentifier, uri, version)

// The whole document, as the open notification carries it.
struct lsTextDocumentItem {
  lsDocumentUri uri;
  std::string languageId;
  int version = 0;
  std::string text;
};
REFLECT_STRUCT(lsTextDocumentItem, uri, languageId, version, text)

// One edit: with a range, the text replaces that range; without one, it is
// the whole new document.
struct lsTextDocumentContentChangeEvent {
  std::optional<lsRange> range;
  std::optional<int> rangeLength;
  std::string text;
};
REFLECT_STRUCT(lsTextDocumentContentChangeEvent, range, rangeLength, text)

struct lsTextDocumentDidChangeParams {
  lsVersionedTextDocumentIdentifier textDocument;
  std::vector<lsTextDocumentContentChangeEvent> contentChanges;
};
REFLECT_STRUCT(lsTextDocumentDidChangeParams, textDocument, contentChanges)

// Replaces the text of `range` with `newText`.
struct lsTextEdit {
  lsRange range;
  std::string newText;
};
REFLECT_STRUCT(lsTextEdit, range, newText)

enum class lsDiagnosticSeverity : int32_t { Error = 1, Warning = 2, Information = 3, Hint = 4 };
REFLECT_TYPE_PROXY(lsDiagnosticSeverity, int)

// A diagnostic without "source" is the server's own. "code" is not kept, so
// whatever type a client gives it cannot fail a request.
struct lsDiagnostic {
  lsRange range;
  std::optional<lsDiagnosticSeverity> severity;
  std::string source = "OrvaneLS";
  std::string message;
};
REFLECT_STRUCT(lsDiagnostic, range, severity, source, message)
