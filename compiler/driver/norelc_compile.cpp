// The compile step of the driver: one build session on the local session
// object, one command per file, the outcome of each in the report.
#include <chrono>
#include <cstring>
#include <ctime>

#include "compiler/driver/buildsession.h"
#include "compiler/driver/norelc.h"
#include "lib_base/datetime.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

namespace {

// The user build: every session of the driver starts one.
constexpr int kBuildUser = 1;

// The text followed by one terminating zero byte, the form in which every
// build command receives a source or a resource.
void FillBuffer(tBinaryBuffer& buffer, const tString& text) {
  buffer.SetLen(text.Len() + 1);
  if (text.Len() > 0) memcpy(buffer.Data(), text.Str(), static_cast<size_t>(text.Len()));
}

// A modification time as the engine's local date-time, to the second.
long double LocalDateTime(time_t when) {
  struct tm local;
  localtime_r(&when, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, 0, 1950, false);
}

}  // namespace

int tNorelc::executeStartBuild(tBuildSessionAbs* session, tString& error, bool requireLogin) {
  session->SetReqLogin(requireLogin);
  tString name = environment;
  unsigned char opened = 0;
  int version = 0, patchCount = 0;
  session->RVEK_DBGSTARTBUILD(name, GetCurrentDateTime(), kBuildUser, 0, opened, error, version, patchCount);
  return opened && error.Len() == 0 ? 0 : 101;
}

int tNorelc::doCompile(tBuildSessionAbs* session, const tString& output) {
  session->EnsureRepositorySet();
  tString error;
  if (executeStartBuild(session, error, false) != 0) {
    tString message = vekTr("StartBuild failed");
    if (error.Len() > 0)
      message.sprintf("%s. %s:%s", vekTr("StartBuild failed").Str(), vekTr("ERROR").Str(), error.Str());
    vekLog(vlError, "\n[ERROR][SERVER] [CMDLINE] %s\n", message.Str());
    report.errorMessages.AddString(message.Str());
    return 101;
  }
  if (signConfig.type.Len() > 0) {
    unsigned char ok = 0;
    error = "";
    session->RVEK_DBGSETSIGNINFO(signConfig.type, signConfig.data, signConfig.digest, signConfig.module,
                                 signConfig.slot, signConfig.passphrase, error, ok);
    if (!ok) {
      tString message;
      message.sprintf("%s. %s: %s", vekTr("SetSignInfo failed").Str(), vekTr("Error:").Str(), error.Str());
      vekLog(vlError, "\n[ERROR][SERVER] [CMDLINE] %s.\n", message.Str());
      report.errorMessages.AddString(message.Str());
      return 110;
    }
  }

  for (int i = 0; i < files.GetCount(); ++i) {
    const tString path = files.GetString(i);
    tString drive, folder, name, extension;
    SplitPath(path.Str(), drive, folder, name, extension, false, false);
    tString key = name + extension;
    key.Upper();
    const tString fileName = name + extension;
    auto fileLine = [&key](const tString& text) { return key + ":" + text; };
    auto printFailed = [&] { vekprintf("\n[CMDLINE] %s [%s]", vekTr("Source compilation failed.").Str(), path.Str()); };
    tString message;
    unsigned char ok = 0;

    vekprintf("\n[CMDLINE] %s [%s%s]\n",
              vekTr(compareOnly ? "Starting source comparison" : "Starting source compilation").Str(), name.Str(),
              extension.Str());
    tBinaryBuffer buffer;
    FillBuffer(buffer, output);
    report.sources.AddString(key.Str());

    if (output.Len() == 0) {
      report.failed.AddString(key.Str());
      if (isFourGLExtension(extension)) {
        report.errorMessages.AddString(fileLine(tString("File is empty or invalid. (") + path + ")").Str());
        printFailed();
        vekprintf("\n[CMDLINE] %s \n", vekTr("ERROR: File is empty or invalid.").Str());
      } else {
        preCompilerFailure(path, drive + folder + name, extension, key);
        if (!content) clearQbpreTempFiles(path, false);
      }
      if (content) break;
      continue;
    }

    if (content) {
      tString source = fileName;
      if (serverType == kFourGL) {
        session->RVEK_DBGCOMPILEX4GL(source, 0, 0, buffer, ok, message);
      } else {
        int line = 0, column = 0;
        session->RVEK_DBGCOMPILE(source, 0, 0, buffer, ok, line, message, column);
      }
    } else {
      long double fileDate = 0;
      const int handle = disk().FileOpen(path.Str(), 0, 0, nullptr, false, true);
      if (handle > 0) {
        time_t modified = 0;
        disk().FileGetTime(handle, &modified, path.Str(), false);
        disk().FileClose(handle);
        // The fine-grained clock: file times can run ahead of the coarse one
        // that time() reads, and a file written this very second is not in the future.
        if (modified > std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())) {
          report.errorMessages.AddString(
              fileLine(tString("timestamp is inconsistent. Please check file and/or computer current date. (") +
                       path + ")")
                  .Str());
          report.failed.AddString(key.Str());
          printFailed();
          vekprintf("\n[CMDLINE] %s \n",
                    vekTr("ERROR: timestamp is inconsistent. Please check file and/or computer current date.").Str());
          if (!isFourGLExtension(extension)) clearQbpreTempFiles(path, false);
          continue;
        }
        fileDate = LocalDateTime(modified);
      }
      tString source = fileName;
      if (isSourceExtension(extension)) {
        if (serverType == kFourGL && isFourGLExtension(extension)) {
          session->fourGLIncludes = drive + folder + ";" + includePath;
          session->RVEK_DBGCOMPILEX4GL(source, fileDate, 0, buffer, ok, message);
        } else if (compareOnly) {
          int line = 0, column = 0;
          session->RVEK_DBGCMPBUILDED(source, fileDate, 0, buffer, ok, line, message, column);
        } else {
          int line = 0, column = 0;
          session->RVEK_DBGCOMPILE(source, fileDate, 0, buffer, ok, line, message, column);
        }
      } else if (buffer.Len() >= 2) {
        session->RVEK_DBGSAVERES(source, fileDate, 0, buffer, ok, message);
      }
    }

    if (ok) {
      vekprintf("\n[CMDLINE] %s [%s]\n",
                vekTr(compareOnly ? "Source compared successfully." : "Source compiled successfully.").Str(),
                path.Str());
      report.succeeded.AddString(key.Str());
      if (message.Len() > 0) report.warningMessages.AddString(fileLine(message).Str());
    } else {
      if (compareOnly) {
        vekprintf("\n[CMDLINE] %s [%s]", vekTr("Source comparison FAILED.").Str(), path.Str());
        vekprintf("\n[CMDLINE] %s %s\n\n", vekTr("Details: ").Str(), message.Str());
      } else {
        printFailed();
        vekprintf("\n[CMDLINE] %s [%s]\n", vekTr("ERROR: ").Str(), message.Str());
      }
      report.failed.AddString(key.Str());
      report.errorMessages.AddString(fileLine(message).Str());
    }
    // The editor's text left no file behind to clean.
    if (content) break;
    clearQbpreTempFiles(path, false);
  }

  session->RVEK_DBGENDBUILD(compareOnly ? 1 : 0);
  vekprintf("\n[CMDLINE] %s.\n", vekTr(compareOnly ? "Compare finished" : "Compile finished").Str());
  return 0;
}

