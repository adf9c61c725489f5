#include "compiler/preprocessor/sourcecopy.h"

#include <cstdio>
#include <ctime>

#include "compiler/preprocessor/dialogblocks.h"
#include "compiler/preprocessor/presource.h"
#include "lib_base/hosthooks.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace qbpre {

namespace {

std::string Tr(const char* text) { return vekTr(text).Str(); }

std::string TimeStamp() {
  const time_t now = time(nullptr);
  struct tm local {};
  veklocaltime(&now, &local);
  char stamp[96];
  snprintf(stamp, sizeof stamp, "\"%04d%02d%02d %02d:%02d:%02d\"", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return stamp;
}

bool WriteAll(tDiskManLocal& files, int handle, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const long n = files.FileWrite64(handle, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void BeforePreProcessor(std::string& text, unsigned char& dialogExpanded) {
  ExpandDialogBlocks(text, dialogExpanded);
  const std::string placeholder = COMPTIMESTAMP;
  size_t at = text.find(placeholder);
  if (at == std::string::npos) return;
  const std::string stamp = TimeStamp();  // one stamp for every placeholder of the source
  for (; at != std::string::npos; at = text.find(placeholder, at + stamp.size())) text.replace(at, placeholder.size(), stamp);
}

bool AdjustCRLF_and_CreateTemp(tDiskManLocal& files, const char* sourceName, const char* tempName,
                               unsigned char& dialogExpanded, const std::string* sourceText, std::string* textOut,
                               std::string* failure) {
  const std::string source = sourceName ? sourceName : "";
  const bool toFile = tempName && *tempName;
  auto fail = [&](const std::string& message) {
    vekprintf("%s", message.c_str());
    if (failure) *failure = message;
    return false;
  };
  auto cannotCopy = [&]() {
    std::string message = "NOREL " + Tr("Preprocessor: Cannot copy") + " " + source;
    if (toFile) message += " " + Tr("to") + " " + tempName;
    return fail(message + "...\n");
  };
  if (toFile && IsSameFile(source.c_str(), tempName))
    return fail("NOREL " + Tr("Preprocessor: ") + " " + source + " " + Tr("and") + " " + tempName +
                " are the same file....\n");

  std::string text;
  if (sourceText)
    text = *sourceText;
  else if (!ReadWholeFile(files, source.c_str(), text))
    return cannotCopy();
  int temp = -1;
  if (toFile && (temp = files.FileCreate(tempName, 128, 0, false)) < 0) return cannotCopy();

  if (!text.empty()) BeforePreProcessor(text, dialogExpanded);
  std::string copy;
  copy.reserve(text.size() + text.size() / 32 + 2);
  size_t lineLength = 0;
  int lines = 0;
  bool tooLong = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      if (lineLength == kMaxCopyLine) {
        tooLong = true;
        break;
      }
      copy += c;
      ++lineLength;
    } else if (c == '\n' && i > 0 && text[i - 1] == '\r') {
      continue;  // the LF of a CR LF
    } else {
      copy += "\r\n";
      lineLength = 0;
      ++lines;
    }
  }
  if (tooLong) {
    copy.resize(copy.size() - lineLength);  // the temporary keeps the complete lines
  } else if (lineLength > 0) {
    copy += "\r\n";
  }
  bool written = true;
  if (temp >= 0) {
    written = WriteAll(files, temp, copy);
    files.FileClose(temp);
  }
  if (tooLong)
    return fail("NOREL " + Tr("Preprocessor: source line TOO BIG - file") + " " + source + " " + Tr("line") + " " +
                std::to_string(lines) + "\n");
  if (!written) return cannotCopy();
  if (textOut) *textOut = std::move(copy);
  return true;
}

}  // namespace qbpre
