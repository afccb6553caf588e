/*
 * Turns the text of a formula into a tree of nodes once, then computes that tree with decimal
 * numbers for each set of values. Formula::parse runs the recursive-descent Parser, which resolves
 * names to their positions, so evaluate() needs its values in the same order as the names given to
 * parse(). The Evaluator then walks the tree down from the root. Errors in the text or in the
 * arithmetic travel as exceptions inside and reach the caller as message texts. The replaceable
 * clock behind ToDay is the only changeable state the formulas share, and a mutex guards it.
 */
#include "platform/formula/formula.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "platform/runtime/codepage.h"

namespace formula {

namespace {

// What a node computes. Brackets have no entry: the shape of the tree already holds the grouping.
enum class Op : uint8_t {
  Number,
  Name,
  Negate,
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  And,
  Or,
  Int,
  Round,
  Choose,
  InRange,
  ToDay,
};

// Nodes refer to each other by index into Program::nodes, because pointers would break when the
// vector grows. An operand is added before the node that uses it, so its index is the smaller one;
// -1 means no operand.
struct Node {
  Op op;
  int a = -1, b = -1, c = -1;  // operands
  int index = 0;               // Number: of the constant; Name: of the name; Choose: first argument
  int count = 0;               // Choose: values after the index
  // Levels from this node down to its deepest leaf, itself included. In 2+3*4 the numbers have 1,
  // the product 2 and the sum 3.
  int height = 1;
};

struct Function {
  std::string_view name;  // as the help spells it
  Op op;
  int least, most;  // arguments
};

// Choose needs an index and at least two values. ToDay takes no arguments but still needs its
// brackets, as word() refuses a function name without them.
constexpr Function kFunctions[] = {
    {"Int", Op::Int, 1, 1},         {"Round", Op::Round, 2, 2}, {"Choose", Op::Choose, 3, 1 << 20},
    {"InRange", Op::InRange, 3, 3}, {"ToDay", Op::ToDay, 0, 0},
};

// The casts matter: std::toupper is undefined for a negative char, which bytes beyond ASCII can
// be.
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string said(std::string text) { return " " + text + " !"; }

}  // namespace

// Either error is empty and root names a node, or error is set, the vectors are empty and root is
// -1. Readers must therefore check error before they touch the tree.
struct Formula::Program {
  std::string text;
  std::string error;
  std::vector<Node> nodes;
  std::vector<Decimal> numbers;
  std::vector<int> arguments;  // Choose's, each its node
  size_t names = 0;
  int root = -1;
};

namespace {

// Carries a finished message, already passed through said(); parse() stores it unchanged.
struct ParseError {
  std::string text;
};

// Function names, value names, "and" and "or" all arrive as Word; the grammar tells them apart by
// spelling, place and a following bracket.
enum class Token {
  End,
  Number,
  Word,
  Plus,
  Minus,
  Times,
  Slash,
  Percent,
  Open,
  Close,
  Comma,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual
};

class Parser {
 public:
  // text_ and the words cut from it are views into p.text, which must stay unchanged while the
  // parser runs.
  Parser(Formula::Program& p, std::span<const std::string_view> names)
      : p_(p), text_(p.text), names_(names) {}

  // Loads the first token and parses from the lowest precedence. Each grammar method expects
  // token_ to be the first token of its part and leaves it on the first one behind, so whatever
  // remains here belongs to no expression.
  void run() {
    next();
    if (token_ == Token::End) throw ParseError{said("Формула расчета не задана")};
    p_.root = orExpression();
    if (token_ == Token::Close)
      throw ParseError{said("Лишняя закрывающая скобка в позиции " + std::to_string(position()))};
    // "1,2": the decimal separator of the user's habit rather than the point.
    if (token_ == Token::Comma)
      throw ParseError{said("Лишняя запятая в позиции " + std::to_string(position()) +
                            " (дробная часть числа отделяется точкой)")};
    // In "1 2" the expression ends after the 1 and the leftover 2 is reported at position 3.
    if (token_ != Token::End) throw ParseError{said("Лишний текст в позиции " + std::to_string(position()))};
  }

 private:
  // ---- tokens ----

  // The 1-based character position of the current token, or of a byte.
  int position() const { return positionOf(start_); }
  int positionOf(size_t byte) const { return int(utf8Length(text_.substr(0, byte))) + 1; }

