#include "orvanels/working_files.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

#include "orvanels/lex_utils.h"
#include "orvanels/log.h"
#include "orvanels/platform.h"
#include "orvanels/utils.h"

namespace {

// A line further than this from every candidate counts as bound + 1.
constexpr int kMaxDiff = 20;
// Past this many differing bytes, lines are not diffed and columns not aligned.
constexpr int kMaxColumnAlignSize = 200;

uint64_t LineHash(const std::string& line) { return HashUsr(Trim(line)); }

bool IsNameByte(char c) { return isAlnum(c) || c == '_'; }

// Line feeds before `offset` give the line, bytes since the last one the
// character. An offset at or past the end counts as the last byte.
lsPosition GetPositionForOffset(const std::string& content, int offset) {
  if (offset >= static_cast<int>(content.size())) offset = static_cast<int>(content.size()) - 1;
  lsPosition result;
  for (int i = 0; i < offset; ++i) {
    if (content[i] == '\n') {
      ++result.line;
      result.character = 0;
    } else {
      ++result.character;
    }
  }
  return result;
}

// The line of `to` that matches line `line` of `from`: the mapped line when
// there is one, else the closest by diff between the nearest mapped lines
// above and below.
std::optional<int> FindMatchingLine(const std::vector<std::string>& from, const std::vector<int>& map, int line,
                                    int* column, const std::vector<std::string>& to, bool isEnd) {
  if (map[line] >= 0) {
    int answer = map[line];
    if (column) *column = AlignColumn(from[line], *column, to[answer], isEnd);
    return answer;
  }

  int up = line, down = line;
  while (--up >= 0 && map[up] < 0) {
  }
  while (++down < static_cast<int>(map.size()) && map[down] < 0) {
  }
  up = up < 0 ? 0 : map[up];
  down = down >= static_cast<int>(map.size()) ? static_cast<int>(to.size()) - 1 : map[down];
  if (up > down) return std::nullopt;

  int best = up, bestDistance = kMaxDiff + 1;
  for (int i = up; i <= down; ++i) {
    int distance = working_files_detail::MyersDiff(from[line], to[i], kMaxDiff);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  if (column) *column = AlignColumn(from[line], *column, to[best], isEnd);
  return best;
}

// Marks every line whose hash occurs more than once with -1; unique lines
// map to themselves. Fills `hashes` and `unique` (hash -> line or -1).
void MarkUniqueLines(const std::vector<std::string>& lines, std::vector<int>& map, std::vector<uint64_t>& hashes,
                     std::unordered_map<uint64_t, int>& unique) {
  unique.clear();
  map.assign(lines.size(), -1);
  hashes.resize(lines.size());
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    uint64_t hash = LineHash(lines[i]);
    hashes[i] = hash;
    auto [it, inserted] = unique.emplace(hash, i);
    if (inserted) {
      map[i] = i;
    } else {
      if (it->second >= 0) map[it->second] = -1;
      it->second = -1;
      map[i] = -1;
    }
  }
}

}  // namespace

