// "textDocument/definition", "typeDefinition", "implementation", "references"
// and "documentHighlight". The server keeps no symbol index that could answer
// them, so each makes sure the document is known and answers an empty list.
#include <cstdint>
#include <vector>

#include "orvanels/location_list.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/query.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType_Definition = "textDocument/definition";
MethodType kMethodType_TypeDefinition = "textDocument/typeDefinition";
MethodType kMethodType_Implementation = "textDocument/implementation";
MethodType kMethodType_References = "textDocument/references";
MethodType kMethodType_DocumentHighlight = "textDocument/documentHighlight";

// A request whose params are a document and a position.
template <const MethodType* kMethod>
struct In_PositionRequest : public RequestInMessage {
  MethodType GetMethodType() const override { return *kMethod; }
  lsTextDocumentPositionParams params;
};
template <const MethodType* kMethod>
void Reflect(Reader& visitor, In_PositionRequest<kMethod>& value) {
  ReflectMember(visitor, "id", value.id);
  ReflectMember(visitor, "params", value.params);
}

using In_TextDocumentDefinition = In_PositionRequest<&kMethodType_Definition>;
using In_TextDocumentTypeDefinition = In_PositionRequest<&kMethodType_TypeDefinition>;
using In_TextDocumentImplementation = In_PositionRequest<&kMethodType_Implementation>;
using In_TextDocumentDocumentHighlight = In_PositionRequest<&kMethodType_DocumentHighlight>;

struct In_TextDocumentReferences : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType_References; }
  struct lsReferenceContext {
    bool includeDeclaration = false;
    uint16_t role = 511;  // every role
  };
  struct Params {
    lsTextDocumentIdentifier textDocument;
    lsPosition position;
    lsReferenceContext context;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentReferences::lsReferenceContext, includeDeclaration, role)
REFLECT_STRUCT(In_TextDocumentReferences::Params, textDocument, position, context)
REFLECT_STRUCT(In_TextDocumentReferences, id, params)

REGISTER_IN_MESSAGE(In_TextDocumentDefinition)
REGISTER_IN_MESSAGE(In_TextDocumentTypeDefinition)
REGISTER_IN_MESSAGE(In_TextDocumentImplementation)
REGISTER_IN_MESSAGE(In_TextDocumentReferences)
REGISTER_IN_MESSAGE(In_TextDocumentDocumentHighlight)

struct lsDocumentHighlight {
  lsRange range;
  int32_t kind = 1;
};
REFLECT_STRUCT(lsDocumentHighlight, range, kind)

struct Out_TextDocumentDocumentHighlight : public lsOutMessage<Out_TextDocumentDocumentHighlight> {
  lsRequestId id;
  std::vector<lsDocumentHighlight> result;
};
REFLECT_STRUCT(Out_TextDocumentDocumentHighlight, jsonrpc, id, result)

// Registers the document with the query database and answers TOut with an
// empty result.
template <typename TIn, typename TOut>
struct Handler_EmptyAnswer : BaseMessageHandler<TIn> {
  MethodType GetMethodType() const override { return TIn().GetMethodType(); }

  void Run(TIn* request) override {
    MethodType method = GetMethodType();
    LOG_INFO("Start Running %s", method);
    QueryFile* file = nullptr;
    if (!FindFileOrFail(this->queryDb, this->project, request->id, request->params.textDocument.uri.GetAbsolutePath(),
                        &file))
      return;
    TOut out;
    out.id = request->id;
    QueueManager::WriteStdout(method, out);
    LOG_INFO("End Running %s", method);
  }
};

using Handler_TextDocumentDefinition = Handler_EmptyAnswer<In_TextDocumentDefinition, Out_LocationList>;
using Handler_TextDocumentTypeDefinition = Handler_EmptyAnswer<In_TextDocumentTypeDefinition, Out_LocationList>;
using Handler_TextDocumentImplementation = Handler_EmptyAnswer<In_TextDocumentImplementation, Out_LocationList>;
using Handler_TextDocumentReferences = Handler_EmptyAnswer<In_TextDocumentReferences, Out_LocationList>;
using Handler_TextDocumentDocumentHighlight =
    Handler_EmptyAnswer<In_TextDocumentDocumentHighlight, Out_TextDocumentDocumentHighlight>;

REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDefinition)
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentTypeDefinition)
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentImplementation)
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentReferences)
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDocumentHighlight)

}  // namespace
