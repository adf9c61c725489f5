#include "orvanels/working_files.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "log_capture.h"
#include "orvanels/utils.h"

using working_files_detail::EditDistanceVector;
using working_files_detail::MyersDiff;

namespace {

const char kUri[] = "file:///tmp/wf/a.gdw";
const AbsolutePath kPath("/tmp/wf/a.gdw");

lsTextDocumentItem Item(const std::string& text, int version = 1) {
  lsTextDocumentItem item;
  item.uri.uriText = kUri;
  item.languageId = "norel";
  item.version = version;
  item.text = text;
  return item;
}

lsTextDocumentContentChangeEvent Edit(lsPosition start, lsPosition end, const std::string& text) {
  lsTextDocumentContentChangeEvent change;
  change.range = lsRange{start, end};
  change.text = text;
  return change;
}

lsTextDocumentDidChangeParams Change(std::vector<lsTextDocumentContentChangeEvent> changes,
                                     std::optional<int> version = std::nullopt) {
  lsTextDocumentDidChangeParams params;
  params.textDocument.uri.uriText = kUri;
  params.textDocument.version = version;
  params.contentChanges = std::move(changes);
  return params;
}

WorkingFile FileWith(const std::string& index, const std::string& buffer) {
  WorkingFile file(kPath, buffer);
  file.SetIndexContent(index);
  return file;
}

}  // namespace

TEST(WorkingFiles, OnChangeAppliesEditsInOrder) {
  lsTextDocumentContentChangeEvent whole;
  whole.text = "new text";
  struct Case {
    const char* name;
    std::string before;
    std::vector<lsTextDocumentContentChangeEvent> changes;
    std::string after;
  } cases[] = {
      {"replace", "hello world", {Edit({0, 6}, {0, 11}, "there")}, "hello there"},
      {"second line", "a\nb\nc", {Edit({1, 0}, {1, 1}, "B")}, "a\nB\nc"},
      {"insert", "hello world", {Edit({0, 5}, {0, 5}, ", big")}, "hello, big world"},
      {"delete across lines", "one\ntwo\nthree", {Edit({0, 3}, {2, 0}, "")}, "onethree"},
      {"whole document", "old", {whole}, "new text"},
      {"second edit sees the first", "abc", {Edit({0, 0}, {0, 0}, "X"), Edit({0, 4}, {0, 4}, "Y")}, "XabcY"},
      {"characters are UTF-8 sequences", "\xC3\xA9=1", {Edit({0, 1}, {0, 1}, "x")}, "\xC3\xA9x=1"},
      {"past the end appends", "ab", {Edit({5, 0}, {5, 0}, "c")}, "abc"},
      {"inverted range inserts at its start", "abcdef", {Edit({0, 3}, {0, 1}, "X")}, "abcXdef"},
  };
  for (const Case& c : cases) {
    WorkingFiles files;
    files.OnOpen(Item(c.before));
    files.OnChange(Change(c.changes));
    WorkingFile* file = files.GetFileByFilename(kPath);
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(file->bufferContent, c.after) << c.name;
    EXPECT_EQ(file->bufferLines, ToLines(c.after, false)) << c.name;
  }
}

TEST(WorkingFiles, VersionsAndReopening) {
  WorkingFiles files;
  WorkingFile* file = files.OnOpen(Item("a", 5));
  EXPECT_EQ(file->version, 0);  // a new file starts at 0 whatever the editor says
  EXPECT_EQ(file->languageId, "norel");

  files.OnChange(Change({}, 7));
  EXPECT_EQ(file->version, 7);
  files.OnChange(Change({}));
  EXPECT_EQ(file->version, 7);

  lsTextDocumentItem again = Item("b\nc", 9);
  again.languageId = "other";
  EXPECT_EQ(files.OnOpen(again), file);
  EXPECT_EQ(file->version, 9);
  EXPECT_EQ(file->bufferContent, "b\nc");
  EXPECT_EQ(file->languageId, "norel");
}