void tNorelc::preCompilerFailure(const tString& path, const tString& base, const tString& extension,
                                 const tString& key) {
  auto fileLine = [&key](const tString& text) { return key + ":" + text; };
  vekprintf("\n[CMDLINE] %s [%s]", vekTr("Source compilation failed.").Str(), path.Str());
  const tString bare = extension.Len() > 0 ? extension.Copy(1) : tString();
  for (const char* part : {sERRExt, sERXExt}) {
    const tString errorFile = base + "." + part + bare;
    if (!disk().FileExists(errorFile.Str(), 0, false)) continue;
    const int handle = disk().FileOpen(errorFile.Str(), 0, 0, nullptr, false, true);
    if (handle < 1) {
      vekprintf("\n[CMDLINE] %s \n", vekTr("ERROR: possible preprocessor errors or file is empty.").Str());
      report.errorMessages.AddString(
          fileLine(tString("Possible preprocessor errors or file is empty. (") + path + ")").Str());
      return;
    }
    tString text;
    disk().FileReadString(handle, text, 1024);
    disk().FileClose(handle);
    if (text.Len() == 0) {
      vekprintf("\n[CMDLINE] %s \n", vekTr("ERROR: file is empty or corrupted.").Str());
      report.errorMessages.AddString(fileLine(tString("File is empty or corrupted. (") + path + ")").Str());
      return;
    }
    text.Replace('\n', '.');
    vekprintf("\n[CMDLINE] %s [%s]\n", vekTr("ERROR: ").Str(), text.Str());
    report.errorMessages.AddString(fileLine(tString("Preprocessor errors  ") + text + "(" + path + ")").Str());
    return;
  }
  vekprintf("\n[CMDLINE] %s \n", vekTr("ERROR: file is empty or corrupted.").Str());
  report.errorMessages.AddString(fileLine(tString("File is empty or corrupted.. (") + path + ")").Str());
}
