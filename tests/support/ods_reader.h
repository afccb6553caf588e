#pragma once
// Reads a stored spreadsheet back through tests/support/ods_reader.py on
// /usr/bin/python3, from the package's XML alone, so that a test checks
// what the office wrote without asking the office.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace ods {

// The lines a reader of tests/support (`script`) prints for `command` on
// `file`; empty when it fails.
inline std::vector<std::string> readWith(const std::string& script, const std::string& command,
                                         const std::string& file) {
  const std::string path = std::string(WORK_FIXTURES) + "/../support/" + script;
  std::string quoted = "'";
  for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::string line = "/usr/bin/python3 " + path + " " + command + " " + quoted + " 2>/dev/null";
  std::vector<std::string> lines;
  FILE* p = popen(line.c_str(), "r");
  if (!p) return lines;
  std::string current;
  for (int c; (c = std::fgetc(p)) != EOF;) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += char(c);
    }
  }
  if (!current.empty()) lines.push_back(current);
  pclose(p);
  return lines;
}

// The lines ods_reader.py prints for `command` on `file`; empty when it fails.
inline std::vector<std::string> read(const std::string& command, const std::string& file) {
  return readWith("ods_reader.py", command, file);
}

inline std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  while (true) {
    size_t bar = line.find('|', start);
    f.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return f;
}

// A stored length ("5cm", "1.9685in", "12mm", "14pt") in hundredths of a millimetre.
inline long hundredthsMm(const std::string& length) {
  double v = std::strtod(length.c_str(), nullptr);
  if (length.find("cm") != std::string::npos) return std::lround(v * 1000);
  if (length.find("mm") != std::string::npos) return std::lround(v * 100);
  if (length.find("in") != std::string::npos) return std::lround(v * 2540);
  if (length.find("pt") != std::string::npos) return std::lround(v * 2540 / 72);
  return std::lround(v);
}

struct Cell {
  std::string type, value, text, formula;
  bool operator==(const Cell&) const = default;
};

// The cells with content by "Sheet!A1".
inline std::map<std::string, Cell> cells(const std::string& file) {
  std::map<std::string, Cell> r;
  for (const std::string& l : read("cells", file)) {
    auto f = split(l);
    if (f.size() >= 5) r[f[0]] = {f[1], f[2], f[3], f[4]};
  }
  return r;
}

// The style properties of the cells that have one, by "Sheet!A1":
// {"weight": "bold", "span": "3x1", …}.
inline std::map<std::string, std::map<std::string, std::string>> styles(const std::string& file) {
  std::map<std::string, std::map<std::string, std::string>> r;
  for (const std::string& l : read("styles", file)) {
    auto f = split(l);
    for (size_t i = 1; i < f.size(); ++i) {
      auto eq = f[i].find('=');
      r[f[0]][f[i].substr(0, eq)] = eq == std::string::npos ? "" : f[i].substr(eq + 1);
    }
  }
  return r;
}

// Lines of `command` whose first field is `key`, as fields.
inline std::map<std::string, std::vector<std::string>> keyed(const std::string& command,
                                                             const std::string& file) {
  std::map<std::string, std::vector<std::string>> r;
  for (const std::string& l : read(command, file)) {
    auto f = split(l);
    r[f[0]] = f;
  }
  return r;
}

}  // namespace ods
