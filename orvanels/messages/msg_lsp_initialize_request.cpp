// "initialize": takes the workspace root and the client's options, answers
// with the server's fixed capabilities, and brings the workspace up (project
// root, 4GL detection, project load, indexer threads, include scan).
#include <QDirIterator>
#include <QFileInfo>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orvanels/config.h"
#include "orvanels/diagnostics_engine.h"
#include "orvanels/include_complete.h"
#include "orvanels/indexer.h"
#include "orvanels/json.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/notification_manager.h"
#include "orvanels/orvane_server_error.h"
#include "orvanels/platform.h"
#include "orvanels/project.h"
#include "orvanels/queue_manager.h"
#include "orvanels/semantic_highlight_symbol_cache.h"
#include "orvanels/timer.h"
#include "orvanels/utils.h"
#include "orvanels/work_thread.h"

namespace {

MethodType kMethodType = "initialize";

// What the client announces. Read so that a value of the wrong type fails the
// request; otherwise not used.

struct lsWorkspaceClientCapabilites {
  struct lsWorkspaceEdit {
    std::optional<bool> documentChanges;
  };
  struct lsGenericDynamicReg {
    std::optional<bool> dynamicRegistration;
  };

  std::optional<bool> applyEdit;
  std::optional<lsWorkspaceEdit> workspaceEdit;
  std::optional<lsGenericDynamicReg> didChangeConfiguration;
  std::optional<lsGenericDynamicReg> didChangeWatchedFiles;
  std::optional<lsGenericDynamicReg> symbol;
  std::optional<lsGenericDynamicReg> executeCommand;
};
REFLECT_STRUCT(lsWorkspaceClientCapabilites::lsWorkspaceEdit, documentChanges)
REFLECT_STRUCT(lsWorkspaceClientCapabilites::lsGenericDynamicReg, dynamicRegistration)
REFLECT_STRUCT(lsWorkspaceClientCapabilites, applyEdit, workspaceEdit, didChangeConfiguration, didChangeWatchedFiles,
               symbol, executeCommand)

struct lsTextDocumentClientCapabilities {
  struct lsSynchronization {
    std::optional<bool> dynamicRegistration;
    std::optional<bool> willSave;
    std::optional<bool> willSaveWaitUntil;
    std::optional<bool> didSave;
  };
  struct lsCompletion {
    struct lsCompletionItem {
      std::optional<bool> snippetSupport;
    };
    std::optional<bool> dynamicRegistration;
    std::optional<lsCompletionItem> completionItem;
  };
  struct lsGenericDynamicReg {
    std::optional<bool> dynamicRegistration;
  };
  struct CodeLensRegistrationOptions {
    std::optional<bool> dynamicRegistration;
    bool resolveProvider = false;
  };

  lsSynchronization synchronization;
  std::optional<lsCompletion> completion;
  std::optional<lsGenericDynamicReg> hover;
  std::optional<lsGenericDynamicReg> signatureHelp;
  std::optional<lsGenericDynamicReg> implementation;
  std::optional<lsGenericDynamicReg> references;
  std::optional<lsGenericDynamicReg> documentHighlight;
  std::optional<lsGenericDynamicReg> documentSymbol;
  std::optional<lsGenericDynamicReg> formatting;
  std::optional<lsGenericDynamicReg> rangeFormatting;
  std::optional<lsGenericDynamicReg> onTypeFormatting;
  std::optional<lsGenericDynamicReg> definition;
  std::optional<lsGenericDynamicReg> codeAction;
  std::optional<CodeLensRegistrationOptions> codeLens;
  std::optional<lsGenericDynamicReg> documentLink;
  std::optional<lsGenericDynamicReg> rename;
};
REFLECT_STRUCT(lsTextDocumentClientCapabilities::lsSynchronization, dynamicRegistration, willSave, willSaveWaitUntil,
               didSave)
REFLECT_STRUCT(lsTextDocumentClientCapabilities::lsCompletion::lsCompletionItem, snippetSupport)
REFLECT_STRUCT(lsTextDocumentClientCapabilities::lsCompletion, dynamicRegistration, completionItem)
REFLECT_STRUCT(lsTextDocumentClientCapabilities::lsGenericDynamicReg, dynamicRegistration)
REFLECT_STRUCT(lsTextDocumentClientCapabilities::CodeLensRegistrationOptions, dynamicRegistration, resolveProvider)
REFLECT_STRUCT(lsTextDocumentClientCapabilities, synchronization, completion, hover, signatureHelp, implementation,
               references, documentHighlight, documentSymbol, formatting, rangeFormatting, onTypeFormatting,
               definition, codeAction, codeLens, documentLink, rename)

struct lsClientCapabilities {
  std::optional<lsWorkspaceClientCapabilites> workspace;
  std::optional<lsTextDocumentClientCapabilities> textDocument;
};
REFLECT_STRUCT(lsClientCapabilities, workspace, textDocument)

struct lsInitializeParams {
  enum class lsTrace : int32_t { Off = 0, Messages = 1, Verbose = 2 };