  void next() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    start_ = at_;
    word_ = {};
    // The end is not consumed, so further calls keep answering End.
    if (at_ >= text_.size()) {
      token_ = Token::End;
      return;
    }
    const char c = text_[at_];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    // A word starts with a letter; digits and underscores may only follow. "x_1" is one word,
    // while "2x" is the number 2 and then the word x, which run() refuses as leftover text.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      while (at_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
        ++at_;
      word_ = text_.substr(start_, at_ - start_);
      token_ = Token::Word;
      return;
    }
    // Steps past c first, so that followedBy() looks at the character after it and consumes that
    // one only on a match.
    ++at_;
    auto followedBy = [&](char d) {
      if (at_ < text_.size() && text_[at_] == d) {
        ++at_;
        return true;
      }
      return false;
    };
    switch (c) {
      case '+': token_ = Token::Plus; return;
      case '-': token_ = Token::Minus; return;
      case '*': token_ = Token::Times; return;
      case '/': token_ = Token::Slash; return;
      case '%': token_ = Token::Percent; return;
      case '(': token_ = Token::Open; return;
      case ')': token_ = Token::Close; return;
      case ',': token_ = Token::Comma; return;
      case '=': token_ = Token::Equal; return;
      // The two characters of an operator must touch: "< =" becomes Less and then Equal, and the
      // comparison fails for want of an operand.
      case '<':
        token_ = followedBy('>') ? Token::NotEqual : followedBy('=') ? Token::LessEqual : Token::Less;
        return;
      case '>': token_ = followedBy('=') ? Token::GreaterEqual : Token::Greater; return;
      default: break;
    }
    // The whole character, however many bytes it takes.
    std::string_view rest = text_.substr(start_);
    std::string shown(utf8Left(rest, 1));
    throw ParseError{said("Недопустимый символ «" + shown + "» в позиции " + std::to_string(position()))};
  }

