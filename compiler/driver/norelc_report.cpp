// The build report: the console lines every run ends with and, with
// `outreport`, the report files.
#include "compiler/driver/norelc.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

namespace {

// The names separated by one blank, trailing blanks removed.
tString Joined(const tStringList& list) {
  tString text;
  for (int i = 0; i < list.GetCount(); ++i) {
    text += list.GetString(i);
    text += " ";
  }
  text.RTrim();
  return text;
}

// One report file: its old copy removed, then each entry followed by
// `after`, the last one too when `afterLast`. A file that cannot be made is
// skipped.
void WriteReportFile(tDiskManAbs& disk, const tString& path, const tStringList& lines, const char* after,
                     bool afterLast) {
  disk.FileDelete(path.Str(), false);
  const int handle = disk.FileCreate(path.Str(), 0, 0, false);
  if (handle < 1) return;
  tString text;
  for (int i = 0; i < lines.GetCount(); ++i) {
    text += lines.GetString(i);
    if (afterLast || i + 1 < lines.GetCount()) text += after;
  }
  if (text.Len() > 0) disk.FileWrite(handle, text.Str(), static_cast<unsigned>(text.Len()));
  disk.FileClose(handle);
}

}  // namespace

void tNorelc::generateBuildReport() {
  const tString failedText = Joined(report.failed);
  const tString succeededText = Joined(report.succeeded);
  const tString sourcesText = Joined(report.sources);
  const int total = report.sources.GetCount();
  const int successes = report.succeeded.GetCount();
  const int errors = report.failed.GetCount();

  // False (and the error logged) when the report folder is missing and
  // cannot be made: the report then ends.
  auto reportFolder = [this]() {
    if (disk().ExistDir(reportDir.Str())) return true;
    const int code = makeFullDir(reportDir.Str());
    if (code == 0) return true;
    vekLog(vlError, "\n[ERROR][SERVER] [CMDLINE] %s [%s]\n", vekTr("Error creating Output Report Directory").Str(),
           disk().FileErrorStr(code));
    return false;
  };
  auto inReportDir = [this](const char* name) { return reportDir + "/" + name; };

  if (compileAction && writeReportFiles) {
    if (!reportFolder()) return;
    WriteReportFile(disk(), inReportDir("compile_errors.log"), report.errorMessages, "\n", true);
    WriteReportFile(disk(), inReportDir("compile_success.log"), report.succeeded, ";", false);
  }

  struct ActionFile {
    bool set;
    const char* file;
  } const actionFiles[] = {{deleteProgAction, "deleteprog_errors.log"},
                           {defragRpoAction, "defragrpo_errors.log"},
                           {revalidateRpoAction, "revalidaterpo_errors.log"},
                           {inspectorFunctionsAction, "inspectorfunctions_errors.log"},
                           {inspectorObjectsAction, "inspectorobjects_errors.log"}};
  tString actionFile;
  for (const ActionFile& action : actionFiles)
    if (action.set) actionFile += action.file;
  if (writeReportFiles && actionFile.Len() > 0) {
    if (!reportFolder()) return;
    WriteReportFile(disk(), inReportDir(actionFile.Str()), report.errorMessages, "\n", true);
  }
  const bool patchAction = validatePatchAction || genPatchAction || applyPatchAction;
  if (patchAction && writeReportFiles)
    WriteReportFile(disk(), inReportDir("patch_errors.log"), report.patchErrors, "\n", true);

  auto tr = [](const char* text) { return vekTr(text); };
  vekprintf("\n[CMDLINE] ******************************** %s ********************************\n",
            tr(compareOnly ? "Compare Information Report" : "Build Information Report").Str());
  vekprintf("\n[CMDLINE] %s .........: %s\n", tr("Environment").Str(), report.environment.Str());
  vekprintf("\n[CMDLINE] %s .................: %s\n", tr("RPO").Str(), report.rpoName.Str());
  if (compileAction) {
    vekprintf("\n[CMDLINE] %s .: %s(%i) %s(%i) %s(%i) \n",
              tr(compareOnly ? "Comparison Results" : "Compilation Results").Str(), tr("Total sources").Str(), total,
              tr("Success").Str(), successes, tr("Errors").Str(), errors);
    vekprintf("\n[CMDLINE] %s .........: %s\n", tr("Source List").Str(), sourcesText.Str());
    vekprintf("\n[CMDLINE] %s ........: %s\n", tr("Success List").Str(), succeededText.Str());
    vekprintf("\n[CMDLINE] %s ..........: %s\n", tr("Error List").Str(), failedText.Str());
  }
  if (deleteProgAction) {
    vekprintf("\n[CMDLINE] %s ..: %s(%i) \n", tr("DeleteProg Results").Str(), tr("Total sources").Str(), total);
    vekprintf("\n[CMDLINE] %s .........: %s\n", tr("Source List").Str(), sourcesText.Str());
  }
  if (genPatchAction) {
    vekprintf("\n[CMDLINE] %s ....: %s(%i) \n", tr("GenPatch Results").Str(), tr("Total sources").Str(), total);
    vekprintf("\n[CMDLINE] %s .........: %s\n", tr("Source List").Str(), sourcesText.Str());
  }
  vekprintf("\n[CMDLINE] -------------- %s -------------- \n", tr("Execution Time").Str());
  if (compileAction) {
    vekprintf("\n[CMDLINE] %s ........: %.3f s\n", tr("Preprocessor").Str(), qbpreSeconds);
    vekprintf("\n[CMDLINE] %s .............: %.3f s\n", tr("Compile").Str(), compileSeconds);
  }
  // actionSeconds: genpatch, applypatch, defragrpo, validatepatch,
  // deleteprog, revalidaterpo, inspector.
  struct Duration {
    bool set;
    const char* format;
    const char* label;
    double seconds;
  } const durations[] = {
      {genPatchAction, "\n[CMDLINE] %s ............: %.3f s\n", "GenPatch", actionSeconds[0]},
      {applyPatchAction, "\n[CMDLINE] %s ..........: %.3f s\n", "ApplyPatch", actionSeconds[1]},
      {defragRpoAction, "\n[CMDLINE] %s ...........: %.3f s\n", "DefragRpo", actionSeconds[2]},
      {deleteProgAction, "\n[CMDLINE] %s ..........: %.3f s\n", "DeleteProg", actionSeconds[4]},
      {validatePatchAction, "\n[CMDLINE] %s ...........: %.3f s\n", "ValidatePatch", actionSeconds[3]},
      {revalidateRpoAction, "\n[CMDLINE] %s .......: %.3f s\n", "RevalidateRpo", actionSeconds[5]},
      {inspectorFunctionsAction, "\n[CMDLINE] %s .......: %.3f s\n", "Inspector Functions", actionSeconds[6]},
      {inspectorObjectsAction, "\n[CMDLINE] %s .......: %.3f s\n", "Inspector Objects", actionSeconds[6]}};
  for (const Duration& duration : durations)
    if (duration.set) vekprintf(duration.format, tr(duration.label).Str(), duration.seconds);
  vekprintf("\n[CMDLINE] %s ...: %.3f s\n\n", tr("Total Application").Str(), totalSeconds);
  if (writeReportFiles) {
    if (compileAction)
      vekprintf("\n[CMDLINE] %s\n",
                tr("See more details in the output files: compile_success.log compile_errors.log").Str());
    if (patchAction) vekprintf("\n[CMDLINE] %s\n", tr("See more details in the output file: patch_errors.log").Str());
    for (const ActionFile& action : actionFiles) {
      if (!action.set) continue;
      const tString text = tString("See more details in the output files: ") + action.file;
      vekprintf("\n[CMDLINE] %s\n", tr(text.Str()).Str());
    }
  }
  vekprintf("\n[CMDLINE] ***************************** %s *****************************\n",
            tr("End of Build Information Report").Str());
}
