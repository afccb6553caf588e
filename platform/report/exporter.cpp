/*
 * Replaces a file as a whole: a failed opening, a short write or a failed commit returns false and
 * leaves the earlier file untouched.
 */
#include "platform/report/exporter.h"

#include <QFile>
#include <QSaveFile>

namespace report {

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  QSaveFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
      !f.commit()) {
    if (error) *error = f.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace report
