#include "reports/work_file_snapshot.h"

#include <cstring>
#include <vector>

#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/runtime/dev_log.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"

std::string SnapshotWorkFile() { return SnapshotWorkFile(WorkFileTable); }

std::string SnapshotWorkFile(const TableDesc& rows) {
  const std::string name = TempFolder() + UniqueName() + ".tmp";
  RemoveTempFile(name);
  ClaimTempFile(name);
  markThrowawayFile(name);
  // Records of any table: buffers aligned for their widest member.
  std::vector<uint64_t> from(rows.structSize / sizeof(uint64_t) + 1), to(from.size());
  clearFields(from.data(), rows);
  TableFile source(rows, from.data()), copy(rows, to.data());
  source.setNameHook([] { return WorkFileName; });
  copy.setNameHook([&name] { return name; });
  bool ok = source.open() == Status::Ok && copy.open() == Status::Ok && copy.stream() == Status::Ok;
  source.setOrder(-1);
  Status read = Status::Ok;
  while (ok && (read = source.next()) == Status::Ok) {
    std::memcpy(to.data(), from.data(), rows.structSize);
    ok = copy.queueAdd() == Status::Ok;
  }
  // A list read in part would be printed as the whole. The work file is the
  // window's own, unknown to the user by name: the notice below tells it.
  const bool readAll = read == Status::Ok || read == Status::EndOfFile;
  if (!readAll) qCWarning(logProgram, "SnapshotWorkFile: %s", source.errorText().c_str());
  ok = ok && readAll && copy.flushAdds() == Status::Ok;
  ok = copy.flush() == Status::Ok && ok;
  if (!ok && readAll) qCWarning(logProgram, "SnapshotWorkFile: %s", copy.errorText().c_str());
  source.close();
  copy.close();
  if (ok) return name;
  RemoveTempFile(name);
  ui::message(" Не удалось подготовить данные для отчета !", "Ошибка", ui::MessageIcon::Exclamation);
  return {};
}

TakenSnapshot::TakenSnapshot(const std::string& name) : name_(name) { WorkFileName = name; }

TakenSnapshot::~TakenSnapshot() {
  WorkFile().kill();
  RemoveTempFile(name_);
}
