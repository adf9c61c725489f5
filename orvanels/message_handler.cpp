#include "orvanels/message_handler.h"

#include "orvanels/config.h"
#include "orvanels/query.h"
#include "orvanels/semantic_highlight_symbol_cache.h"
#include "orvanels/utils.h"

std::vector<MessageHandler*>* MessageHandler::message_handlers = nullptr;

MessageHandler::MessageHandler() {
  if (!message_handlers) message_handlers = new std::vector<MessageHandler*>();
  message_handlers->push_back(this);
}

bool FindFileOrFail(QueryDatabase* db, Project*, std::optional<lsRequestId>, const AbsolutePath& path,
                    QueryFile** out_file, int* out_file_id) {
  // By id, not by the entry's path: an entry whose definition was dropped is
  // still the file's entry.
  Id<QueryFile> id = RegisterFile(db, path);
  *out_file = &db->files[id.id];
  if (out_file_id) *out_file_id = static_cast<int>(id.id);
  return true;
}

void EmitInactiveLines(WorkingFile*, const std::vector<Range>&) {}

void EmitSemanticHighlighting(QueryDatabase*, SemanticHighlightSymbolCache* semanticCache, WorkingFile*,
                              QueryFile* file) {
  if (!g_config->highlight.enabled || !file->def) return;
  const std::string& path = file->def->path.path;
  if (semanticCache->filter && !semanticCache->filter->IsMatch(path)) return;
  semanticCache->GetCacheForFile(path);
}

bool ShouldIgnoreFileForIndexing(const std::string& path) { return StartsWith(path, "git:"); }
