#include "orvanels/config.h"

#include <gtest/gtest.h>

#include "orvanels/json.h"

namespace {

// Reads options over a default Config; returns the error text, empty on success.
std::string ReadOptions(const char* json, Config& config) {
  rapidjson::Document document;
  document.Parse(json);
  JsonReader reader(&document);
  try {
    Reflect(reader, config);
  } catch (const std::invalid_argument& e) {
    return reader.GetPath() + " " + e.what();
  }
  return "";
}

}  // namespace

TEST(Config, DefaultIsWrittenInKeyOrder) {
  Config config;
  config.projectRoot = "/not/written/";
  config.is4GLWorkspace = true;
  EXPECT_EQ(ToJson(config),
            R"({"compilationDatabaseCommand":"","compilationDatabaseDirectory":"","cacheDirectory":"",)"
            R"("cacheFormat":"json","resourceDirectory":"","discoverSystemIncludes":true,"extraClangArguments":[],)"
            R"("progressReportFrequencyMs":500,"emitQueryDbBlocked":false,"emitInactiveRegions":false,)"
            R"("showDocumentLinksOnIncludes":true,"codeLens":{"localVariables":true},)"
            R"("completion":{"enableSnippets":true,"detailedLabel":false,"dropOldRequests":true,"filterAndSort":true,)"
            R"("includeMaxPathSize":30,"includeSuffixWhitelist":[".h",".hpp",".hh",".ch"],"includeBlacklist":[],)"
            R"("includeWhitelist":[]},"formatting":{"enabled":false},)"
            R"("diagnostics":{"blacklist":[],"whitelist":[],"frequencyMs":0,"onParse":true,"onType":true},)"
            R"("highlight":{"enabled":false,"blacklist":[],"whitelist":[]},)"
            R"("index":{"attributeMakeCallsToCtor":true,"blacklist":[],"whitelist":[],"comments":2,"enabled":true,)"
            R"("logSkippedPaths":false,"threads":0},"workspaceSymbol":{"maxNum":1000,"sort":true},)"
            R"("xref":{"maxNum":2000},"enableIndexOnDidChange":false})");
}

TEST(Config, OptionsChangeOnlyTheirMembersAndListsAreAppended) {
  Config config;
  EXPECT_EQ(ReadOptions(R"({"completion":{"includeMaxPathSize":50,"includeSuffixWhitelist":[".4gl"]},)"
                        R"("projectRoot":"/x/","unknownKey":{"a":1},"cacheFormat":"binary"})",
                        config),
            "");
  EXPECT_EQ(config.completion.includeMaxPathSize, 50);
  EXPECT_EQ(config.completion.includeSuffixWhitelist,
            (std::vector<std::string>{".h", ".hpp", ".hh", ".ch", ".4gl"}));
  EXPECT_EQ(config.projectRoot, "");  // not a JSON key
  EXPECT_TRUE(config.completion.enableSnippets);
  EXPECT_EQ(config.index.comments, 2);
  EXPECT_EQ(config.xref.maxNum, 2000u);
}

TEST(Config, WrongTypesFailWithTheirPath) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"index":{"threads":"4"}})", "/index/threads int"},
      {R"({"xref":{"maxNum":-1}})", "/xref/maxNum unsigned"},
      {R"({"diagnostics":{"onType":1}})", "/diagnostics/onType bool"},
      {R"({"extraClangArguments":"-x"})", "/extraClangArguments array"},
      {R"({"highlight":{"whitelist":[1]}})", "/highlight/whitelist/0 std::string"},
  };
  for (const Case& c : cases) {
    Config config;
    EXPECT_EQ(ReadOptions(c.json, config), c.error) << c.json;
  }
}

TEST(Config, CopiesEveryMember) {
  Config config;
  config.projectRoot = "/p/";
  config.is4GLWorkspace = true;
  config.index.threads = 3;
  Config copy = config;
  EXPECT_EQ(copy.projectRoot, "/p/");
  EXPECT_TRUE(copy.is4GLWorkspace);
  EXPECT_EQ(copy.index.threads, 3);
}
