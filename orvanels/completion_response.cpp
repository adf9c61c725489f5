#include "orvanels/completion_response.h"

#include <algorithm>

#include "orvanels/fuzzy_match.h"
#include "orvanels/lex_utils.h"
#include "orvanels/timer.h"

void Reflect(Writer& visitor, lsCompletionItem& value) {
  visitor.StartObject();
  ReflectMember(visitor, "label", value.label);
  ReflectMember(visitor, "kind", value.kind);
  ReflectMember(visitor, "detail", value.detail);
  ReflectMember(visitor, "documentation", value.documentation);
  ReflectMember(visitor, "sortText", value.sortText);
  ReflectMember(visitor, "insertText", value.insertText);
  ReflectMember(visitor, "filterText", value.filterText);
  ReflectMember(visitor, "insertTextFormat", value.insertTextFormat);
  ReflectMember(visitor, "textEdit", value.textEdit);
  visitor.EndObject();
}

std::string ToSortText(size_t index) {
  static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string text(4, '0');
  for (int digit = 0; digit < 4; ++digit) text[3 - digit] = kAlphabet[(index >> (5 * digit)) & 31];
  return text;
}

namespace {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

void Finalize(Out_TextDocumentComplete& reply, bool hasOpenParen) {
  auto& items = reply.result.items;
  if (items.size() > kMaxCompletionItems) {
    items.resize(kMaxCompletionItems);
    reply.result.isIncomplete = true;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (hasOpenParen) items[i].insertText = items[i].label;
    items[i].sortText = ToSortText(i);
  }
}

}  // namespace

void FilterAndSortCompletionResponse(Out_TextDocumentComplete& reply, std::string_view typedPrefix,
                                     bool hasOpenParen, bool enabled) {
  if (!enabled) return;
  ScopedPerfTimer timer("FilterAndSortCompletionResponse");
  auto& items = reply.result.items;
  if (typedPrefix.empty()) {
    Finalize(reply, hasOpenParen);
    return;
  }

  for (auto& item : items)
    if (!item.filterText) item.filterText = item.label;

  FuzzyMatcher matcher(typedPrefix);
  const std::string lowerPrefix = LowerAscii(typedPrefix);
  for (auto& item : items) {
    item.filterText = LowerAscii(*item.filterText);
    item.score = CaseFoldingSubsequenceMatch(lowerPrefix, *item.filterText).first ? matcher.Match(*item.filterText)
                                                                                  : FuzzyMatcher::kFloorScore;
  }

  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const lsCompletionItem& item) { return item.score <= FuzzyMatcher::kFloorScore; }),
              items.end());

  std::sort(items.begin(), items.end(), [](const lsCompletionItem& lhs, const lsCompletionItem& rhs) {
    if (lhs.score != rhs.score) return lhs.score > rhs.score;
    if (lhs.priority != rhs.priority) return lhs.priority < rhs.priority;
    if (lhs.filterText->size() != rhs.filterText->size()) return lhs.filterText->size() < rhs.filterText->size();
    // std::string compares its bytes as unsigned char.
    return *lhs.filterText < *rhs.filterText;
  });

  Finalize(reply, hasOpenParen);
}
