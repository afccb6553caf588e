#pragma once
// ANY and QUEUE: the caller's values as the library's methods take them.
//
// An ANY holds nothing, a whole number, a real number or a text (UTF-8) and
// converts between them as the runtime's ordinary assignment does: a text
// that reads wholly as a number is numeric, a number becomes its shortest
// text. A QUEUE is a list of records, each a row of ANY fields in the
// record's declaration order (dates as day numbers, times as the runtime's
// time values).
//
// Both live in this header alone, so the library exports nothing for them.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class ANY {
 public:
  enum class Kind { Empty, Integer, Real, Text };

  ANY() = default;
  ANY(int v) : v_(int64_t(v)) {}
  ANY(long v) : v_(int64_t(v)) {}
  ANY(long long v) : v_(int64_t(v)) {}
  ANY(unsigned v) : v_(int64_t(v)) {}
  ANY(double v) : v_(v) {}
  ANY(const char* s) : v_(std::string(s)) {}
  ANY(std::string s) : v_(std::move(s)) {}
  ANY(std::string_view s) : v_(std::string(s)) {}

  Kind kind() const { return Kind(v_.index()); }
  bool empty() const { return v_.index() == 0; }
  void clear() { v_ = std::monostate{}; }

  // The runtime's numeric test: a number, or a text that reads wholly as a
  // decimal number (blanks around, an optional sign, digits with an optional
  // point; at least one digit).
  bool isNumeric() const {
    if (v_.index() == 1 || v_.index() == 2) return true;
    if (v_.index() == 3) return parse(std::get<3>(v_)).first;
    return false;
  }

  double toReal() const {
    switch (v_.index()) {
      case 1: return double(std::get<1>(v_));
      case 2: return std::get<2>(v_);
      case 3: return parse(std::get<3>(v_)).second;
      default: return 0;
    }
  }
  // Truncated towards zero; out of range saturates.
  int64_t toInteger() const {
    if (v_.index() == 1) return std::get<1>(v_);
    double d = toReal();
    if (!(d == d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return int64_t(std::trunc(d));
  }
  std::string toText() const {
    switch (v_.index()) {
      case 1: return std::to_string(std::get<1>(v_));
      case 2: {
        double d = std::get<2>(v_);
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
      }
      case 3: return std::get<3>(v_);
      default: return {};
    }
  }

  bool operator==(const ANY&) const = default;

  // Reads `text` as the numeric test does: {numeric, value}.
  static std::pair<bool, double> parse(std::string_view text) {
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string_view::npos) return {false, 0};
    std::string_view t = text.substr(b, e - b + 1);
    size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') negative = t[i++] == '-';
    size_t digits = 0;
    bool point = false;
    for (size_t k = i; k < t.size(); ++k) {
      if (t[k] >= '0' && t[k] <= '9') ++digits;
      else if (t[k] == '.' && !point) point = true;
      else return {false, 0};
    }
    if (digits == 0) return {false, 0};
    std::string_view body = t.substr(i);
    std::string s(body.front() == '.' ? "0" : "");
    s += body;
    if (s.back() == '.') s.pop_back();
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return {true, negative ? -v : v};
  }

 private:
  std::variant<std::monostate, int64_t, double, std::string> v_;
};

class QUEUE {
 public:
  using Record = std::vector<ANY>;

  void add(Record r) { records_.push_back(std::move(r)); }
  size_t records() const { return records_.size(); }
  const Record& record(size_t i) const { return records_.at(i); }
  void clear() { records_.clear(); }
  bool empty() const { return records_.empty(); }

 private:
  std::vector<Record> records_;
};
