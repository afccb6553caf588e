#pragma once
// What an entry takes while the user types: a key that makes a number its
// picture cannot hold (a seventh figure in "n_6") is refused there and then,
// as the runtime's entries do, rather than the whole number being lost when
// the entry is left.

#include <string>

#include <QValidator>

namespace ui {

class PictureValidator : public QValidator {
 public:
  PictureValidator(std::string picture, QObject* parent);
  // Invalid refuses the key; everything else the program judges when the
  // entry is left, as before.
  State validate(QString& input, int& pos) const override;

 private:
  std::string picture_;
};

// The validator an entry of this picture needs; nullptr for pictures that
// take any key.
QValidator* pictureValidator(const std::string& picture, QObject* parent);

}  // namespace ui
