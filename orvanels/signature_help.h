// The reply of "textDocument/signatureHelp" and how its signatures are cut
// from completion items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/code_complete_cache.h"
#include "orvanels/serializer.h"

struct lsParameterInformation {
  std::string label;
  std::optional<std::string> documentation;
};
REFLECT_STRUCT(lsParameterInformation, label, documentation)

struct lsSignatureInformation {
  std::string label;
  std::optional<std::string> documentation;
  std::vector<lsParameterInformation> parameters;
};
REFLECT_STRUCT(lsSignatureInformation, label, documentation, parameters)

struct lsSignatureHelp {
  std::vector<lsSignatureInformation> signatures;
  std::optional<int32_t> activeSignature;
  std::optional<int32_t> activeParameter;
};
REFLECT_STRUCT(lsSignatureHelp, signatures, activeSignature, activeParameter)

// One signature per item labelled exactly the upper-cased `callName`, its
// parameters the comma-separated pieces between the insert text's first "("
// and first ")". The active signature is the first with the fewest
// parameters that still reaches `activeParameter`, else 0.
lsSignatureHelp BuildSignatureHelp(const std::string& callName, int activeParameter,
                                   const std::vector<lsCompletionItem>& items);
