#include "platform/runtime/ini_file.h"

#include <fstream>
#include <sstream>

#include "platform/runtime/codepage.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view unquoted(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

bool sameName(std::string_view a, std::string_view b) { return upperRu(a) == upperRu(b); }

}  // namespace

bool IniFile::load(const std::filesystem::path& file) {
  sections_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return false;
  parse(bytes.str());
  return true;
}

void IniFile::parse(std::string_view bytes) {
  sections_.clear();
  std::string text = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? std::string(bytes.substr(3)) : fromCp1251(bytes);
  // Lines before the first section belong to none and are never found; a
  // section repeated later is kept but never found either.
  Section* current = nullptr;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      std::string name(trimmed(line.substr(1, close == std::string_view::npos ? close : close - 1)));
      sections_.push_back({std::move(name), {}});
      current = &sections_.back();
      continue;
    }
    if (!current) continue;
    size_t eq = line.find('=');
    std::string key(trimmed(line.substr(0, eq)));
    std::string value =
        eq == std::string_view::npos ? std::string() : std::string(unquoted(trimmed(line.substr(eq + 1))));
    bool seen = false;
    for (const Entry& e : current->entries)
      if (sameName(e.key, key)) seen = true;
    if (!seen) current->entries.push_back({std::move(key), std::move(value)});
  }
}

const IniFile::Entry* IniFile::find(std::string_view section, std::string_view key) const {
  std::string_view s = trimmed(section), k = trimmed(key);
  for (const Section& sec : sections_) {
    if (!sameName(sec.name, s)) continue;
    for (const Entry& e : sec.entries)
      if (sameName(e.key, k)) return &e;
    return nullptr;
  }
  return nullptr;
}

bool IniFile::has(std::string_view section, std::string_view key) const {
  return find(section, key) != nullptr;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Entry* e = find(section, key);
  return e ? e->value : std::string(fallback);
}

long long IniFile::number(std::string_view section, std::string_view key, long long fallback) const {
  const Entry* e = find(section, key);
  if (!e) return fallback;
  std::string_view v = e->value;
  bool negative = false;
  size_t i = 0;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    if (n > (9223372036854775807LL - 9) / 10) break;  // no wrap on absurd lengths
    n = n * 10 + (v[i] - '0');
  }
  return negative ? -n : n;
}
