#include "shell/column_layout_file.h"

#include <memory>

#include "core/program_state.h"

namespace {

constexpr const char* kApplication = "work";
constexpr int kUser = 0;

}  // namespace

ColumnLayoutFile::ColumnLayoutFile() : access_(CFGTable, &rec_) {}

ColumnLayoutFile::~ColumnLayoutFile() { access_.kill(); }

// Opened on first use, under the name the frame gave; until the frame has
// named it there is no file and nothing is kept.
bool ColumnLayoutFile::ready() {
  if (access_.isOpen()) return true;
  std::string name = FormatsFileName();
  if (name.empty()) return false;
  access_.setFileName(name);
  return access_.open() == Status::Ok;
}

void ColumnLayoutFile::key(const std::string& procedure, int list, int number) {
  access_.clear();
  rec_.APPNAME = kApplication;
  rec_.PROCID = procedure;
  rec_.USERID = Short(kUser);
  rec_.CTRLID = Short(list);
  rec_.FORMATID = Short(number);
}

std::vector<ui::ColumnLayoutRecord> ColumnLayoutFile::read(const std::string& procedure, int list) {
  std::vector<ui::ColumnLayoutRecord> out;
  if (!ready()) return out;
  key(procedure, list, 0);
  TableFile& f = access_.file();
  f.setOrder(CFG::KEY_MAIN);
  f.setRange(4);  // this list's layouts, in number order
  while (f.next() == Status::Ok)
    out.push_back({.number = rec_.FORMATID,
                   .name = rec_.FORMATNAME.str(),
                   .chosen = rec_.FLAG != 0,
                   .format = rec_.FORMAT.str(),
                   .columns = rec_.VARLINE.str()});
  f.clearRange();
  return out;
}

bool ColumnLayoutFile::write(const std::string& procedure, int list, const ui::ColumnLayoutRecord& r) {
  if (!ready()) return false;
  key(procedure, list, r.number);
  bool present = access_.tryFetch(CFG::KEY_MAIN) == Status::Ok;
  rec_.FORMATNAME = r.name;
  rec_.FLAG = r.chosen ? 1 : 0;
  rec_.FORMAT = r.format;
  rec_.VARLINE = r.columns;
  return (present ? access_.tryUpdate() : access_.tryInsert()) == Status::Ok;
}

bool ColumnLayoutFile::remove(const std::string& procedure, int list, int number) {
  if (!ready()) return false;
  key(procedure, list, number);
  if (access_.tryFetch(CFG::KEY_MAIN) != Status::Ok) return false;
  return access_.file().erase() == Status::Ok;
}

void InstallColumnLayoutFile() {
  ui::setColumnLayoutStores([] { return std::make_unique<ColumnLayoutFile>(); });
}
