// "textDocument/didOpen": the document becomes a working file, is indexed and
// offered to include completion, and gets a fresh completion session whose
// preload lint publishes its diagnostics.
#include "orvanels/cache_manager.h"
#include "orvanels/document_sync.h"
#include "orvanels/include_complete.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/project.h"
#include "orvanels/query.h"
#include "orvanels/text_document.h"
#include "orvanels/timer.h"
#include "orvanels/working_files.h"

const MethodType kMethodType_TextDocumentDidOpen = "textDocument/didOpen";

namespace {

MethodType kMethodType = kMethodType_TextDocumentDidOpen;

struct In_TextDocumentDidOpen : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentItem textDocument;
    // The file's compiler arguments, when the editor knows them.
    std::vector<std::string> args;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentDidOpen::Params, textDocument, args)
REFLECT_STRUCT(In_TextDocumentDidOpen, params)
REGISTER_IN_MESSAGE(In_TextDocumentDidOpen)

struct Handler_TextDocumentDidOpen : BaseMessageHandler<In_TextDocumentDidOpen> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDidOpen* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Timer timer;
    const lsTextDocumentItem& item = request->params.textDocument;
    std::string rawPath = item.uri.GetRawPath();
    if (rawPath.compare(0, 4, "git:") == 0) {
      LOG_INFO("Ignore %s", rawPath.c_str());
      return;
    }
    // Every unusable URI would share one empty path: keep them out.
    std::optional<AbsolutePath> path = UsableDocumentPath(item.uri);
    if (!path) return;
    WorkingFile* workingFile = workingFiles->OnOpen(item);
    if (ShouldIgnoreFileForIndexing(path->path)) return;

    std::shared_ptr<ICacheManager> cacheManager = ICacheManager::Make();
    if (std::optional<std::string> cached = cacheManager->LoadCachedFileContents(path->path)) {
      LOG_INFO("cached_file_contents");
      workingFile->SetIndexContent(*cached);
    }
    QueryFile* file = nullptr;
    if (FindFileOrFail(queryDb, project, std::nullopt, *path, &file) && file->def) {
      EmitInactiveLines(workingFile, {});
      EmitSemanticHighlighting(queryDb, semanticCache, workingFile, file);
    }
    timer.ResetAndPrint("[querydb] Loading cached index file for DidOpen (blocks CodeLens)");

    includeComplete->AddFile(workingFile->filename.path);
    LOG_INFO("working_file->filename: %s", workingFile->filename.path.c_str());

    Project::Entry entry = project->FindCompilationEntryForFile(*path);
    const std::vector<std::string>& args = request->params.args;
    EnqueueInteractiveIndexRequest(entry.path, args.empty() ? entry.arguments : args, item.text, cacheManager);
    if (!args.empty()) project->SetFlagsForFile(args, *path);

    completeManager->FlushSession(entry.path.path);
    completeManager->NotifyView(*path);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDidOpen)

}  // namespace
