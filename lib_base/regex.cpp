#include "lib_base/regex.h"

#include <QByteArray>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include "lib_base/vektr.h"

namespace {

QString FromEngine(const char* text, int length = -1) { return QString::fromLatin1(text ? text : "", length); }

void ToEngine(const QString& text, tString& out) {
  const QByteArray bytes = text.toLatin1();
  out = tString(bytes.constData(), 0, static_cast<unsigned long>(bytes.size()));
}

}  // namespace

tRegEx::tRegEx(const char* pattern_, unsigned char ignoreCase) { setRegEx(pattern_, ignoreCase, 0, 0, 0); }

tRegEx::~tRegEx() {
  delete regex;
  delete qPattern;
}

int tRegEx::setRegEx(const char* pattern_, unsigned char ignoreCase, unsigned char option2, unsigned char option3,
                     unsigned char option4) {
  // The pattern may be our own `pattern` member: copy it before anything changes.
  const tString text(pattern_ ? pattern_ : "");
  pattern = text;
  options[0] = ignoreCase;
  options[1] = option2;
  options[2] = option3;
  options[3] = option4;
  errorCode = 0;
  errorText = "";
  position = 0;
  nextStart = 0;
  match = "";
  group = "";
  delete regex;
  regex = nullptr;
  delete qPattern;
  qPattern = new QString(FromEngine(text.Str(), text.Len()));
  regex = new QRegExp(*qPattern, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, QRegExp::RegExp);
  return errorCode;
}

bool tRegEx::search(QString& text, unsigned char) {
  const int start = nextStart;
  nextStart = 0;
  position = -1;
  if (!regex) {
    NoExpression();
    return false;
  }
  position = start <= text.size() ? regex->indexIn(text, start) : -1;
  if (position < 0) {
    match = "";
    group = "";
    return false;
  }
  ToEngine(regex->cap(0), match);
  ToEngine(regex->cap(1), group);
  return true;
}

bool tRegEx::search(const char* text, unsigned char flag) {
  QString q = FromEngine(text);
  return search(q, flag);
}

bool tRegEx::search(tString& text, unsigned char flag) {
  QString q = FromEngine(text.Str(), text.Len());
  return search(q, flag);
}

int tRegEx::incString() {
  if (!regex) return NoExpression();
  const int length = regex->matchedLength() > 0 ? regex->matchedLength() : 0;
  position += length;
  // An empty match would be found again at the same place: the next search
  // starts one character further.
  nextStart = position < 0 ? 0 : position + (length == 0 ? 1 : 0);
  return position;
}

void tRegEx::incString(tString& text) { text = ""; }

int tRegEx::SetPattern(const char* pattern_) {
  if (!regex) {
    setRegEx(pattern_, options[0], 0, 0, 0);
    return regex ? errorCode : NoExpression();
  }
  errorCode = 0;
  errorText = "";
  const QString previous = regex->pattern();
  regex->setPattern(FromEngine(pattern_));
  if (regex->isValid()) {
    pattern = pattern_ ? pattern_ : "";
    *qPattern = regex->pattern();
    return 0;
  }
  const QByteArray why = regex->errorString().toLocal8Bit();
  errorText = tString(why.constData(), 0, static_cast<unsigned long>(why.size()));
  regex->setPattern(previous);
  errorCode = 1;
  return 1;
}

int tRegEx::SetIgnoreCase(unsigned char on) {
  if (regex && options[0] == on) return 0;
  const tString keep(pattern);
  return setRegEx(keep.Str(), on, options[1], options[2], options[3]);
}

int tRegEx::reset() {
  clean();
  delete regex;
  regex = nullptr;
  nextStart = 0;
  return errorCode;
}

int tRegEx::NoExpression() {
  errorCode = -1;
  errorText = vekTr("NULL RegEx Object");
  return -1;
}

int tRegEx::Unsupported() {
  errorCode = -2;
  errorText = vekTr("RegEx - invalid option");
  return -2;
}

int tRegEx::replace(const tString&, const tString&, tString&) { return Unsupported(), 0; }
int tRegEx::getToken(const tString&, int, tString&) { return Unsupported(), 0; }
int tRegEx::indexOf(const tString&) { return Unsupported(), 0; }
int tRegEx::tokenizer(const tString&, tStringArray&) { return Unsupported(), 0; }
int tRegEx::split(const tString&, tStringArray&) { return Unsupported(), 0; }
int tRegEx::scapeSpecial(const tString&, tString&) { return Unsupported(), 0; }
int tRegEx::SetMatchNewLine(unsigned char) { return Unsupported(); }
int tRegEx::SetLiteral(unsigned char) { return Unsupported(); }
int tRegEx::SetLatin1(unsigned char) { return Unsupported(); }
