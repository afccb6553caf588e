/*
 * Judges number entries by the whole text an edit would leave, not by the key.
 */
#include "platform/ui/qt/picture_validator.h"

#include "platform/runtime/picture.h"
#include "platform/runtime/value_text.h"

namespace ui {

PictureValidator::PictureValidator(std::string picture, QObject* parent)
    : QValidator(parent), picture_(std::move(picture)) {}

QValidator::State PictureValidator::validate(QString& input, int&) const {
  // Never Intermediate: QLineEdit withholds editingFinished until its text is Acceptable, so a
  // half-typed number must pass too.
  return typingFits(picture_, input.toStdString()) ? Acceptable : Invalid;
}

QValidator* pictureValidator(const std::string& picture, QObject* parent) {
  if (picture.empty() || Picture(picture).kind() != Picture::Kind::Number) return nullptr;
  return new PictureValidator(picture, parent);
}

}  // namespace ui
