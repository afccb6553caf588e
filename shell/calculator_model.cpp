#include "shell/calculator_model.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kDoublePlaces = 10;
constexpr int kDivisionPlaces = 14;  // a quotient fills the display

// A floating-point result as a decimal; nothing when it is not a number the
// display can take.
std::optional<Decimal> fromReal(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e17) return std::nullopt;
  return Decimal::fromDouble(v, kDoublePlaces);
}

}  // namespace

CalculatorModel::CalculatorModel(const Decimal& start) {
  if (!start.isZero()) display_ = format(start);
}

std::string CalculatorModel::format(const Decimal& v) {
  Decimal d = v;
  std::string s;
  for (int scale = v.scale(); scale >= 0; --scale) {
    d = v.rounded(scale).withScale(scale);
    s = d.toString();
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    if (int(s.size()) <= kDisplayChars) break;
  }
  return s;
}

Decimal CalculatorModel::value() const {
  auto v = Decimal::parse(display_.empty() ? std::string_view("0") : std::string_view(display_));
  return v ? *v : Decimal();
}

std::string CalculatorModel::memory() const { return format(stored_); }

void CalculatorModel::press(int button) {
  if (button >= Digit0 && button <= Digit0 + 9) {
    char digit = char('0' + button - Digit0);
    if (newEntry_) {
      display_ = std::string(1, digit);
      newEntry_ = pointPressed_ = false;
      return;
    }
    if (int(display_.size()) >= kDisplayChars) return;  // the display is full
    if (!pointPressed_) {
      if (display_ == "0") display_.clear();
      else if (display_ == "-0") display_ = "-";
      display_ += digit;
    } else if (pointPending_) {
      display_ += '.';
      display_ += digit;
      pointPending_ = false;
    } else {
      display_ += digit;
    }
    return;
  }
  switch (button) {
    case Backspace:
      // Only a number being typed loses its last character; a result stays.
      if (newEntry_) return;
      if (pointPressed_ && pointPending_) {
        pointPressed_ = false;  // the point typed last and not shown yet
        return;
      }
      if (!display_.empty()) display_.pop_back();
      if (!display_.empty() && display_.back() == '.') {
        display_.pop_back();  // the point stays typed, shown again with the next digit
        pointPending_ = true;
      }
      if (display_.empty() || display_ == "-") display_ = "0";
      return;
    case Point:
      // A second point in one number would make it unreadable: ignored.
      if (pointPressed_ && !newEntry_) return;
      pointPressed_ = pointPending_ = true;
      if (newEntry_) {
        display_ = "0";
        newEntry_ = false;
      }
      return;
    case Pi:
      display_ = "3.141592654";
      newEntry_ = true;
      return;
    case MemoryRecall: display_ = format(stored_); return;
    case Take: return;  // the window takes value() and closes
    default: break;
  }
  if (button == Clear) {
    if (newEntry_) pending_ = Equals;
    display_ = "0";
  }
  if (pending_ != Equals) {
    if (button == Percent) {
      try {
        setValue(Decimal::divide(value() * first_, Decimal(100), kDivisionPlaces));
      } catch (const std::overflow_error&) {
      }
      if (pending_ < Add || pending_ > Divide) pending_ = Equals;
    }
    applyPending();
  }
  function(button);
  newEntry_ = true;
  pointPending_ = true;
}

void CalculatorModel::applyPending() {
  Decimal x = value();
  try {
    switch (pending_) {
      case Add: setValue(x + first_); break;
      case Subtract: setValue(first_ - x); break;
      case Multiply: setValue(x * first_); break;
      case Divide:
        if (!x.isZero()) setValue(Decimal::divide(first_, x, kDivisionPlaces));
        break;
      case Power:
        // The shown number is the base, the first operand the exponent.
        if (auto r = fromReal(std::pow(x.toDouble(), first_.toDouble()))) setValue(*r);
        break;
      default: break;
    }
  } catch (const std::overflow_error&) {
  }
  pending_ = Equals;
}

void CalculatorModel::function(int button) {
  Decimal x = value();
  try {
    switch (button) {
      case Sign: setValue(-x); break;
      case Square: setValue(x * x); break;
      case Root:
        if (x.sign() >= 0)
          if (auto r = fromReal(std::sqrt(x.toDouble()))) setValue(*r);
        break;
      case Reciprocal:
        if (!x.isZero()) setValue(Decimal::divide(Decimal(1), x, kDivisionPlaces));
        break;
      case Times10: setValue(x * Decimal(10)); break;
      case Lg:
        if (x.sign() > 0)
          if (auto r = fromReal(std::log10(x.toDouble()))) setValue(*r);
        break;
      case Ln:
        if (x.sign() > 0)
          if (auto r = fromReal(std::log(x.toDouble()))) setValue(*r);
        break;
      case MemoryStore: stored_ = x; break;
      case MemoryAdd: stored_ = stored_ + x; break;
      case Add:
      case Subtract:
      case Multiply:
      case Divide:
      case Power:
        pending_ = button;
        first_ = x;
        break;
      default: break;
    }
  } catch (const std::overflow_error&) {
  }
}