namespace working_files_detail {

int MyersDiff(const std::string& a, const std::string& b, int bound) {
  size_t begin = 0, endA = a.size(), endB = b.size();
  while (begin < endA && begin < endB && a[begin] == b[begin]) ++begin;
  while (endA > begin && endB > begin && a[endA - 1] == b[endB - 1]) --endA, --endB;
  int la = static_cast<int>(endA - begin), lb = static_cast<int>(endB - begin);
  if (la + lb > 2 * kMaxColumnAlignSize) return std::min(std::abs(la - lb), bound + 1);

  // Furthest-reaching x per diagonal k, at v[k + lb]; k stays in [-lb, la + 1].
  std::array<int, 2 * kMaxColumnAlignSize + 2> storage{};
  int* v = storage.data() + lb;
  const char* pa = a.data() + begin;
  const char* pb = b.data() + begin;
  v[1] = 0;
  for (int d = 0; d <= bound; ++d) {
    int low = -d + 2 * std::max(0, d - lb);
    int high = d - 2 * std::max(0, d - la);
    for (int k = low; k <= high; k += 2) {
      int x = k == -d || (k != d && v[k - 1] < v[k + 1]) ? v[k + 1] : v[k - 1] + 1;
      int y = x - k;
      while (x < la && y < lb && pa[x] == pb[y]) ++x, ++y;
      v[k] = x;
      if (x == la && y == lb) return d;
    }
  }
  return bound + 1;
}

std::vector<int> EditDistanceVector(const std::string& a, const std::string& b) {
  std::vector<int> d(b.size() + 1);
  std::iota(d.begin(), d.end(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    int diagonal = d[0];
    d[0] = static_cast<int>(i) + 1;
    for (size_t j = 0; j < b.size(); ++j) {
      int old = d[j + 1];
      d[j + 1] = a[i] == b[j] ? diagonal : std::min(d[j], d[j + 1]) + 1;
      diagonal = old;
    }
  }
  return d;
}

}  // namespace working_files_detail

int AlignColumn(const std::string& a, int column, const std::string& b, bool isEnd) {
  int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
  int head = 0, tail = 0;
  while (head < la && head < lb && a[head] == b[head]) ++head;
  while (tail < la && tail < lb && a[la - 1 - tail] == b[lb - 1 - tail]) ++tail;
  if (column < head) return column;
  if (la - tail < column) return column + lb - la;
  if (std::max(la, lb) - head - tail >= kMaxColumnAlignSize) return std::min(column, lb);

  // Prefix and suffix may overlap in the shorter line: its middle is then empty.
  std::string middle = b.substr(head, std::max(0, lb - tail - head));
  std::vector<int> left = working_files_detail::EditDistanceVector(a.substr(head, column - head), middle);
  std::string aRight = a.substr(column, la - tail - column);
  std::reverse(aRight.begin(), aRight.end());
  std::reverse(middle.begin(), middle.end());
  std::vector<int> right = working_files_detail::EditDistanceVector(aRight, middle);
  std::reverse(right.begin(), right.end());

  int best = 0, bestCost = INT_MAX;
  for (int i = 0; i < static_cast<int>(left.size()); ++i) {
    int cost = left[i] + right[i];
    if (isEnd ? cost < bestCost : cost <= bestCost) {
      bestCost = cost;
      best = i;
    }
  }
  return head + best;
}

WorkingFile::WorkingFile(const AbsolutePath& filename, const std::string& bufferContent,
                         const std::string& languageId)
    : filename(filename), languageId(languageId), bufferContent(bufferContent) {
  bufferLines = ToLines(bufferContent, false);
}

void WorkingFile::SetIndexContent(const std::string& indexContent) {
  indexLines = ToLines(indexContent, false);
  indexToBuffer.clear();
  bufferToIndex.clear();
}

void WorkingFile::SetBufferContent(std::string content) {
  bufferContent = std::move(content);
  bufferLines = ToLines(bufferContent, false);
  indexToBuffer.clear();
  bufferToIndex.clear();
}

void WorkingFile::ComputeLineMapping() {
  std::unordered_map<uint64_t, int> unique;
  std::vector<uint64_t> indexHashes, bufferHashes;
  unique.reserve(std::max(indexLines.size(), bufferLines.size()));
  MarkUniqueLines(indexLines, indexToBuffer, indexHashes, unique);
  MarkUniqueLines(bufferLines, bufferToIndex, bufferHashes, unique);

  // A line unique on both sides maps to its twin.
  for (size_t i = 0; i < indexLines.size(); ++i) {
    if (indexToBuffer[i] < 0) continue;
    auto it = unique.find(indexHashes[i]);
    bool twin = it != unique.end() && it->second >= 0 && bufferToIndex[it->second] >= 0;
    indexToBuffer[i] = twin ? it->second : -1;
  }

  // From the mapped lines, extend downwards and then upwards over equal neighbours.
  int count = static_cast<int>(indexLines.size());
  int bufferCount = static_cast<int>(bufferLines.size());
  if (count >= 2) {
    for (int i = 0; i + 1 < count; ++i) {
      int j = indexToBuffer[i];
      if (j >= 0 && j + 1 < bufferCount && indexHashes[i + 1] == bufferHashes[j + 1]) indexToBuffer[i + 1] = j + 1;
    }
    for (int i = count - 1; i > 0; --i) {
      int j = indexToBuffer[i];
      if (j > 0 && indexHashes[i - 1] == bufferHashes[j - 1]) indexToBuffer[i - 1] = j - 1;
    }
  }

  std::fill(bufferToIndex.begin(), bufferToIndex.end(), -1);
  for (int i = 0; i < count; ++i)
    if (indexToBuffer[i] >= 0) bufferToIndex[indexToBuffer[i]] = i;
}

std::optional<int> WorkingFile::GetBufferPosFromIndexPos(int line, int* column, bool isEnd) {
  if (line < 0 || line >= static_cast<int>(indexLines.size())) {
    LOG_WARNING("Bad index_line (got %d, expected [0, %d)) in %s\n%s", line, static_cast<int>(indexLines.size()),
                filename.path.c_str(), CurrentStackTrace().c_str());
    return std::nullopt;
  }
  if (indexToBuffer.empty()) ComputeLineMapping();
  return FindMatchingLine(indexLines, indexToBuffer, line, column, bufferLines, isEnd);
}

std::optional<int> WorkingFile::GetIndexPosFromBufferPos(int line, int* column, bool isEnd) {
  if (line < 0 || line >= static_cast<int>(bufferLines.size())) return std::nullopt;
  if (bufferToIndex.empty()) ComputeLineMapping();
  return FindMatchingLine(bufferLines, bufferToIndex, line, column, indexLines, isEnd);
}

std::string WorkingFile::FindClosestCallNameInBuffer(lsPosition position, int* activeParameter,
                                                     lsPosition* completionPosition) const {
  *activeParameter = 0;
  int offset = GetOffsetForPosition(position, bufferContent);
  if (offset < 0) return "";
  // bufferContent[size()] is the terminating NUL, so the end is readable.
  if (offset > 0 && bufferContent[offset] == ')') --offset;

  int balance = 0;
  while (offset > 0) {
    char c = bufferContent[offset];
    if (c == ')') {
      ++balance;
    } else if (c == '(') {
      --balance;
    } else if (c == ',' && balance == 0) {
      ++*activeParameter;
    }
    --offset;
    if (balance == -1) break;
  }

  int start = offset;
  while (offset > 0 && IsNameByte(bufferContent[offset - 1])) --offset;
  if (completionPosition) *completionPosition = GetPositionForOffset(bufferContent, offset);
  return bufferContent.substr(offset, start - offset + 1);
}

lsPosition WorkingFile::FindStableCompletionSource(lsPosition position, bool* isGlobalCompletion,
                                                   std::string* existingCompletion,
                                                   lsPosition* replaceEndPos) const {
  *isGlobalCompletion = true;
  int start = GetOffsetForPosition(position, bufferContent);
  int offset = start;
  while (offset > 0) {
    char c = bufferContent[offset - 1];
    if (!IsNameByte(c)) {
      if (c == '.') *isGlobalCompletion = false;
      if (offset > 2) {
        char before = bufferContent[offset - 2];
        if ((before == ':' && c == ':') || (before == '-' && c == '>')) *isGlobalCompletion = false;
      }
      break;
    }
    --offset;
  }

  *replaceEndPos = position;
  for (size_t i = start; i < bufferContent.size() && IsNameByte(bufferContent[i]); ++i) ++replaceEndPos->character;

  *existingCompletion = bufferContent.substr(offset, start - offset);
  return GetPositionForOffset(bufferContent, offset);
}

WorkingFile* WorkingFiles::FindLocked(const AbsolutePath& filename) {
  for (auto& file : files_)
    if (file->filename == filename) return file.get();
  return nullptr;
}

WorkingFile* WorkingFiles::GetFileByFilename(const AbsolutePath& filename) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindLocked(filename);
}

