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
  writer_.emplace(SaveFileWriter::create(ResolveSaveFileName(), kOwnerPassword, format_));
  return writer_->ok() || fail(FrameworkMessage::OpenFailed, writer_->error());
}

bool SaveOut::add() {
  if (!writer_) return false;
  if (!packRecord(SaveTable, &Save().rec, data_.fixed)) return fail(FrameworkMessage::AddFailed, invalidRecord());
  for (size_t i = 0; i < SaveVariableLayout.size(); ++i) {
    const VariablePartDesc& part = SaveVariableLayout[i];
    const std::string& value = tlsParts.*part.member;
    if (part.maxLength > 0) data_.parts[i].assign(utf8Left(value, size_t(part.maxLength)));
    else data_.parts[i].assign(value);
  }
  return writer_->write(data_) || fail(FrameworkMessage::AddFailed, writer_->error());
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
  if (!reader_->next(data_)) {
    if (!reader_->ok()) fail(FrameworkMessage::OpenFailed, reader_->error());
    return false;
  }
  // Unpacked in place: an image that is not a Save record leaves it as it was.
  if (!unpackRecord(SaveTable, data_.fixed, &Save().rec)) {
    bad_ = true;
    return fail(FrameworkMessage::OpenFailed, invalidRecord());
  }
  for (size_t i = 0; i < SaveVariableLayout.size(); ++i)
    (tlsParts.*SaveVariableLayout[i].member).assign(data_.parts[i]);
  return true;
}