TEST(WorkingFiles, ChangingOrClosingAFileThatIsNotOpenOnlyWarns) {
  LogCapture log;
  WorkingFiles files;
  files.OnChange(Change({Edit({0, 0}, {0, 0}, "x")}));
  EXPECT_NE(log.Text().find("Could not change /tmp/wf/a.gdw because it was not open"), std::string::npos);

  files.OnOpen(Item("x"));
  lsTextDocumentIdentifier id;
  id.uri.uriText = kUri;
  files.OnClose(id);
  EXPECT_EQ(files.GetFileByFilename(kPath), nullptr);
  EXPECT_EQ(log.Text().find("Could not close"), std::string::npos);
  files.OnClose(id);
  EXPECT_NE(log.Text().find("Could not close /tmp/wf/a.gdw because it was not open"), std::string::npos);
}

TEST(WorkingFiles, ClosingKeepsTheOtherFilesInOrder) {
  WorkingFiles files;
  for (const char* name : {"a", "b", "c"}) {
    lsTextDocumentItem item = Item(name);
    item.uri.uriText = std::string("file:///tmp/wf/") + name;
    files.OnOpen(item);
  }
  lsTextDocumentIdentifier b;
  b.uri.uriText = "file:///tmp/wf/b";
  files.OnClose(b);
  EXPECT_TRUE(files.GetFileByFilename(AbsolutePath("/tmp/wf/a")));
  EXPECT_FALSE(files.GetFileByFilename(AbsolutePath("/tmp/wf/b")));
  bool sawC = false;
  files.DoActionOnFile(AbsolutePath("/tmp/wf/c"), [&](WorkingFile* file) { sawC = file && file->bufferContent == "c"; });
  EXPECT_TRUE(sawC);
}

TEST(WorkingFile, LineMapping) {
  struct Case {
    const char* name;
    std::string index;
    std::string buffer;
    std::vector<int> indexToBuffer;
    std::vector<int> bufferToIndex;
  } cases[] = {
      {"identical", "a\nb\nc", "a\nb\nc", {0, 1, 2}, {0, 1, 2}},
      {"line inserted at the start", "a\nb\nc", "new\na\nb\nc", {0 + 1, 1 + 1, 2 + 1}, {-1, 0, 1, 2}},
      {"blanks around a line do not count", "  a\nb", "a\n\tb ", {0, 1}, {0, 1}},
      {"repeated lines follow their unique neighbours", "a\nx\nb\nx\nc", "a\nx\nb\nx\nc", {0, 1, 2, 3, 4},
       {0, 1, 2, 3, 4}},
      {"repeated lines alone stay unmatched", "x\nx", "x\nx", {-1, -1}, {-1, -1}},
      {"changed line", "a\nint x = 1;\nc", "a\nint x = 2;\nc", {0, -1, 2}, {0, -1, 2}},
      {"empty buffer", "a\nb", "", {-1, -1}, {}},
  };
  for (const Case& c : cases) {
    WorkingFile file = FileWith(c.index, c.buffer);
    file.ComputeLineMapping();
    EXPECT_EQ(file.indexToBuffer, c.indexToBuffer) << c.name;
    EXPECT_EQ(file.bufferToIndex, c.bufferToIndex) << c.name;
  }
}

TEST(WorkingFile, PositionConversionAfterChanges) {
  WorkingFiles files;
  WorkingFile* file = files.OnOpen(Item("a\nint x = 1;\nc"));
  file->SetIndexContent("a\nint x = 1;\nc");
  EXPECT_EQ(file->GetBufferPosFromIndexPos(1, nullptr, false), 1);
  EXPECT_FALSE(file->indexToBuffer.empty());

  // A line above everything moves every index line down by one.
  files.OnChange(Change({Edit({0, 0}, {0, 0}, "// header\n")}));
  EXPECT_TRUE(file->indexToBuffer.empty());  // a change empties the mapping
  for (int line = 0; line < 3; ++line) EXPECT_EQ(file->GetBufferPosFromIndexPos(line, nullptr, false), line + 1);
  EXPECT_EQ(file->GetIndexPosFromBufferPos(0, nullptr, false), 0);  // closest between the neighbours
  EXPECT_EQ(file->GetIndexPosFromBufferPos(2, nullptr, false), 1);

  // An edited line is found by diff between its mapped neighbours, and its column follows.
  files.OnChange(Change({Edit({2, 8}, {2, 9}, "22")}));
  EXPECT_EQ(file->bufferContent, "// header\na\nint x = 22;\nc");
  int column = 9;  // ';' of the index line
  EXPECT_EQ(file->GetBufferPosFromIndexPos(1, &column, false), 2);
  EXPECT_EQ(column, 10);
  column = 9;  // the second '2' of the buffer line
  EXPECT_EQ(file->GetIndexPosFromBufferPos(2, &column, false), 1);
  EXPECT_EQ(column, 9);
}

