// The base of every request and notification handler, the list in which
// handlers enrol themselves, and small services many handlers share.
//
// Threads: handlers are made during static initialisation; the query-
// database thread sets their service pointers before its loop starts and
// then runs them, one at a time. Nothing else touches them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/lsp.h"
#include "orvanels/position.h"

struct CodeCompleteCache;
struct DiagnosticsEngine;
struct FileConsumerSharedState;
struct ImportManager;
struct ImportPipelineStatus;
struct IncludeComplete;
class NorelCompleteManager;
struct Project;
struct QueryDatabase;
struct QueryFile;
struct SemanticHighlightSymbolCache;
struct TimestampManager;
struct WorkingFile;
class WorkingFiles;

struct MessageHandler {
  // Every handler, in construction order; made by the first constructor.
  static std::vector<MessageHandler*>* message_handlers;

  MessageHandler();
  virtual ~MessageHandler() = default;
  virtual MethodType GetMethodType() const = 0;
  virtual void Run(std::unique_ptr<InMessage> message) = 0;

  // The query-database thread's services; not owned.
  QueryDatabase* queryDb = nullptr;
  Project* project = nullptr;
  DiagnosticsEngine* diagnosticsEngine = nullptr;
  FileConsumerSharedState* fileConsumerState = nullptr;
  ImportManager* importManager = nullptr;
  ImportPipelineStatus* importPipelineStatus = nullptr;
  TimestampManager* timestampManager = nullptr;
  SemanticHighlightSymbolCache* semanticCache = nullptr;
  WorkingFiles* workingFiles = nullptr;
  NorelCompleteManager* completeManager = nullptr;
  IncludeComplete* includeComplete = nullptr;
  CodeCompleteCache* completionCache = nullptr;
  CodeCompleteCache* secondCompletionCache = nullptr;
  CodeCompleteCache* signatureCache = nullptr;
};

// A handler whose request record is TMessage. The record stays the caller's.
template <typename TMessage>
struct BaseMessageHandler : MessageHandler {
  virtual void Run(TMessage* request) = 0;
  void Run(std::unique_ptr<InMessage> message) override { Run(static_cast<TMessage*>(message.get())); }
};

// One static instance per handler type enrols it.
#define REGISTER_MESSAGE_HANDLER(type) static type type##_instance_;

// The query-database file of `path`; an unknown path gets a new, empty
// entry. Always true.
bool FindFileOrFail(QueryDatabase* db, Project* project, std::optional<lsRequestId> id, const AbsolutePath& path,
                    QueryFile** out_file, int* out_file_id = nullptr);

void EmitInactiveLines(WorkingFile* workingFile, const std::vector<Range>& inactiveRegions);
void EmitSemanticHighlighting(QueryDatabase* db, SemanticHighlightSymbolCache* semanticCache,
                              WorkingFile* workingFile, QueryFile* file);

// Sources the indexer never parses (paths of a version-control view).
bool ShouldIgnoreFileForIndexing(const std::string& path);
