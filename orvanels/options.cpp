#include "orvanels/options.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QCommandLineOption addWaitForAttach() {
  return QCommandLineOption("wait-for-attach", "Wait <seconds> to start execution. Debug purpose only.", "seconds",
                            "0");
}
QCommandLineOption addVerbose() { return QCommandLineOption("verbose", "Verbose execution.", "level"); }
QCommandLineOption addLogAllStdErr() {
  return QCommandLineOption("log-all-to-stderr", "Forward all messages to stderr (error console standard).");
}
QCommandLineOption addLogFile() { return QCommandLineOption("log-file", "Log file.", "filename", "dezmo-ls.log"); }
QCommandLineOption addLogFileAppend() { return QCommandLineOption("log-file-append", "Log append file.", "filename"); }
QCommandLineOption addRecord() {
  return QCommandLineOption("record", "Enable record communication details. Debug purpose only.", "record");
}
QCommandLineOption addWaitForInput() {
  return QCommandLineOption("wait-for-input", "Wait for an '[Enter]' before exiting. Debug purpose only.");
}
QCommandLineOption addCheckSM() { return QCommandLineOption("check-sm", "Check SM. Debug purpose only."); }
QCommandLineOption addEnableAutoComplete() {
  return QCommandLineOption("enable-auto-complete", "EnableAutoComplete option.", "enableAutoComplete", "Basic");
}
QCommandLineOption addNotificationLevel() {
  return QCommandLineOption("notification-level", "Notification level.", "level", "none");
}
QCommandLineOption addFsEncoding() {
  return QCommandLineOption("fs-encoding", "File System encoding page.", "code-page", "CP1252");
}
QCommandLineOption addIncludeList() { return QCommandLineOption("includes", "Include folder list.", "includeList"); }
QCommandLineOption addLinter() { return QCommandLineOption("linter", "Enable linter.", "linter", "disabled"); }
QCommandLineOption addInclude() { return QCommandLineOption(QStringList{"I", "i"}, "Include folder.", "folder"); }
QCommandLineOption addDefine() {
  return QCommandLineOption(QStringList{"D", "d"}, "Direcitve define, eg. /DPIRSK", "define");
}
QCommandLineOption addDezmoCliArguments() {
  return QCommandLineOption(QStringList{"dezmo-cli-arguments", "dezmoCliArguments"},
                            "DEZMO CLI arguments (legacy mode).");
}

const QCommandLineOption waitForAttachOption = addWaitForAttach();
const QCommandLineOption verboseOption = addVerbose();
const QCommandLineOption logAllStdErrOption = addLogAllStdErr();
const QCommandLineOption logFileOption = addLogFile();
const QCommandLineOption logFileAppendOption = addLogFileAppend();
const QCommandLineOption recordOption = addRecord();
const QCommandLineOption waitForInputOption = addWaitForInput();
const QCommandLineOption checkSMOption = addCheckSM();
const QCommandLineOption enableAutoCompleteOption = addEnableAutoComplete();
const QCommandLineOption notificationLevelOption = addNotificationLevel();
const QCommandLineOption fsEncodingOption = addFsEncoding();
const QCommandLineOption includeListOption = addIncludeList();
const QCommandLineOption linterOption = addLinter();
const QCommandLineOption includeOption = addInclude();
const QCommandLineOption defineOption = addDefine();
const QCommandLineOption dezmoCliArgumentsOption = addDezmoCliArguments();

}  // namespace

LSExecuteMode LSExecuteModeFromString(const QString& text) {
  struct Name {
    const char* text;
    LSExecuteMode mode;
  };
  static const Name kNames[] = {
      {"Language-Server", LSExecuteMode_LanguageServer},
      {"Cli", LSExecuteMode_Cli},
      {"Qbpre", LSExecuteMode_Qbpre},
      {"DezmoCli", LSExecuteMode_DezmoCli},
      {"Dezmo-Cli", LSExecuteMode_DezmoCli},
  };
  for (const Name& name : kNames)
    if (text.compare(QLatin1String(name.text), Qt::CaseInsensitive) == 0) return name.mode;
  return LSExecuteMode_None;
}

