// What the text-document notifications share: which document paths may be
// worked on, and the index requests they queue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/lsp.h"

struct ICacheManager;

// The notifications' methods; each is defined beside its handler.
extern const MethodType kMethodType_TextDocumentDidOpen;
extern const MethodType kMethodType_TextDocumentDidChange;
extern const MethodType kMethodType_TextDocumentDidSave;
extern const MethodType kMethodType_TextDocumentDidClose;
extern const MethodType kMethodType_NorelTextDocumentDidView;

// The absolute path of a "file://" URI; nothing (and a log line) for any
// other URI or one whose path does not normalise, so that such a document is
// never linted or indexed under a made-up path.
std::optional<AbsolutePath> UsableDocumentPath(const lsDocumentUri& uri);

// Queues an editor-made index request in the priority lane.
void EnqueueInteractiveIndexRequest(const AbsolutePath& path, const std::vector<std::string>& args,
                                    const std::optional<std::string>& contents,
                                    const std::shared_ptr<ICacheManager>& cacheManager);
