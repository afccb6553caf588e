// Run when the program is built: makes an empty database of every table of
// the dictionary with its keys, as the program's own store makes it at a
// first start, and writes it as a C++ source that carries the file packed
// into the program (core/new_file_image.h).
//
//   work_make_new_file_image <scratch folder> <source to write>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/dict/dictionary.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "platform/store/table_sql.h"

namespace {

namespace fs = std::filesystem;

// A stretch of zeros at least this long ends a run: shorter ones cost less
// kept than a run's offset and size.
constexpr size_t kZerosBetweenRuns = 16;

struct Run {
  size_t offset, size;
};

std::vector<Run> runsOf(const std::string& bytes) {
  std::vector<Run> runs;
  size_t at = 0;
  while (at < bytes.size()) {
    while (at < bytes.size() && bytes[at] == 0) ++at;
    if (at == bytes.size()) break;
    size_t end = at, zeros = 0;
    for (size_t i = at; i < bytes.size() && zeros < kZerosBetweenRuns; ++i) {
      zeros = bytes[i] == 0 ? zeros + 1 : 0;
      if (bytes[i] != 0) end = i + 1;
    }
    runs.push_back({at, end - at});
    at = end;
  }
  return runs;
}

std::string source(const std::string& bytes, const std::vector<std::string>& tables) {
  std::ostringstream out;
  out << "// Made by work_make_new_file_image when the program was built.\n"
         "#include \"core/new_file_image.h\"\n\nnamespace {\n\n"
         "const FileImage::Run kRuns[] = {";
  std::vector<Run> runs = runsOf(bytes);
  for (size_t i = 0; i < runs.size(); ++i)
    out << (i % 8 ? " " : "\n    ") << "{" << runs[i].offset << ", " << runs[i].size << "},";
  out << "\n};\n\nconst unsigned char kData[] = {";
  size_t n = 0;
  for (const Run& r : runs)
    for (size_t i = r.offset; i < r.offset + r.size; ++i, ++n)
      out << (n % 24 ? "" : "\n    ") << unsigned(static_cast<unsigned char>(bytes[i])) << ",";
  out << "\n};\n\nconst char* const kTables[] = {";
  for (const std::string& t : tables) out << "\n    \"" << t << "\",";
  out << "\n};\n\n}  // namespace\n\n"
         "const FileImage& NewFileImage() {\n"
         "  static const FileImage image{"
      << bytes.size()
      << "u, kRuns, kData, kTables};\n"
         "  return image;\n}\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <scratch folder> <source to write>\n", argv[0]);
    return 2;
  }
  fs::path scratch = fs::absolute(argv[1]), target = fs::absolute(argv[2]);
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  fs::current_path(scratch);

  // Every table kept in the data file, opened once: opening creates it with
  // its keys. A table whose file two views share is one table.
  std::vector<std::string> tables;
  {
    std::vector<std::unique_ptr<char[]>> records;
    std::vector<std::unique_ptr<TableFile>> files;
    std::set<std::string> seen;
    for (const TableDesc* t : AllTables()) {
      if (t->file.empty()) continue;
      records.push_back(std::make_unique<char[]>(t->structSize));
      files.push_back(std::make_unique<TableFile>(*t, records.back().get()));
      if (files.back()->open() != Status::Ok) {
        std::fprintf(stderr, "%s: table %.*s could not be created\n", argv[0], int(t->label.size()),
                     t->label.data());
        return 1;
      }
      const std::string& label = tableSql(*t)->label;
      if (seen.insert(label).second) tables.push_back(label);
    }
  }
  // The last connection folds its log into the file: the file alone is the
  // whole database.
  closeThreadDatabases();
  if (fs::exists(kDatabaseFileName + std::string("-wal"))) {
    std::fprintf(stderr, "%s: the new file's log was left beside it\n", argv[0]);
    return 1;
  }
  std::ifstream in(kDatabaseFileName, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.empty()) return 1;

  std::string text = source(bytes, tables);
  // Written only when it changed, so that the program is not rebuilt for nothing.
  std::ifstream old(target, std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(old), {}) != text) {
    fs::path temp = target.string() + ".tmp";
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, target);
  }
  fs::current_path(scratch.parent_path());
  fs::remove_all(scratch);
  return 0;
}