LSOptions::LSOptions() = default;

int LSOptions::parseCommandLine(const QStringList& arguments) {
  parser.setApplicationDescription("Performs the LS actions via command line interface (CLI).");
  helpOption = parser.addHelpOption();
  versionOption = parser.addVersionOption();

  parser.addPositionalArgument("mode", "Execution mode (language-server|cli|qbpre|dezmo-cli).", "mode");
  for (const QCommandLineOption* option : {&waitForAttachOption, &verboseOption, &logAllStdErrOption, &logFileOption,
                                           &logFileAppendOption, &recordOption, &waitForInputOption})
    parser.addOption(*option);

  // The modes' own options are not registered yet: unknown options are
  // judged in the second pass.
  if (!parser.parse(arguments)) {
    errorString = parser.errorText();
    if (!errorString.startsWith("Unknow")) return Error;
  }
  if (parser.isSet(*versionOption)) return Version;

  const QStringList positional = parser.positionalArguments();
  if (!positional.isEmpty()) {
    mode = LSExecuteModeFromString(positional.first());
    parser.clearPositionalArguments();
  }

  switch (mode) {
    case LSExecuteMode_LanguageServer:
      return parseLanguageServerOptions(arguments);
    case LSExecuteMode_Cli:
      return parseCliOptions(arguments);
    case LSExecuteMode_Qbpre:
      return parseQbpreOptions(arguments);
    case LSExecuteMode_DezmoCli:
      return parseDezmoCliOptions(arguments);
    case LSExecuteMode_None:
      break;
  }
  if (parser.isSet(*helpOption)) return Help;
  errorString = QString::asprintf("Select execution mode. Mode: %s|%s|%s|%s|%s.", "language-server", "cli", "qbpre",
                                  "dezmo-cli", "dezmoCli");
  return Error;
}

int LSOptions::reparse(const QStringList& arguments) {
  if (!parser.parse(arguments)) {
    errorString = parser.errorText();
    return Error;
  }
  if (parser.isSet(*helpOption)) return Help;
  if (parser.isSet(*versionOption)) return Version;
  return -1;
}

int LSOptions::parseLanguageServerOptions(const QStringList& arguments) {
  parser.addPositionalArgument("language-server", "Language Server(background) execution mode.", "language-server");
  for (const QCommandLineOption* option : {&checkSMOption, &enableAutoCompleteOption, &notificationLevelOption,
                                           &fsEncodingOption, &includeListOption, &linterOption})
    parser.addOption(*option);
  int result = reparse(arguments);
  return result >= 0 ? result : Parsed;
}

int LSOptions::parseCliOptions(const QStringList& arguments) {
  parser.addPositionalArgument("cli", "Script execution mode.", "cli");
  parser.addPositionalArgument("scriptFile", "Script file.", "<scriptFile>");
  int result = reparse(arguments);
  if (result >= 0) return result;

  const QStringList positional = parser.positionalArguments();
  if (positional.size() < 2 || positional[1].isEmpty()) {
    errorString = "Scriptfile required.";
    return Error;
  }
  if (!QFileInfo::exists(positional[1])) {
    errorString = QString("Scriptfile not found. File %1.").arg(positional[1]);
    return Error;
  }
  scriptFileName = positional[1];
  return Parsed;
}

