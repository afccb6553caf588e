#include "core/save_transfer.h"

#include "core/program_state.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/record_image.h"

namespace {

// Only files written with the program's own password are Save files.
constexpr std::string_view kOwnerPassword = "Kelvorun73";

thread_local SaveVariableParts tlsParts;

bool tell(FrameworkMessage message, const SaveFileError& e) {
  ErrorState& state = ThreadErrorState();
  state.file = e.file;
  state.text = e.text;
  AppErrorReporter().show(message);
  return false;
}

// A record of another layout was written by a program that is not ours.
SaveFileError invalidRecord() {
  return SaveFileError{SaveFileError::Kind::Damaged, ResolveSaveFileName(),
                       errorCodeText(error_code::BadFileStructure), 0};
}

}  // namespace

SaveVariableParts& SaveParts() { return tlsParts; }

bool SaveOut::fail(FrameworkMessage message, SaveFileError e) {
  error_ = std::move(e);
  return failures_ == SaveFailures::Shown ? tell(message, error_) : false;
}

bool SaveIn::fail(FrameworkMessage message, SaveFileError e) {
  error_ = std::move(e);
  return failures_ == SaveFailures::Shown ? tell(message, error_) : false;
}

bool SaveOut::create() {
  writer_.emplace(SaveFileWriter::create(ResolveSaveFileName(), kOwnerPassword));
  return writer_->ok() || fail(FrameworkMessage::OpenFailed, writer_->error());
}

bool SaveOut::add() {
  if (!writer_) return false;
  SaveRecordData data;
  auto image = packRecord(SaveTable, &Save().rec);
  if (!image) return fail(FrameworkMessage::AddFailed, invalidRecord());
  data.fixed = std::move(*image);
  for (size_t i = 0; i < SaveVariableLayout.size(); ++i) {
    const VariablePartDesc& part = SaveVariableLayout[i];
    const std::string& value = tlsParts.*part.member;
    data.parts[i] = part.maxLength > 0 ? std::string(utf8Left(value, size_t(part.maxLength)))
                                       : value;
  }
  return writer_->write(data) || fail(FrameworkMessage::AddFailed, writer_->error());
}

bool SaveOut::commit() {
  if (!writer_) return false;
  return writer_->commit() || fail(FrameworkMessage::PutFailed, writer_->error());
}

bool SaveIn::open() {
  bad_ = false;
  reader_.emplace(SaveFileReader::open(ResolveSaveFileName(), kOwnerPassword));
  return reader_->ok() || fail(FrameworkMessage::OpenFailed, reader_->error());
}

bool SaveIn::next() {
  if (!reader_ || bad_) return false;
  SaveRecordData data;
  if (!reader_->next(data)) {
    if (!reader_->ok()) fail(FrameworkMessage::OpenFailed, reader_->error());
    return false;
  }
  SaveRecord rec;
  if (!unpackRecord(SaveTable, data.fixed, &rec)) {
    bad_ = true;
    return fail(FrameworkMessage::OpenFailed, invalidRecord());
  }
  Save().rec = rec;
  for (size_t i = 0; i < SaveVariableLayout.size(); ++i)
    tlsParts.*SaveVariableLayout[i].member = std::move(data.parts[i]);
  return true;
}
