// The language server's settings. One process-wide record, g_config, made
// with these defaults at start-up and replaced by the client's
// initialization options. The JSON keys are the member names.
//
// Threads: written on the query-database thread before the indexers start,
// then only read (is4GLWorkspace excepted, which the linter may set).
#pragma once

#include <string>
#include <vector>

#include "orvanels/serializer.h"

struct Config {
  std::string projectRoot;  // not a JSON key; always ends in "/"
  std::string compilationDatabaseCommand;
  std::string compilationDatabaseDirectory;
  std::string cacheDirectory;
  SerializeFormat cacheFormat = SerializeFormat::Json;
  std::string resourceDirectory;
  bool discoverSystemIncludes = true;
  std::vector<std::string> extraClangArguments;
  int progressReportFrequencyMs = 500;
  bool emitQueryDbBlocked = false;
  bool emitInactiveRegions = false;
  bool showDocumentLinksOnIncludes = true;

  struct CodeLens {
    bool localVariables = true;
  };
  CodeLens codeLens;

  struct Completion {
    bool enableSnippets = true;
    bool detailedLabel = false;
    bool dropOldRequests = true;
    bool filterAndSort = true;
    int includeMaxPathSize = 30;
    std::vector<std::string> includeSuffixWhitelist;
    std::vector<std::string> includeBlacklist;
    std::vector<std::string> includeWhitelist;

    Completion();
  };
  Completion completion;

  struct Formatting {
    bool enabled = false;
  };
  Formatting formatting;

  struct Diagnostics {
    std::vector<std::string> blacklist;
    std::vector<std::string> whitelist;
    int frequencyMs = 0;
    bool onParse = true;
    bool onType = true;
  };
  Diagnostics diagnostics;

  struct Highlight {
    bool enabled = false;
    std::vector<std::string> blacklist;
    std::vector<std::string> whitelist;
  };
  Highlight highlight;

  struct Index {
    bool attributeMakeCallsToCtor = true;
    std::vector<std::string> blacklist;
    std::vector<std::string> whitelist;
    int comments = 2;
    bool enabled = true;
    bool logSkippedPaths = false;
    int threads = 0;  // 0: the computed indexer count; negative: no indexer
  };
  Index index;

  struct WorkspaceSymbol {
    int maxNum = 1000;
    bool sort = true;
  };
  WorkspaceSymbol workspaceSymbol;

  bool enableIndexOnDidChange = false;

  struct Xref {
    unsigned maxNum = 2000;
  };
  Xref xref;

  bool is4GLWorkspace = false;  // not a JSON key
};

REFLECT_STRUCT(Config::CodeLens, localVariables)
REFLECT_STRUCT(Config::Completion, enableSnippets, detailedLabel, dropOldRequests, filterAndSort, includeMaxPathSize,
               includeSuffixWhitelist, includeBlacklist, includeWhitelist)
REFLECT_STRUCT(Config::Formatting, enabled)
REFLECT_STRUCT(Config::Diagnostics, blacklist, whitelist, frequencyMs, onParse, onType)
REFLECT_STRUCT(Config::Highlight, enabled, blacklist, whitelist)
REFLECT_STRUCT(Config::Index, attributeMakeCallsToCtor, blacklist, whitelist, comments, enabled, logSkippedPaths,
               threads)
REFLECT_STRUCT(Config::WorkspaceSymbol, maxNum, sort)
REFLECT_STRUCT(Config::Xref, maxNum)
// Written in this order: "xref" comes before "enableIndexOnDidChange",
// unlike the declaration.
REFLECT_STRUCT(Config, compilationDatabaseCommand, compilationDatabaseDirectory, cacheDirectory, cacheFormat,
               resourceDirectory, discoverSystemIncludes, extraClangArguments, progressReportFrequencyMs,
               emitQueryDbBlocked, emitInactiveRegions, showDocumentLinksOnIncludes, codeLens, completion, formatting,
               diagnostics, highlight, index, workspaceSymbol, xref, enableIndexOnDidChange)

// The process-wide settings; made by program entry, never freed.
extern Config* g_config;
