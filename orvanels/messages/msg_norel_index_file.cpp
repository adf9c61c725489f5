// "$norel/indexFile": asks for one file to be indexed. Read and otherwise
// ignored until indexes are built from sources.
#include <string>
#include <vector>

#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"

namespace {

MethodType kMethodType = "$norel/indexFile";

struct In_OrvaneServerIndexFile : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    std::string path;
    std::vector<std::string> args;
    bool is_interactive = false;
    std::string contents;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneServerIndexFile::Params, path, args, is_interactive, contents)
REFLECT_STRUCT(In_OrvaneServerIndexFile, params)
REGISTER_IN_MESSAGE(In_OrvaneServerIndexFile)

struct Handler_OrvaneServerIndexFile : BaseMessageHandler<In_OrvaneServerIndexFile> {
  MethodType GetMethodType() const override { return kMethodType; }
  void Run(In_OrvaneServerIndexFile*) override {}
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerIndexFile)

}  // namespace
