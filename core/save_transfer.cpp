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

// No record of ours carries a blob; a file's blob is taken up to this.
constexpr uint64_t kBlobBytes = 64 * 1024;
// The most bytes a character of a long text takes in UTF-8.
constexpr uint64_t kUtf8CharBytes = 4;

// What a Save record holds: its fixed image, each long text its characters
// in UTF-8, a blob kBlobBytes. A file claiming more is damaged, found
// before anything is allocated for it.
const SaveLimits& saveLimits() {
  static const SaveLimits limits = [] {
    SaveLimits l;
    l.fixed = uint64_t(SaveTable.recordLength);
    for (size_t i = 0; i < SaveVariableLayout.size(); ++i) {
      const VariablePartDesc& part = SaveVariableLayout[i];
      l.parts[i] = part.maxLength > 0 ? uint64_t(part.maxLength) * kUtf8CharBytes : kBlobBytes;
    }
    return l;
  }();
  return limits;
}

SaveFileError damaged(const std::string& file) {
  return SaveFileError{SaveFileError::Kind::Damaged, file, errorCodeText(error_code::DataFileDamaged), 0};
}

bool tell(FrameworkMessage message, const SaveFileError& e) {
  ErrorState& state = ThreadErrorState();
  state.file = e.file;
  state.text = e.text;
  AppErrorReporter().show(message);
  return false;
}

// A record of another layout was written by a program that is not ours.
SaveFileError invalidRecord(const std::string& file) {
  return SaveFileError{SaveFileError::Kind::Damaged, file, errorCodeText(error_code::BadFileStructure), 0};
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
  name_ = ResolveSaveFileName();
  writer_.emplace(SaveFileWriter::create(name_, kOwnerPassword, format_, saveLimits()));
  return writer_->ok() || fail(FrameworkMessage::OpenFailed, writer_->error());
}

bool SaveOut::add() { return add(Save().rec, tlsParts); }

bool SaveOut::add(const SaveRecord& rec, const SaveVariableParts& parts) {
  if (!writer_) return false;
  if (!packRecord(SaveTable, &rec, data_.fixed))
    return fail(FrameworkMessage::AddFailed, invalidRecord(name_));
  for (size_t i = 0; i < SaveVariableLayout.size(); ++i) {
    const VariablePartDesc& part = SaveVariableLayout[i];
    const std::string& value = parts.*part.member;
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
  name_ = ResolveSaveFileName();
  reader_.emplace(SaveFileReader::open(name_, kOwnerPassword, saveLimits()));
  return reader_->ok() || fail(FrameworkMessage::OpenFailed, reader_->error());
}

bool SaveIn::next() { return next(Save().rec, tlsParts); }

bool SaveIn::next(SaveRecord& rec, SaveVariableParts& parts) {
  if (!reader_ || bad_) return false;
  if (!reader_->next(data_)) {
    if (!reader_->ok()) fail(FrameworkMessage::OpenFailed, reader_->error());
    return false;
  }
  // Unpacked in place: an image that is not a Save record leaves it as it was.
  if (!unpackRecord(SaveTable, data_.fixed, &rec)) {
    bad_ = true;
    return fail(FrameworkMessage::OpenFailed, invalidRecord(name_));
  }
  for (size_t i = 0; i < SaveVariableLayout.size(); ++i) {
    const VariablePartDesc& part = SaveVariableLayout[i];
    // A long text longer than its field: not written by any copy of the
    // program, and nothing of it may be cut unsaid.
    if (part.maxLength > 0 && utf8Length(data_.parts[i]) > size_t(part.maxLength)) {
      bad_ = true;
      return fail(FrameworkMessage::OpenFailed, damaged(name_));
    }
    (parts.*part.member).assign(data_.parts[i]);
  }
  return true;
}
