#pragma once
// The pocket calculator's arithmetic: its display, memory and pending
// operation, driven by the numbers of its buttons.
//
// Sums, differences, products, quotients and percentages are exact decimals;
// square roots, logarithms and powers go through binary floating point and
// are rounded to ten decimals. A result the display cannot take (a root of a
// negative number, a logarithm of one not above zero, a division by zero, an
// overflow) leaves the display as it was.

#include <string>

#include "platform/runtime/decimal.h"

class CalculatorModel {
 public:
  enum Button {
    Digit0 = 1,  // 1 … 10 are the digits 0 … 9
    Point = 11,
    Clear,
    Pi,
    Sign,
    Square,
    Root,
    Reciprocal,
    Times10,
    Percent,
    Lg,
    Ln,
    MemoryRecall,
    MemoryStore,
    MemoryAdd,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Equals,
    Take,
    Copy,
    Backspace,  // the keyboard's: takes the last character of the entry back
  };
  static constexpr int kDisplayChars = 16;

  explicit CalculatorModel(const Decimal& start = Decimal());

  void press(int button);

  const std::string& display() const { return display_; }
  std::string memory() const;
  Decimal value() const;  // the display as a number

  // How the calculator writes a number: no trailing zeros, at most
  // kDisplayChars characters (decimals rounded away to fit).
  static std::string format(const Decimal& v);

 private:
  void setValue(const Decimal& v) { display_ = format(v); }
  void applyPending();
  void function(int button);

  std::string display_;
  Decimal first_, stored_;
  int pending_ = Equals;  // none
  bool newEntry_ = true, pointPressed_ = false, pointPending_ = true;
};
