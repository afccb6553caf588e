#pragma once
// Reads a stored OpenDocument file back through tests/support/odf_reader.py
// on /usr/bin/python3 (Debian's python3-odf), so that a test checks what
// the office wrote without asking the office.

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace odf {

// The lines odf_reader.py prints for `command` on `file`; empty when it fails.
inline std::vector<std::string> read(const std::string& command, const std::string& file) {
  std::string script = std::string(WORK_FIXTURES) + "/../support/odf_reader.py";
  std::string quoted = "'";
  for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::string line = "/usr/bin/python3 " + script + " " + command + " " + quoted + " 2>/dev/null";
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

// A stored length ("21.001cm", "8.5in", "210mm") in hundredths of a millimetre.
inline long hundredthsMm(const std::string& length) {
  double v = std::strtod(length.c_str(), nullptr);
  if (length.find("cm") != std::string::npos) return std::lround(v * 1000);
  if (length.find("mm") != std::string::npos) return std::lround(v * 100);
  if (length.find("in") != std::string::npos) return std::lround(v * 2540);
  if (length.find("pt") != std::string::npos) return std::lround(v * 2540 / 72);
  return std::lround(v);
}

struct Page {
  std::string name, orientation;
  long width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0;
};

// The master pages of a document with their page layouts.
inline std::vector<Page> pages(const std::string& file) {
  std::vector<Page> result;
  for (const std::string& l : read("pages", file)) {
    std::vector<std::string> f;
    size_t start = 0;
    while (true) {
      size_t bar = l.find('|', start);
      f.push_back(l.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    if (f.size() < 8) continue;
    result.push_back({f[0], f[3], hundredthsMm(f[1]), hundredthsMm(f[2]), hundredthsMm(f[4]),
                      hundredthsMm(f[5]), hundredthsMm(f[6]), hundredthsMm(f[7])});
  }
  return result;
}

}  // namespace odf
