// The completion matcher and the filter-and-sort step over arbitrary typed
// prefixes and candidates. The input is split at NUL bytes: the first piece
// is the prefix, every other piece a candidate label.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvanels/completion_response.h"
#include "orvanels/fuzzy_match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string_view prefix = input.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  FuzzyMatcher matcher(prefix);
  Out_TextDocumentComplete reply;
  bool openParen = !prefix.empty() && (prefix[0] & 1);
  while (!rest.empty()) {
    size_t end = rest.find('\0');
    std::string_view label = rest.substr(0, end);
    int32_t score = matcher.Match(label);
    if (score < FuzzyMatcher::kFloorScore) __builtin_trap();
    lsCompletionItem item;
    item.label = std::string(label);
    if (label.size() % 3 == 1) item.filterText = std::string(label.substr(label.size() / 2));
    item.priority = static_cast<uint32_t>(label.size() % 4);
    reply.result.items.push_back(std::move(item));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  const size_t before = reply.result.items.size();
  FilterAndSortCompletionResponse(reply, prefix, openParen, true);
  const auto& items = reply.result.items;
  if (items.size() > before || items.size() > kMaxCompletionItems) __builtin_trap();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].sortText != ToSortText(i)) __builtin_trap();
    if (!prefix.empty() && items[i].score <= FuzzyMatcher::kFloorScore) __builtin_trap();
    if (i > 0 && !prefix.empty() && items[i - 1].score < items[i].score) __builtin_trap();
  }
  return 0;
}
