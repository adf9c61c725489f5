// The indexer threads, as far as the language-server core starts them.
#pragma once

#include <memory>
#include <string>

#include "orvanels/absolute_path.h"
#include "orvanels/index_file.h"
#include "orvanels/query.h"

struct CodeCompleteCache;
struct DiagnosticsEngine;
struct FileConsumerSharedState;
struct ImportManager;
struct ImportPipelineStatus;
struct Project;
struct TimestampManager;
class WorkingFiles;

// Stand-in until the project indexer parses sources: takes and drops the
// items of the indexer queues, for the life of the process.
[[noreturn]] void Indexer_Main(DiagnosticsEngine* diagnosticsEngine, FileConsumerSharedState* fileConsumerState,
                               TimestampManager* timestampManager, ImportManager* importManager,
                               ImportPipelineStatus* status, Project* project, WorkingFiles* workingFiles,
                               CodeCompleteCache* completionCache, CodeCompleteCache* secondCompletionCache);