TEST(WorkingFile, ConversionOutOfRange) {
  LogCapture log;
  WorkingFile file = FileWith("a\nb\nc", "a\nb\nc");
  EXPECT_EQ(file.GetBufferPosFromIndexPos(-1, nullptr, false), std::nullopt);
  EXPECT_NE(log.Text().find("Bad index_line (got -1, expected [0, 3)) in /tmp/wf/a.gdw\n"), std::string::npos);
  EXPECT_EQ(file.GetBufferPosFromIndexPos(3, nullptr, false), std::nullopt);
  EXPECT_NE(log.Text().find("Bad index_line (got 3, expected [0, 3))"), std::string::npos);

  std::string before = log.Text();
  EXPECT_EQ(file.GetIndexPosFromBufferPos(3, nullptr, false), std::nullopt);
  EXPECT_EQ(file.GetIndexPosFromBufferPos(-1, nullptr, false), std::nullopt);
  EXPECT_EQ(log.Text(), before);  // no warning this way round

  // Nothing mapped above, nothing below and no buffer line: no answer.
  WorkingFile empty = FileWith("orphan", "");
  EXPECT_EQ(empty.GetBufferPosFromIndexPos(0, nullptr, false), std::nullopt);
  // Every candidate farther than the bound: the upper neighbour's line.
  WorkingFile far = FileWith("a\n" + std::string(40, 'q') + "\nc", "a\n" + std::string(40, 'z') + "\nc");
  EXPECT_EQ(far.GetBufferPosFromIndexPos(1, nullptr, false), 0);
}

TEST(WorkingFile, AlignColumn) {
  struct Case {
    std::string a;
    int column;
    std::string b;
    int start;  // isEnd false
    int end;    // isEnd true
  } cases[] = {
      {"hello world", 3, "hello there", 3, 3},            // inside the common prefix
      {"abc;", 4, "abcdef;", 7, 7},                        // after the common suffix begins
      {"int x = 1;", 9, "int x = 22;", 10, 8},             // ties: last for a start, first for an end
      {"abcdef", 2, "abXdef", 3, 2},
      {"foo(a, b)", 8, "foo(a, bar)", 10, 8},
      {"aXa", 1, "a", 1, 1},                               // prefix and suffix overlap in b
      {"<" + std::string(250, 'a') + ">", 100, "<bb>", 4, 4},  // too far apart: clamped to b
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignColumn(c.a, c.column, c.b, false), c.start) << c.a << " / " << c.b;
    EXPECT_EQ(AlignColumn(c.a, c.column, c.b, true), c.end) << c.a << " / " << c.b;
  }
}

TEST(WorkingFile, LineDistances) {
  struct Case {
    std::string a;
    std::string b;
    int distance;
  } cases[] = {
      {"abc", "abc", 0},
      {"abc", "abd", 2},
      {"", "abc", 3},
      {"kitten", "sitting", 5},
      {std::string(30, 'a'), std::string(30, 'b'), 21},
      {std::string(300, 'a'), std::string(150, 'b'), 21},  // too long to diff: length difference, capped
      {std::string(210, 'a'), std::string(200, 'b'), 10},
      {"x" + std::string(300, 'a') + "y", "x" + std::string(300, 'a') + "zy", 1},  // long common parts are cut
  };
  for (const Case& c : cases) EXPECT_EQ(MyersDiff(c.a, c.b, 20), c.distance) << c.a << " / " << c.b;

  EXPECT_EQ(EditDistanceVector("ab", "acb"), (std::vector<int>{2, 1, 2, 1}));
  EXPECT_EQ(EditDistanceVector("", "ab"), (std::vector<int>{0, 1, 2}));
}

