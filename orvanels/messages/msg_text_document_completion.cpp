// "textDocument/completion": finds the word being typed at the cursor and
// asks the completion manager for the candidates; on "comp-query" the reply
// callback filters and ranks them against the typed prefix and turns every
// item into an edit over that word.
#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/completion_response.h"
#include "orvanels/config.h"
#include "orvanels/connection_manager.h"
#include "orvanels/lex_utils.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/completion";

enum class lsCompletionTriggerKind : int32_t { Invoked = 1, TriggerCharacter = 2, TriggerForIncompleteCompletions = 3 };
REFLECT_TYPE_PROXY(lsCompletionTriggerKind, int)

// Read and kept; the reply does not depend on it.
struct lsCompletionContext {
  lsCompletionTriggerKind triggerKind = lsCompletionTriggerKind::Invoked;
  std::optional<std::string> triggerCharacter;
};
REFLECT_STRUCT(lsCompletionContext, triggerKind, triggerCharacter)

struct lsCompletionParams {
  lsTextDocumentIdentifier textDocument;
  lsPosition position;
  std::optional<lsCompletionContext> context;
};
REFLECT_STRUCT(lsCompletionParams, textDocument, position, context)

struct In_TextDocumentComplete : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsCompletionParams params;
};
REFLECT_STRUCT(In_TextDocumentComplete, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentComplete)

// Number of characters (UTF-8 sequences) of a line without its line break.
int CharacterCount(const std::string& line) {
  int count = 0;
  for (char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\n' && c != '\r') ++count;
  return count;
}

// A cursor past its line stands at the line's end, one past the document
// at the document's end, so that the edit stays within the text.
lsPosition ClampToBuffer(const WorkingFile& file, lsPosition position) {
  const std::string& content = file.bufferContent;
  // The line after a final line break is a line of the editor's too.
  const int lines =
      static_cast<int>(file.bufferLines.size()) + (content.empty() || content.back() == '\n' ? 1 : 0);
  if (position.line >= lines) position = {lines - 1, INT_MAX};
  position.line = std::max(position.line, 0);
  const int length = position.line < static_cast<int>(file.bufferLines.size())
                         ? CharacterCount(file.bufferLines[position.line])
                         : 0;
  position.character = std::clamp(position.character, 0, length);
  return position;
}

// Whether the first non-blank character at or after `from` opens a call
// (or a template argument list); blank lines are passed over.
bool OpenParenFollows(const WorkingFile& file, lsPosition from) {
  int line = from.line;
  size_t column = from.line >= 0 && from.line < static_cast<int>(file.bufferLines.size())
                      ? GetOffsetForPosition({0, from.character}, file.bufferLines[from.line])
                      : 0;
  while (line >= 0 && line < static_cast<int>(file.bufferLines.size())) {
    const std::string& text = file.bufferLines[line];
    if (column >= text.size()) {
      ++line;
      column = 0;
      continue;
    }
    char c = text[column];
    if (c == '(' || c == '<') return true;
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
    ++column;
  }
  return false;
}

struct Handler_TextDocumentCompletion : MessageHandler {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(std::unique_ptr<InMessage> message) override {
    LOG_INFO("Start Running %s", GetMethodType());
    std::shared_ptr<In_TextDocumentComplete> request(static_cast<In_TextDocumentComplete*>(message.release()));

    AbsolutePath path = request->params.textDocument.uri.GetAbsolutePath();
    WorkingFile* file = workingFiles->GetFileByFilename(path);
    if (!file || !ConnectionManager::instance_ || !ConnectionManager::instance_->isEnableAutoComplete()) {
      Out_TextDocumentComplete out;
      out.id = request->id;
      QueueManager::WriteStdout(kMethodType, out);
      return;
    }
    LOG_INFO("File found %s", file->filename.path.c_str());

    lsPosition cursor = ClampToBuffer(*file, request->params.position);
    bool isGlobalCompletion = true;  // all vocabularies are global: nothing depends on it
    std::string existingCompletion;
    lsPosition replaceEnd;
    file->FindStableCompletionSource(cursor, &isGlobalCompletion, &existingCompletion, &replaceEnd);
    // The identifier is ASCII and on the cursor's line, so its start is the
    // cursor moved back by its length, in the editor's character count.
    request->params.position = {cursor.line, cursor.character - static_cast<int>(existingCompletion.size())};
    LOG_INFO("existing_completion: %s", existingCompletion.c_str());

    const bool hasOpenParen = OpenParenFollows(*file, replaceEnd);
    auto callback = [request, existingCompletion, replaceEnd, hasOpenParen](
                        const lsRequestId& id, const std::vector<lsCompletionItem>& items) {
      Out_TextDocumentComplete out;
      out.id = id;
      out.result.items = items;
      FilterAndSortCompletionResponse(out, existingCompletion, hasOpenParen, g_config->completion.filterAndSort);
      for (lsCompletionItem& item : out.result.items)
        item.textEdit = lsTextEdit{lsRange{request->params.position, replaceEnd}, item.insertText};
      QueueManager::WriteStdout(kMethodType, out);
    };

    LOG_INFO("[MSG] line: %d / char: %d", request->params.position.line, request->params.position.character);
    completeManager->CodeComplete(request->id,
                                  lsTextDocumentPositionParams{request->params.textDocument, request->params.position},
                                  callback, static_cast<int>(existingCompletion.size()));
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentCompletion)

}  // namespace