  // Reads digits with at most one point, which may also stand first or last. A sign is not part of
  // the number; unary() handles the minus.
  void number() {
    int digits = 0;
    bool point = false;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ++digits;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
      ++at_;
    }
    if (digits == 0)
      throw ParseError{said("Недопустимый символ «.» в позиции " + std::to_string(position()))};
    // A second point is reported at its own place: in "1.2.3" that is position 4, not the start of
    // the number.
    if (at_ < text_.size() && text_[at_] == '.')
      throw ParseError{said("Недопустимый символ «.» в позиции " + std::to_string(positionOf(at_)))};
    if (digits > kMaxDigits)
      throw ParseError{said("Слишком длинное число в позиции " + std::to_string(position()))};
    // The result is used unchecked. The tests above let through only digits with at most one
    // point, with at least one digit and no more than kMaxDigits.
    number_ = *Decimal::parse(text_.substr(start_, at_ - start_));
    token_ = Token::Number;
  }

  // ---- nodes ----

  int add(Node n) {
    // Choose's values are not among a, b and c, so word() presets the height for them and this
    // loop can only raise it.
    for (int child : {n.a, n.b, n.c})
      if (child >= 0) n.height = std::max(n.height, p_.nodes[size_t(child)].height + 1);
    // Limits the tree, since Evaluator::value() recurses once per level. A long 1+1+1+... is built
    // in a loop without deepening the parser, yet each plus adds a level on the left, so only this
    // test stops it.
    if (n.height > kMaxDepth) tooDeep();
    p_.nodes.push_back(n);
    return int(p_.nodes.size()) - 1;
  }

  [[noreturn]] void tooDeep() {
    throw ParseError{said("Слишком сложная формула: вложенность больше " + std::to_string(kMaxDepth))};
  }

  // Limits the parser's own recursion, which add() cannot do: a run of opening brackets recurses
  // before any node exists. It must be held for as long as the nested part is being parsed.
  struct Deeper {
    explicit Deeper(Parser& p) : p_(p) {
      // When this throws, the destructor does not run and depth_ stays raised; that does no harm,
      // as the whole parse is given up.
      if (++p_.depth_ > kMaxDepth) p_.tooDeep();
    }
    ~Deeper() { --p_.depth_; }
    Parser& p_;
  };

  // Tells an unfinished formula from a wrong token: "2+" has simply ended, while "2+*3" names
  // position 3.
  [[noreturn]] void expectedOperand() {
    if (token_ == Token::End) throw ParseError{said("Формула не закончена")};
    throw ParseError{said("Ожидается число, имя или скобка в позиции " + std::to_string(position()))};
  }

  void expectClose() {
    if (token_ == Token::Close) return next();
    if (token_ == Token::End) throw ParseError{said("Не хватает закрывающей скобки")};
    throw ParseError{said("Ожидается закрывающая скобка в позиции " + std::to_string(position()))};
  }

  // ---- grammar, lowest precedence first ----

  int orExpression() {
    int left = andExpression();
    while (token_ == Token::Word && sameWord(word_, "or")) {
      next();
      left = add({.op = Op::Or, .a = left, .b = andExpression()});
    }
    return left;
  }

  // Binds tighter than "or", so a or b and c means a or (b and c).
  int andExpression() {
    int left = comparison();
    while (token_ == Token::Word && sameWord(word_, "and")) {
      next();
      left = add({.op = Op::And, .a = left, .b = comparison()});
    }
    return left;
  }

  // Comparisons chain from left to right on their truth values: 3>2>1 first gives 1, and 1>1 then
  // gives 0.
  int comparison() {
    int left = sum();
    for (;;) {
      Op op;
      switch (token_) {
        case Token::Equal: op = Op::Equal; break;
        case Token::NotEqual: op = Op::NotEqual; break;
        case Token::Less: op = Op::Less; break;
        case Token::Greater: op = Op::Greater; break;
        case Token::LessEqual: op = Op::LessEqual; break;
        case Token::GreaterEqual: op = Op::GreaterEqual; break;
        default: return left;
      }
      next();
      left = add({.op = op, .a = left, .b = sum()});
    }
  }

  // The loop makes the operators group from the left: 10-4-3 is (10-4)-3 = 3. Recursion on the
  // right side would give 9.
  int sum() {
    int left = product();
    while (token_ == Token::Plus || token_ == Token::Minus) {
      Op op = token_ == Token::Plus ? Op::Add : Op::Subtract;
      next();
      left = add({.op = op, .a = left, .b = product()});
    }
    return left;
  }

  // The three operators share one level and also group from the left: 7*2%4 is 14%4 = 2.
  int product() {
    int left = unary();
    while (token_ == Token::Times || token_ == Token::Slash || token_ == Token::Percent) {
      Op op = token_ == Token::Times ? Op::Multiply : token_ == Token::Slash ? Op::Divide : Op::Remainder;
      next();
      left = add({.op = op, .a = left, .b = unary()});
    }
    return left;
  }

  // Calls itself, so "2*-3" and "--3" are accepted, and Deeper bounds a long run of minus signs.
  // There is no unary plus; primary() refuses it.
  int unary() {
    if (token_ != Token::Minus) return primary();
    Deeper deeper(*this);
    next();
    return add({.op = Op::Negate, .a = unary()});
  }

  int primary() {
    switch (token_) {
      case Token::Number: {
        // Stored before next(), which overwrites number_ if another number follows.
        p_.numbers.push_back(number_);
        next();
        return add({.op = Op::Number, .index = int(p_.numbers.size()) - 1});
      }
      case Token::Open: {
        Deeper deeper(*this);
        next();
        int inside = orExpression();
        expectClose();
        // Returns the inner node itself; the brackets add nothing to the tree's height.
        return inside;
      }
      case Token::Word: return word();
      default: expectedOperand();
    }
  }

  int word() {
    // Name and position are kept because next() replaces both word_ and start_, and the messages
    // below still need them.
    const std::string_view name = word_;
    const int at = position();
    if (sameWord(name, "and") || sameWord(name, "or")) expectedOperand();
    next();
    const Function* f = nullptr;
    for (const Function& candidate : kFunctions)
      if (sameWord(name, candidate.name)) f = &candidate;
    // Without a bracket the word must be one of the caller's names. Function names are tested
    // first, so a value called like a function cannot be reached.
    if (token_ != Token::Open) {
      if (f)
        throw ParseError{said("После имени функции " + std::string(f->name) + " нужна открывающая скобка")};
      // The first match wins if two names differ only in case. The index stored is the place
      // evaluate() later reads in its values.
      for (size_t i = 0; i < names_.size(); ++i)
        if (sameWord(name, names_[i])) return add({.op = Op::Name, .index = int(i)});
      throw ParseError{said("Неизвестное имя «" + std::string(name) + "» в позиции " + std::to_string(at))};
    }
    if (!f)
      throw ParseError{
          said("Неизвестная функция «" + std::string(name) + "» в позиции " + std::to_string(at))};
    Deeper deeper(*this);
    next();
    std::vector<int> arguments;
    // Empty brackets give no arguments, as ToDay() needs. After a comma an argument must follow,
    // so "Round(1,)" fails in primary().
    if (token_ != Token::Close) {
      for (;;) {
        arguments.push_back(orExpression());
        if (token_ != Token::Comma) break;
        next();
      }
    }
    if (token_ != Token::Close) {
      if (token_ == Token::End) throw ParseError{said("Не хватает закрывающей скобки")};
      throw ParseError{
          said("Ожидается запятая или закрывающая скобка в позиции " + std::to_string(position()))};
    }
    next();
    if (int(arguments.size()) < f->least || int(arguments.size()) > f->most)
      throw ParseError{said("Неверное число аргументов у функции " + std::string(f->name))};
    Node n{.op = f->op};
    // The values are appended only now, with every argument parsed, because a nested Choose
    // appends its own meanwhile and each group must stay unbroken. In Choose(1, Choose(2,5,6), 7)
    // the inner values take places 0 and 1, the outer ones 2 and 3.
    if (f->op == Op::Choose) {
      n.a = arguments[0];
      n.index = int(p_.arguments.size());
      n.count = int(arguments.size()) - 1;
      int height = 1;
      for (size_t i = 1; i < arguments.size(); ++i) {
        p_.arguments.push_back(arguments[i]);
        height = std::max(height, p_.nodes[size_t(arguments[i])].height + 1);
      }
      n.height = height;
    } else {
      if (arguments.size() > 0) n.a = arguments[0];
      if (arguments.size() > 1) n.b = arguments[1];
      if (arguments.size() > 2) n.c = arguments[2];
    }
    return add(n);
  }

  Formula::Program& p_;
  std::string_view text_;
  std::span<const std::string_view> names_;
  size_t at_ = 0, start_ = 0;
  Token token_ = Token::End;
  std::string_view word_;
  Decimal number_;
  int depth_ = 0;
};