TEST(WorkingFile, LineDistancesOnSeveralThreadsAtOnce) {
  // Each thread diffs its own pair; shared scratch space would mix them up.
  auto run = [](int seed) {
    std::string a = std::string(seed, 'a') + "middle" + std::string(seed, 'z');
    std::string b = std::string(seed, 'a') + "MIDDLE" + std::string(seed, 'z');
    for (int i = 0; i < 3000; ++i)
      if (MyersDiff(a, b, 20) != 12 || MyersDiff(b + "xy", b, 20) != 2) return false;
    return true;
  };
  std::vector<std::future<bool>> results;
  for (int seed = 1; seed <= 8; ++seed) results.push_back(std::async(std::launch::async, run, seed * 7));
  for (auto& result : results) EXPECT_TRUE(result.get());
}

TEST(WorkingFile, FindClosestCallNameInBuffer) {
  struct Case {
    std::string buffer;
    lsPosition position;
    std::string name;
    int activeParameter;
    lsPosition completion;
  } cases[] = {
      {"f(a, g(b), c", {0, 12}, "f", 2, {0, 0}},
      {"f()", {0, 2}, "f", 0, {0, 0}},
      {"foo(", {0, 4}, "foo", 0, {0, 0}},
      {"foo (", {0, 5}, "foo ", 0, {0, 0}},
      {"x = bar(1, 2", {0, 12}, "bar", 1, {0, 4}},
      {"call(\n  a,\n  b", {2, 3}, "call", 1, {0, 0}},
      {"if x\n  y := max(a_1, b", {1, 18}, "max", 1, {1, 7}},
      {"abc", {0, 3}, "a", 0, {0, 0}},  // no open call: the first byte
      {"", {0, 0}, "", 0, {0, 0}},
  };
  for (const Case& c : cases) {
    WorkingFile file(kPath, c.buffer);
    int active = -1;
    lsPosition completion{-1, -1};
    EXPECT_EQ(file.FindClosestCallNameInBuffer(c.position, &active, &completion), c.name) << c.buffer;
    EXPECT_EQ(active, c.activeParameter) << c.buffer;
    EXPECT_EQ(completion, c.completion) << c.buffer;
  }
}

TEST(WorkingFile, FindStableCompletionSource) {
  struct Case {
    std::string buffer;
    lsPosition position;
    bool global;
    std::string existing;
    lsPosition start;
    lsPosition replaceEnd;
  } cases[] = {
      {"foo.ba", {0, 6}, false, "ba", {0, 4}, {0, 6}},
      {"a::bc", {0, 5}, false, "bc", {0, 3}, {0, 5}},
      {"p->x", {0, 4}, false, "x", {0, 3}, {0, 4}},
      {"a:b", {0, 3}, true, "b", {0, 2}, {0, 3}},
      {"x bar", {0, 5}, true, "bar", {0, 2}, {0, 5}},
      {"obj.barbaz()", {0, 7}, false, "bar", {0, 4}, {0, 10}},  // the rest of the word is replaced too
      {"a\n  my_var", {1, 8}, true, "my_var", {1, 2}, {1, 8}},
      {"", {0, 0}, true, "", {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    WorkingFile file(kPath, c.buffer);
    bool global = !c.global;
    std::string existing = "?";
    lsPosition replaceEnd{-1, -1};
    EXPECT_EQ(file.FindStableCompletionSource(c.position, &global, &existing, &replaceEnd), c.start) << c.buffer;
    EXPECT_EQ(global, c.global) << c.buffer;
    EXPECT_EQ(existing, c.existing) << c.buffer;
    EXPECT_EQ(replaceEnd, c.replaceEnd) << c.buffer;
  }
}
