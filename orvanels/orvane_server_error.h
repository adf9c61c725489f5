// The error reply of the language server's own requests (initialize, the
// settings and the server requests): {"jsonrpc", "id", "error": {"code",
// "message", "data" only when set}}.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "orvanels/lsp.h"
#include "orvanels/queue_manager.h"
#include "orvanels/timer.h"

struct Out_OrvaneServerError : public lsOutMessage<Out_OrvaneServerError> {
  struct lsOrvaneServerResponseError {
    int code = 0;
    std::string message;
    std::optional<lsDataError> data;
  };

  Out_OrvaneServerError() = default;
  Out_OrvaneServerError(lsRequestId id, int code, std::string message) : id(id) {
    error.code = code;
    error.message = std::move(message);
  }

  lsRequestId id;
  lsOrvaneServerResponseError error;
};
REFLECT_STRUCT(Out_OrvaneServerError::lsOrvaneServerResponseError, code, message, data)
REFLECT_STRUCT(Out_OrvaneServerError, jsonrpc, id, error)

// Adds one line to the validation problems of a request.
void AddValidationError(std::string& problems, const std::string& line);
// Reports the validation problems of a request: shown to the user as an
// error message, then answered with code 4081, both with the text
// "One or more validations errors detected:\n" and the problems.
void ReplyValidationErrors(MethodType method, const lsRequestId& id, const std::string& problems);

// Runs `call`, which fills `reply`, and answers with `reply`; an exception
// it throws is answered with `errorCode` and the exception's text instead.
// The time taken is logged as `label` ("<label>error" after an exception).
template <typename TReply, typename TCall>
void AnswerTimed(MethodType method, const lsRequestId& id, const std::string& label, int errorCode, TReply& reply,
                 TCall&& call) {
  Timer timer;
  std::optional<Out_OrvaneServerError> failure;
  try {
    call();
  } catch (const std::exception& e) {
    failure.emplace(id, errorCode, e.what());
  }
  timer.ResetAndPrint(failure ? label + "error" : label);
  if (failure)
    QueueManager::WriteStdout(method, *failure);
  else
    QueueManager::WriteStdout(method, reply);
}
