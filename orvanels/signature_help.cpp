#include "orvanels/signature_help.h"

#include <cctype>
#include <algorithm>
#include <climits>

#include "orvanels/utils.h"

lsSignatureHelp BuildSignatureHelp(const std::string& callName, int activeParameter,
                                   const std::vector<lsCompletionItem>& items) {
  std::string upperName = callName;
  for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  lsSignatureHelp help;
  for (const lsCompletionItem& item : items) {
    if (item.label != upperName) continue;
    lsSignatureInformation signature;
    signature.label = item.insertText;
    size_t open = item.insertText.find('(');
    size_t begin = open == std::string::npos ? 0 : open + 1;
    size_t close = item.insertText.find(')');
    // A ")" before the "(" leaves nothing between them.
    size_t end = close == std::string::npos ? item.insertText.size() : std::max(close, begin);
    for (std::string& piece : SplitString(item.insertText.substr(begin, end - begin), ","))
      signature.parameters.push_back(lsParameterInformation{std::move(piece), std::nullopt});
    help.signatures.push_back(std::move(signature));
  }

  int32_t active = 0;
  size_t fewest = SIZE_MAX;
  for (size_t i = 0; i < help.signatures.size(); ++i) {
    size_t count = help.signatures[i].parameters.size();
    if (activeParameter >= 0 && count > static_cast<size_t>(activeParameter) && count < fewest) {
      active = static_cast<int32_t>(i);
      fewest = count;
    }
  }
  help.activeSignature = active;
  help.activeParameter = activeParameter;
  return help;
}