// Holds the bare text, unlike ParseError; evaluate() passes it through said().
struct EvaluationError {
  const char* text;
};

const Decimal kOne = 1;
const Decimal kZero = 0;

Decimal truth(bool b) { return b ? kOne : kZero; }

// A product keeps at most kScale decimals.
Decimal multiply(const Decimal& a, const Decimal& b) {
  Decimal p = a * b;
  return p.scale() > kScale ? p.rounded(kScale) : p;
}

class Evaluator {
 public:
  Evaluator(const Formula::Program& p, std::span<const Decimal> values) : p_(p), values_(values) {}

  // Computes a node by computing its operands on demand, so a branch that is not needed can raise
  // no error. The recursion is no deeper than the height add() allowed.
  Decimal value(int index) const {
    const Node& n = p_.nodes[size_t(index)];
    switch (n.op) {
      case Op::Number: return p_.numbers[size_t(n.index)];
      // A value the caller did not supply counts as zero: with two names and one value, the second
      // name is 0.
      case Op::Name: return size_t(n.index) < values_.size() ? values_[size_t(n.index)] : kZero;
      case Op::Negate: return -value(n.a);
      case Op::Add: return value(n.a) + value(n.b);
      case Op::Subtract: return value(n.a) - value(n.b);
      case Op::Multiply: return multiply(value(n.a), value(n.b));
      case Op::Divide: {
        Decimal a = value(n.a), b = value(n.b);
        if (b.isZero()) throw EvaluationError{"Деление на ноль"};
        return Decimal::divide(a, b, kScale);
      }
      case Op::Remainder: {
        Decimal a = value(n.a), b = value(n.b);
        if (b.isZero()) throw EvaluationError{"Деление на ноль"};
        // Both sides are brought to the same number of decimals so that whole units can be
        // divided: 7.5 % 2 becomes 75 % 20 = 15 units, which is 1.5.
        int s = std::max(a.scale(), b.scale());
        return Decimal::fromUnits(a.withScale(s).units() % b.withScale(s).units(), s);
      }
      case Op::Equal: return truth(value(n.a) == value(n.b));
      case Op::NotEqual: return truth(value(n.a) != value(n.b));
      case Op::Less: return truth(value(n.a) < value(n.b));
      case Op::Greater: return truth(value(n.a) > value(n.b));
      case Op::LessEqual: return truth(value(n.a) <= value(n.b));
      case Op::GreaterEqual: return truth(value(n.a) >= value(n.b));
      // Any non-zero number is true, and the right side is computed only if the left leaves the
      // answer open: with x = 0, "x <> 0 and 10/x > 1" gives 0 instead of a division error.
      case Op::And: return truth(!value(n.a).isZero() && !value(n.b).isZero());
      case Op::Or: return truth(!value(n.a).isZero() || !value(n.b).isZero());
      case Op::Int: return value(n.a).truncated(0);
      case Op::Round: {
        // The second argument is the step to round to, not a number of decimals, and its sign is
        // ignored. Round(17, 5) divides to 3 whole steps and gives 15.
        Decimal x = value(n.a), unit = value(n.b).abs();
        if (unit.isZero()) throw EvaluationError{"Точность округления равна нулю"};
        return Decimal::divide(x, unit, 0) * unit;
      }
      case Op::Choose: {
        // The index counts from 1 and loses its decimals; one outside the range takes the last
        // value, so Choose(5, 10, 20, 30) gives 30. It is compared as a decimal first, and only an
        // index known to fit is converted to int.
        Decimal which = value(n.a).truncated(0);
        int last = n.count;
        int chosen = last;
        if (which >= kOne && which <= Decimal(last)) chosen = int(which.toInt());
        return value(p_.arguments[size_t(n.index + chosen - 1)]);
      }
      case Op::InRange: {
        // Both bounds belong to the range: InRange(5, 1, 5) is 1. Bounds given the wrong way round
        // match nothing.
        Decimal x = value(n.a);
        return truth(value(n.b) <= x && x <= value(n.c));
      }
      case Op::ToDay: return Decimal(today().number());
    }
    return kZero;
  }

