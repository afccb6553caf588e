#pragma once
// A Windows INI file read the way Windows reads one (a downloaded descriptor,
// not the program's own settings, which live in the settings store).
//
//   [Section]
//   Key = value        ; not a comment: the value runs to the end of the line
//   ; a comment line
//
// Section and key names are found without regard to case; blanks around
// names and values are dropped, and a value's one pair of enclosing quotes
// ("…" or '…'); of a key repeated within its section the first counts, and
// of a section repeated in the file the first. Lines end in CR LF or LF. The
// text is code page 1251 (UTF-8 when it starts with a UTF-8 byte-order
// mark); values are handed out in UTF-8.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view bytes) { parse(bytes); }

  // False (and nothing read) when the file cannot be read.
  bool load(const std::filesystem::path& file);
  void parse(std::string_view bytes);

  bool has(std::string_view section, std::string_view key) const;
  // The key's value; `fallback` when the section or the key is missing.
  std::string value(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  // The key's value read as a whole decimal number: the leading sign and
  // digits of the value, 0 when it starts with none; `fallback` when missing.
  long long number(std::string_view section, std::string_view key, long long fallback = 0) const;

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Entry* find(std::string_view section, std::string_view key) const;

  std::vector<Section> sections_;
};
