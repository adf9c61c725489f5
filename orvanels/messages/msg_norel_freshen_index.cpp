// "$norel/freshenIndex": asks for the index to be refreshed. Read and
// otherwise ignored until indexes are built from sources.
#include <string>
#include <vector>

#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"

namespace {

MethodType kMethodType = "$norel/freshenIndex";

struct In_OrvaneServerFreshenIndex : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    bool dependencies = true;
    std::vector<std::string> whitelist;
    std::vector<std::string> blacklist;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneServerFreshenIndex::Params, dependencies, whitelist, blacklist)
REFLECT_STRUCT(In_OrvaneServerFreshenIndex, params)
REGISTER_IN_MESSAGE(In_OrvaneServerFreshenIndex)

struct Handler_OrvaneServerFreshenIndex : BaseMessageHandler<In_OrvaneServerFreshenIndex> {
  MethodType GetMethodType() const override { return kMethodType; }
  void Run(In_OrvaneServerFreshenIndex*) override {}
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerFreshenIndex)

}  // namespace