void WorkingFiles::DoActionOnFile(const AbsolutePath& filename, const std::function<void(WorkingFile*)>& action) {
  std::lock_guard<std::mutex> lock(mutex_);
  action(FindLocked(filename));
}

WorkingFile* WorkingFiles::OnOpen(const lsTextDocumentItem& open) {
  LOG_INFO("OnOpen");
  std::lock_guard<std::mutex> lock(mutex_);
  AbsolutePath filename = open.uri.GetAbsolutePath();
  if (WorkingFile* file = FindLocked(filename)) {
    file->version = open.version;
    file->SetBufferContent(open.text);
    return file;
  }
  files_.push_back(std::make_unique<WorkingFile>(filename, open.text, open.languageId));
  return files_.back().get();
}

void WorkingFiles::OnChange(const lsTextDocumentDidChangeParams& change) {
  LOG_INFO("OnChange");
  std::lock_guard<std::mutex> lock(mutex_);
  AbsolutePath filename = change.textDocument.uri.GetAbsolutePath();
  WorkingFile* file = FindLocked(filename);
  if (!file) {
    LOG_WARNING("Could not change %s because it was not open", filename.path.c_str());
    return;
  }
  if (change.textDocument.version) file->version = *change.textDocument.version;

  for (const lsTextDocumentContentChangeEvent& diff : change.contentChanges) {
    if (!diff.range) {
      file->SetBufferContent(diff.text);
      continue;
    }
    std::string content = file->bufferContent;
    int start = GetOffsetForPosition(diff.range->start, content);
    // A range that ends before it starts inserts at its start.
    int end = std::max(start, GetOffsetForPosition(diff.range->end, content));
    content.replace(start, end - start, diff.text);
    file->SetBufferContent(std::move(content));
  }
}

void WorkingFiles::OnClose(const lsTextDocumentIdentifier& close) {
  LOG_INFO("OnClose");
  std::lock_guard<std::mutex> lock(mutex_);
  AbsolutePath filename = close.uri.GetAbsolutePath();
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if ((*it)->filename == filename) {
      files_.erase(it);
      return;
    }
  }
  LOG_WARNING("Could not close %s because it was not open", filename.path.c_str());
}
