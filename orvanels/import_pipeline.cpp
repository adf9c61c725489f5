#include "orvanels/import_pipeline.h"

#include <chrono>
#include <vector>

#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/timer.h"
#include "orvanels/working_files.h"

void Reflect(Writer& visitor, Out_Progress& value) {
  ReflectNotification(visitor, value.jsonrpc, "$orvaneserver/progress", value.params);
}

namespace {

constexpr int kMaxIdMapsPerPass = 10000;
constexpr int kMaxUpdatesPerPass = 200;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ActiveThread::ActiveThread(ImportPipelineStatus* status)
    : status_(status), counted_(g_config->progressReportFrequencyMs >= 0) {
  if (counted_) ++status_->numActiveThreads;
}

ActiveThread::~ActiveThread() {
  const int32_t active = counted_ ? --status_->numActiveThreads : status_->numActiveThreads.load();
  int frequency = g_config->progressReportFrequencyMs;
  if (frequency < 0) return;

  QueueManager* queues = QueueManager::instance_;
  Out_Progress out;
  out.params.activeThreads = active;
  out.params.indexRequestCount = queues->indexRequestQueue.Size();
  out.params.doIdMapCount = queues->queryDbIdMapQueue.Size();
  out.params.onIdMappedCount = queues->onIdMappedQueue.Size();
  out.params.onIndexedCount = queues->indexerOnIndexedQueue.Size() + queues->queryDbOnIndexedQueue.Size();

  if (frequency > 0) {
    const Out_Progress::Params& p = out.params;
    bool idle = p.indexRequestCount == 0 && p.doIdMapCount == 0 && p.onIdMappedCount == 0 &&
                p.onIndexedCount == 0 && p.activeThreads == 0;
    int64_t now = NowMs();
    if (!idle && now < status_->nextProgressOutput) return;
    status_->nextProgressOutput = now + frequency;
  }
  QueueManager::WriteStdout(kMethodType_Unknown, out);
}

namespace {

// An indexed file's functions (symbol list and outline) and variables
// (symbol list) enter its database entry at once, ahead of the full update.
void DoIdMap(QueryDatabase* db, const Index_DoIdMap& item) {
  LOG_INFO("QueryDb_DoIdMap");
  if (!item.current) return;
  auto it = db->file_by_path.find(item.current->path);
  if (it == db->file_by_path.end() || it->second.id >= db->files.size()) return;
  QueryFile& file = db->files[it->second.id];
  if (!file.def) return;
  for (const IndexFunc& func : item.current->funcs) {
    const IndexLexicalRef& ref = func.def.spelling;
    QuerySymbolRef symbol{ref.range, ref.id, ref.kind, ref.role};
    file.def->symbol_refs.push_back(symbol);
    file.def->outline.push_back(symbol);
  }
  for (const IndexVar& var : item.current->vars) {
    const IndexLexicalRef& ref = var.def.spelling;
    file.def->symbol_refs.push_back(QuerySymbolRef{ref.range, ref.id, ref.kind, ref.role});
  }
}

void ImportUpdate(QueryDatabase* db, ImportManager* importManager, SemanticHighlightSymbolCache* semanticCache,
                  WorkingFiles* workingFiles, IndexUpdate& update) {
  Timer timer;
  db->ApplyIndexUpdate(&update);
  timer.ResetAndPrint("Applying index update for " + std::to_string(update.files_def_update.size()) + " files");

  for (const QueryFile::DefUpdate& entry : update.files_def_update) {
    WorkingFile* open = workingFiles ? workingFiles->GetFileByFilename(entry.value.path) : nullptr;
    if (!open) continue;
    open->SetIndexContent(entry.file_content);
    EmitInactiveLines(open, entry.value.inactive_regions);
    Id<QueryFile> id = RegisterFile(db, entry.value.path);
    EmitSemanticHighlighting(db, semanticCache, open, &db->files[id.id]);
  }

  std::vector<std::string> paths;
  for (const QueryFile::DefUpdate& entry : update.files_def_update) paths.push_back(entry.value.path.path);
  if (!importManager) return;
  std::lock_guard<std::timed_mutex> lock(importManager->statusMutex);
  for (const std::string& path : paths) importManager->status[path] = PipelineStatus::Imported;
}

}  // namespace

bool QueryDb_ImportMain(QueryDatabase* db, ImportManager* importManager, ImportPipelineStatus* status,
                        SemanticHighlightSymbolCache* semanticCache, WorkingFiles* workingFiles) {
  QueueManager* queues = QueueManager::instance_;
  ActiveThread active(status);
  bool tookAny = false;

  for (int i = 0; i < kMaxIdMapsPerPass; ++i) {
    std::optional<Index_DoIdMap> item = queues->queryDbIdMapQueue.TryDequeue(true);
    if (!item) break;
    tookAny = true;
    DoIdMap(db, *item);
  }

  for (int i = 0; i < kMaxUpdatesPerPass; ++i) {
    std::optional<Index_OnIndexed> item = queues->queryDbOnIndexedQueue.TryDequeue(true);
    if (!item) break;
    tookAny = true;
    ImportUpdate(db, importManager, semanticCache, workingFiles, item->update);
  }
  return tookAny;
}