  std::optional<int> processId;
  std::optional<std::string> rootPath;
  std::optional<lsDocumentUri> rootUri;
  std::optional<Config> initializationOptions;
  lsClientCapabilities capabilities;
  lsTrace trace = lsTrace::Off;
};

// Not a string: off. An unknown string leaves the value as it was.
void Reflect(Reader& visitor, lsInitializeParams::lsTrace& value) {
  if (!visitor.IsString()) {
    value = lsInitializeParams::lsTrace::Off;
    return;
  }
  std::string text = visitor.GetString();
  if (text == "off")
    value = lsInitializeParams::lsTrace::Off;
  else if (text == "messages")
    value = lsInitializeParams::lsTrace::Messages;
  else if (text == "verbose")
    value = lsInitializeParams::lsTrace::Verbose;
}
REFLECT_STRUCT(lsInitializeParams, processId, rootPath, rootUri, initializationOptions, capabilities, trace)

struct In_InitializeRequest : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsInitializeParams params;
};
REFLECT_STRUCT(In_InitializeRequest, id, params)
REGISTER_IN_MESSAGE(In_InitializeRequest)

// What the server offers: the same for every client.

struct lsServerCapabilities {
  struct lsCompletionOptions {
    bool resolveProvider = false;
    std::vector<std::string> triggerCharacters = {":", "#"};
  };
  struct lsExecuteCommandOptions {
    std::vector<std::string> commands;
  };

  lsCompletionOptions completionProvider;
  int textDocumentSync = 1;  // full-document synchronisation
  bool hoverProvider = false;
  bool declarationProvider = false;
  bool definitionProvider = false;
  bool typeDefinitionProvider = false;
  bool implementationProvider = false;
  bool referencesProvider = false;
  bool documentHighlightProvider = false;
  bool documentSymbolProvider = false;
  bool codeActionProvider = false;
  bool colorProvider = false;
  bool workspaceSymbolProvider = false;
  bool documentFormattingProvider = false;
  bool documentRangeFormattingProvider = false;
  bool documentOnTypeFormattingProvider = false;
  bool renameProvider = false;
  bool foldingRangeProvider = false;
  bool selectionRangeProvider = false;
  lsExecuteCommandOptions executeCommandProvider;
};
REFLECT_STRUCT(lsServerCapabilities::lsCompletionOptions, resolveProvider, triggerCharacters)
REFLECT_STRUCT(lsServerCapabilities::lsExecuteCommandOptions, commands)
// Written in the order editors have always received, not in member order.
REFLECT_STRUCT(lsServerCapabilities, textDocumentSync, completionProvider, hoverProvider, declarationProvider,
               definitionProvider, typeDefinitionProvider, implementationProvider, referencesProvider,
               documentHighlightProvider, documentSymbolProvider, codeActionProvider, colorProvider,
               workspaceSymbolProvider, documentFormattingProvider, documentRangeFormattingProvider,
               documentOnTypeFormattingProvider, renameProvider, foldingRangeProvider, executeCommandProvider,
               selectionRangeProvider)

struct lsInitializeResult {
  lsServerCapabilities capabilities;
};
REFLECT_STRUCT(lsInitializeResult, capabilities)

struct Out_InitializeResponse : public lsOutMessage<Out_InitializeResponse> {
  lsRequestId id;
  lsInitializeResult result;
};
REFLECT_STRUCT(Out_InitializeResponse, jsonrpc, id, result)

