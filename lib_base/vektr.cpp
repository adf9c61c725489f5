#include "lib_base/vektr.h"

#include <QCoreApplication>
#include <QString>

tString vekTr(const char* text) {
  if (!text) return tString();
  const QByteArray local = QCoreApplication::translate("Halvor", text).toLocal8Bit();
  return tString(local.constData(), 0, static_cast<unsigned long>(local.size()));
}