int LSOptions::parseQbpreOptions(const QStringList& arguments) {
  parser.addPositionalArgument("qbpre", "Qbpre execution mode.", "qbpre");
  parser.addPositionalArgument("source", "Source (file or folder or @<sourceList.txt>).", "source[,..]");
  parser.addOption(includeOption);
  parser.addOption(defineOption);
  int result = reparse(arguments);
  if (result >= 0) return result;

  qbpreArgumentList.clear();
  qbpreArgumentList << "qbpre";
  const QStringList includes = parser.values(includeOption);
  QStringList parameters;
  for (const QString& define : parser.values(defineOption)) parameters << "/D" + define;
  parameters << "/uGDPIRSKDEF.CH;";

  const QStringList sources = parser.positionalArguments().mid(1);
  if (sources.isEmpty()) {
    errorString = "No source list.";
    return Error;
  }
  qbpreArgumentList << "program=" + sources.join(';') << "includes=" + includes.join(';')
                    << "preprocessorParams=" + parameters.join(';');
  return Parsed;
}

int LSOptions::parseDezmoCliOptions(const QStringList& arguments) {
  parser.addPositionalArgument("dezmo-cli", "DEZMO-CLI execution mode.", "dezmo-cli");
  parser.addOption(dezmoCliArgumentsOption);
  int result = reparse(arguments);
  if (result >= 0) return result;
  errorString = "No arguments.";
  return Error;
}

// Options of another mode are never registered: they read as absent with
// their default value (asking the parser about them would only warn).
bool LSOptions::isSet(const QCommandLineOption& option) const {
  const QStringList found = parser.optionNames();
  for (const QString& name : option.names())
    if (found.contains(name)) return true;
  return false;
}

QString LSOptions::value(const QCommandLineOption& option) const {
  return isSet(option) ? parser.value(option) : option.defaultValues().value(0);
}

bool LSOptions::hasWaitForAttach() const { return isSet(waitForAttachOption); }
bool LSOptions::hasVerbose() const { return isSet(verboseOption); }
bool LSOptions::hasLogfile() const { return isSet(logFileOption); }
bool LSOptions::hasLogfileAppend() const { return isSet(logFileAppendOption); }
bool LSOptions::hasRecord() const { return isSet(recordOption); }
bool LSOptions::hasCheckSM() const { return isSet(checkSMOption); }
bool LSOptions::hasEnableAutoComplete() const { return isSet(enableAutoCompleteOption); }
bool LSOptions::hasNotificationLevel() const { return isSet(notificationLevelOption); }
bool LSOptions::hasFsEncoding() const { return isSet(fsEncodingOption); }
bool LSOptions::hasIncludes() const { return isSet(includeListOption); }
bool LSOptions::hasLinter() const { return isSet(linterOption); }
bool LSOptions::hasWaitForInput() const { return isSet(waitForInputOption); }

QString LSOptions::logfile() const { return value(logFileOption); }
QString LSOptions::logfileAppend() const { return value(logFileAppendOption); }
QString LSOptions::record() const { return value(recordOption); }
QString LSOptions::enableAutoComplete() const { return value(enableAutoCompleteOption); }
QString LSOptions::notificationLevel() const { return value(notificationLevelOption); }
QString LSOptions::fsEncoding() const { return value(fsEncodingOption); }
QString LSOptions::includes() const { return value(includeListOption); }
QString LSOptions::linter() const { return value(linterOption); }
QString LSOptions::dezmoCliArguments() const { return value(dezmoCliArgumentsOption); }

int LSOptions::waitForAttach() const { return value(waitForAttachOption).toInt(); }

QByteArray LSOptions::helpText() const {
  QString help = parser.helpText();
  help.replace("\\", "/");
  help.remove(QCoreApplication::applicationDirPath() + "/", Qt::CaseSensitive);
  return help.toUtf8();
}

void LSOptions::showVersion() { parser.showVersion(); }

QByteArray removeQuotes(const QString& text) {
  QString unquoted = text;
  if (!unquoted.isEmpty() && unquoted.front() == '"') {
    unquoted.remove(0, 1);
    unquoted.chop(1);
  }
  QByteArray bytes = unquoted.toUtf8();
  int nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  return bytes;
}