 private:
  const Formula::Program& p_;
  std::span<const Decimal> values_;
};

std::mutex clockMutex;
// Created at first use, so setClock() also works during static initialization. Callers must hold
// clockMutex.
std::function<Date()>& clock() {
  static std::function<Date()> c;
  return c;
}

}  // namespace

// An unparsed formula carries the same error as an empty text, so program_ is never null and
// evaluate() stops before using root -1.
Formula::Formula() {
  auto p = std::make_shared<Program>();
  p->error = said("Формула расчета не задана");
  program_ = std::move(p);
}

// A faulty text still gives a Formula: it keeps the text for text() and the message for error().
// The names are looked at during this call only.
Formula Formula::parse(std::string_view text, std::span<const std::string_view> names) {
  auto p = std::make_shared<Program>();
  p->text = std::string(text);
  p->names = names.size();
  try {
    Parser(*p, names).run();
  } catch (const ParseError& e) {
    p->error = e.text;
    // Drops the half-built tree, so that a failed program holds no nodes.
    p->nodes.clear();
    p->numbers.clear();
    p->arguments.clear();
    p->root = -1;
  }
  Formula f;
  f.program_ = std::move(p);
  return f;
}

bool Formula::valid() const { return program_->error.empty(); }
const std::string& Formula::error() const { return program_->error; }
const std::string& Formula::text() const { return program_->text; }

// Changes nothing in the program, so one formula can be computed repeatedly with different values.
// On an error the number in the result is a default Decimal and the text says why.
Result Formula::evaluate(std::span<const Decimal> values) const {
  const Program& p = *program_;
  if (!p.error.empty()) return {Decimal(), p.error};
  try {
    return {Evaluator(p, values).value(p.root), {}};
  } catch (const EvaluationError& e) {
    return {Decimal(), said(e.text)};
  } catch (const std::overflow_error&) {
    // Raised by the decimal arithmetic, not by the Evaluator; the user sees one message for this
    // and for invalid_argument.
    return {Decimal(), said("Слишком большое число при вычислении")};
  } catch (const std::invalid_argument&) {
    return {Decimal(), said("Слишком большое число при вычислении")};
  }
}

// An empty function brings the real date back, as today() tests for it.
void setClock(std::function<Date()> c) {
  std::lock_guard lock(clockMutex);
  clock() = std::move(c);
}

Date today() {
  {
    std::lock_guard lock(clockMutex);
    // The installed clock runs with clockMutex held, so it must not call today() or setClock()
    // itself: the mutex is not recursive.
    if (clock()) return clock()();
  }
  return Date::today();
}

}  // namespace formula
