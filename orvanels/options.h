// The command line of norels. The first positional argument names the
// execution mode; each mode adds its own arguments and options to the common
// ones. Parsed once, on the main thread, before any other thread exists.
#pragma once

#include <optional>

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

enum LSExecuteMode {
  LSExecuteMode_None = 0,
  LSExecuteMode_LanguageServer = 1,
  LSExecuteMode_Cli = 2,
  LSExecuteMode_Qbpre = 3,
  LSExecuteMode_DezmoCli = 4,
};

// By name, ignoring case ("language-server", "cli", "qbpre", "dezmo-cli",
// "dezmocli"); anything else is none.
LSExecuteMode LSExecuteModeFromString(const QString& text);

class LSOptions {
 public:
  enum Result { Parsed = 0, Error = 1, Help = 2, Version = 3 };

  LSOptions();

  // `arguments` is the whole command line, program name first.
  int parseCommandLine(const QStringList& arguments);

  LSExecuteMode executeMode() const { return mode; }

  bool hasWaitForAttach() const;
  bool hasVerbose() const;
  bool hasLogfile() const;
  bool hasLogfileAppend() const;
  bool hasRecord() const;
  bool hasCheckSM() const;
  bool hasEnableAutoComplete() const;
  bool hasNotificationLevel() const;
  bool hasFsEncoding() const;
  bool hasIncludes() const;
  bool hasLinter() const;
  bool hasWaitForInput() const;

  QString logfile() const;
  QString logfileAppend() const;
  QString record() const;
  QString enableAutoComplete() const;
  QString notificationLevel() const;
  QString fsEncoding() const;
  QString includes() const;
  QString linter() const;
  QString dezmoCliArguments() const;
  // Milliseconds; 0 when the value is not a number.
  int waitForAttach() const;
  QString scriptFile() const { return scriptFileName; }
  // The pre-compile mode's arguments joined with single blanks.
  QString qbpreArguments() const { return qbpreArgumentList.join(' '); }

  QByteArray errorText() const { return errorString.toUtf8(); }
  // The help with the program's folder removed from the usage line.
  QByteArray helpText() const;
  // "<name> <version>" on standard output, then ends the process with 0.
  [[noreturn]] void showVersion();

 private:
  int parseLanguageServerOptions(const QStringList& arguments);
  int parseCliOptions(const QStringList& arguments);
  int parseQbpreOptions(const QStringList& arguments);
  int parseDezmoCliOptions(const QStringList& arguments);
  // Parses again after a mode added its definitions: -1 to go on, else the result.
  int reparse(const QStringList& arguments);
  bool isSet(const QCommandLineOption& option) const;
  QString value(const QCommandLineOption& option) const;

  QString errorString;
  QString scriptFileName;
  QStringList qbpreArgumentList;
  QCommandLineParser parser;
  LSExecuteMode mode = LSExecuteMode_None;
  std::optional<QCommandLineOption> helpOption;
  std::optional<QCommandLineOption> versionOption;
};

// Drops a leading double quote together with the last character, as
// UTF-8, cut at the first NUL.
QByteArray removeQuotes(const QString& text);
