#pragma once
// The runtime's expression evaluation, as the price formulas use it: a
// formula over a few bound names is parsed once and then evaluated for
// many sets of values, in exact decimal arithmetic.
//
//   static const std::string_view kNames[] = {"P", "N"};
//   formula::Formula f = formula::Formula::parse("Round(P + N, 0.01)", kNames);
//   formula::Result r = f.evaluate(std::array<Decimal, 2>{price, markup});
//   if (!r.ok()) … r.error …   // a short Russian text for the user
//
// The language: decimal numbers ("12", "1.2", ".5"), the bound names,
// parentheses, + - * / % (remainder) with * / % before + -, unary minus,
// the comparisons = <> < > <= >= giving 1 or 0, "and" and "Or" over truth
// values (anything but 0 is true), and the functions Int(x) (the whole part,
// towards zero), Round(x, unit) (to a multiple of the unit, halves away from
// zero), Choose(n, v1, …, vN) (the n-th value; an n outside 1…N gives the
// last one, so that Choose(condition, if true, if false) works as well),
// InRange(x, low, high) and ToDay() (today's date as a day number). Names,
// keywords and functions are matched without regard to case; blanks around
// the expression and between its parts are ignored.
//
// Only the value that Choose picks is evaluated, and "and" and "Or" stop as
// soon as their value is known, so a formula may guard a division:
// "Choose(P = 0, 0, 100 / P)".
//
// Arithmetic is Decimal: sums are exact, products exact up to kScale
// decimals and rounded (halves away from zero) beyond, quotients taken at
// kScale decimals. A division or remainder by zero and a value too large to
// hold are errors of the evaluation, never a crash and never a wrong number.
//
// A Formula is immutable once parsed: one parsed formula may be evaluated
// on several threads at once, each evaluation with its own values.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"

namespace formula {

// Decimals of a quotient, and the most a product keeps.
constexpr int kScale = 12;
// Nesting of parentheses, function calls, unary minus and chained
// operators that a formula may reach.
constexpr int kMaxDepth = 64;
// Digits of one number, whole part and decimals together.
constexpr int kMaxDigits = 18;

// A value, or why there is none: a short Russian text for the user
// (" Деление на ноль !").
struct Result {
  Decimal value;
  std::string error;
  bool ok() const { return error.empty(); }
};

class Formula {
 public:
  // An empty formula: every evaluation fails as for a blank text.
  Formula();

  // Parses `text` over `names` (Latin letters; the values of an evaluation
  // come in the same order). A text that does not parse gives a formula
  // that is not valid(), whose evaluations fail with the parse error.
  static Formula parse(std::string_view text, std::span<const std::string_view> names);

  bool valid() const;
  // Why the text did not parse; empty when it did.
  const std::string& error() const;
  const std::string& text() const;

  // The formula's value for `values` (one for each name given to parse).
  Result evaluate(std::span<const Decimal> values) const;

  struct Program;

 private:
  std::shared_ptr<const Program> program_;
};

// ToDay()'s date: the computer's, unless a test has set a clock of its own
// (nullptr goes back to the computer's).
void setClock(std::function<Date()> clock);
Date today();

}  // namespace formula
