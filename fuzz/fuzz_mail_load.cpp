// A received mail message is outside input: reading any text into a message
// (the uuencode codec first, then MIME, every part decoded into a temporary
// file) must neither crash nor read out of bounds, and the message must leave
// no temporary file behind once it is gone. The first byte picks the
// quoted-printable retry of parts whose Base64 is bad.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib_base/datasource.h"
#include "net/mail/msgmail.h"

namespace {

// The fuzzer's own temporary folder, so that leftovers are seen.
const std::string& TempFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/norel_fuzz_mail_XXXXXX";
    const std::string made = mkdtemp(name) ? name : "/tmp";
    setenv("TMPDIR", made.c_str(), 1);
    return made;
  }();
  return folder;
}

bool FolderEmpty(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return true;
  bool empty = true;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  closedir(dir);
  return empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = TempFolder();
  {
    tMsgMail mail;
    mail.SetTryEncode(size > 0 && (data[0] & 1));
    tMemDatasource source(data, static_cast<unsigned>(size), "fuzz");
    mail.LoadMessage(&source);
    for (int i = 0; i < mail.GetAttachmentNumber(); ++i) {
      tAttachInfo info;
      mail.GetAttachmentInfo(i, &info);
    }
    // What was read is written again, into a file: a message of many small
    // parts writes far more than it read, and a memory stream grows by small
    // fixed steps.
    static const std::string out = "/tmp/norel_fuzz_mail_out_" + std::to_string(getpid()) + ".eml";
    tFileDatasource text(out.c_str());
    mail.SaveMessage(&text);
    text.Close();
    unlink(out.c_str());
  }
  if (!FolderEmpty(folder)) {
    fprintf(stderr, "temporary files left in %s\n", folder.c_str());
    abort();
  }
  return 0;
}