// Whether a file with the suffix 4GL or PER (any case) lies below `root`.
// Hidden entries are not listed and links to folders are not followed.
bool HasFourGlSources(const std::string& root) {
  QDirIterator it(QString::fromStdString(root), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    QString suffix = it.fileInfo().suffix().toUpper();
    if (suffix == "4GL" || suffix == "PER") return true;
  }
  return false;
}

// 80% of the hardware threads, at least one.
int DefaultIndexerCount() {
  int count = static_cast<int>(static_cast<float>(std::thread::hardware_concurrency()) * 0.8f);
  return count < 1 ? 1 : count;
}

struct Handler_Initialize : BaseMessageHandler<In_InitializeRequest> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_InitializeRequest* request) override {
    const lsInitializeParams& params = request->params;
    logInfoMessage("Initializing Language Server.");
    LOG_INFO("Start Running %s", kMethodType);
    std::string options = params.initializationOptions ? ToJson(*params.initializationOptions) : "null";
    LOG_INFO("Init parameters: %s", options.c_str());

    if (!params.rootUri) {
      ReplyError(request->id,
                 "Orvane Language Server requires a root folder opened. Please open a workspace or folder and try "
                 "again.");
      LOG_INFO("End Running %s", kMethodType);
      return;
    }
    std::optional<AbsolutePath> root = NormalizePath(params.rootUri->GetRawPath(), true, true);
    if (!root) {
      ReplyError(request->id, "Invalid rootUri. Please fix your workspace configuration and try again.");
      return;
    }
    LOG_INFO("[querydb] Initialize in directory %s with uri %s", root->path.c_str(),
             params.rootUri->uriText.c_str());

    // The indexer threads read the configuration without a lock, so it may
    // be written only before they start: a repeated request gets the same
    // answer and changes nothing.
    if (initialized_) {
      LOG_WARNING("The workspace is initialized already; the configuration and the indexers stay as they are");
      ReplyCapabilities(request->id);
      LOG_INFO("End Running %s", kMethodType);
      return;
    }

    *g_config = params.initializationOptions ? *params.initializationOptions : Config();
    if (g_config->resourceDirectory.empty()) {
      std::optional<AbsolutePath> resources = GetDefaultResourceDirectory();
      if (!resources) {
        LOG_FATAL("Cannot resolve resource directory.");
        ExitProcess(1);
      }
      g_config->resourceDirectory = resources->path;
    }
    LOG_INFO("Using -resource-dir=%s", g_config->resourceDirectory.c_str());

    LOG_INFO("Send initialization before starting indexers, so we don't send a status update too early.");
    ReplyCapabilities(request->id);

    LOG_INFO("Set project root.");
    std::string projectRoot = root->path;
    EnsureEndsInSlash(projectRoot);
    g_config->projectRoot = projectRoot;
    if (HasFourGlSources(projectRoot)) g_config->is4GLWorkspace = true;

    Timer timer;
    diagnosticsEngine->Init();
    semanticCache->Init();
    project->Load(AbsolutePath(projectRoot));
    timer.ResetAndPrint("[perf] Loaded compilation entries (" + std::to_string(project->entries.size()) + " files)");

    if (g_config->index.threads == 0) g_config->index.threads = DefaultIndexerCount();
    LOG_INFO("Starting %d indexers", g_config->index.threads);
    initialized_ = true;
    for (int i = 0; i < g_config->index.threads; ++i) {
      WorkThread::StartThread("indexer" + std::to_string(i), [this] {
        Indexer_Main(diagnosticsEngine, fileConsumerState, timestampManager, importManager, importPipelineStatus,
                     project, workingFiles, completionCache, secondCompletionCache);
      });
    }

    includeComplete->Rescan();

    timer.Reset();
    project->Index(QueueManager::instance_, workingFiles, request->id);
    timer.ResetAndPrint("[perf] Dispatched initial index requests");
    LOG_INFO("End Running %s", kMethodType);
  }

 private:
  static void ReplyError(const lsRequestId& id, const std::string& message) {
    Out_OrvaneServerError out(id, 3081, message);
    QueueManager::WriteStdout(kMethodType, out);
  }

  static void ReplyCapabilities(const lsRequestId& id) {
    Out_InitializeResponse out;
    out.id = id;
    QueueManager::WriteStdout(kMethodType, out);
  }

  bool initialized_ = false;  // set once the indexers run
};
REGISTER_MESSAGE_HANDLER(Handler_Initialize)

}  // namespace
