#pragma once
// The transfer table Save as backups and exchange files use it: records
// written one after another into the file that this thread's SaveFileName
// names, and read back in the same order. A record is Save().rec with the
// thread's SaveParts(); files are the encrypted container of
// platform/store/save_file.h under the owner password.
//
//   SaveFileName = path;
//   SaveOut out;
//   if (!out.create()) return;              // told to the user already
//   … fill Save().rec and SaveParts(); out.add() …
//   if (!out.commit()) return;              // the earlier file stays as it was
//
//   SaveIn in;
//   if (!in.open()) return;
//   while (in.next()) … apply Save().rec and SaveParts() …
//   if (!in.ok()) … undo: the file is bad (told to the user already) …
//
// Every failure is shown as the framework's message naming the file by its
// name, unless the caller keeps failures to say them in its own words
// (SaveFailures::Kept, then error()); nothing partial is handed out as good
// data (see SaveFileReader). A file is read within what a Save record
// holds: its fixed image, six long texts of 1000 or 5000 characters, six
// blobs of 64 KiB; one that claims more, or a long text of more characters,
// is damaged, and costs no memory for what it claims.

#include <optional>

#include "core/dict/save.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/save_file.h"

// This thread's variable parts of the Save record: six long texts (UTF-8,
// cut to their length in characters when written) and six blobs.
SaveVariableParts& SaveParts();

// How a failure of a Save file reaches the user: as the framework's message
// at once, or kept for the caller (error()).
enum class SaveFailures { Shown, Kept };

class SaveOut {
 public:
  // Files are written in the format every copy of the program reads, unless
  // the caller asks for the compact one (backups, read back by this program).
  explicit SaveOut(SaveFailures failures = SaveFailures::Shown, SaveFormat format = SaveFormat::Plain)
      : failures_(failures), format_(format) {}
  // Starts the file named by SaveFileName; while it is being written no
  // other writer may take the name, and readers still see the earlier file.
  bool create();
  bool add();
  // The same from `rec` and `parts`: for a thread of the caller's own that
  // writes while the caller reads on (one thread at a time).
  bool add(const SaveRecord& rec, const SaveVariableParts& parts);
  // Puts the file in place of the earlier one.
  bool commit();
  // Gives the file up before commit(): the earlier one stays as it was.
  void discard() { writer_.reset(); }
  bool ok() const { return writer_ && writer_->ok(); }
  // Why the last call failed.
  const SaveFileError& error() const { return error_; }

 private:
  bool fail(FrameworkMessage message, SaveFileError e);

  SaveFailures failures_;
  SaveFormat format_;
  std::optional<SaveFileWriter> writer_;
  std::string name_;     // the file's, resolved at create()
  SaveRecordData data_;  // kept between records, so that their buffers are reused
  SaveFileError error_;
};

class SaveIn {
 public:
  explicit SaveIn(SaveFailures failures = SaveFailures::Shown) : failures_(failures) {}
  bool open();
  // The next record into Save().rec and SaveParts(); false at the end or on
  // the first failure.
  bool next();
  // The same into `rec` and `parts`: for a thread of the caller's own that
  // reads on while the caller writes what it read (one thread at a time).
  bool next(SaveRecord& rec, SaveVariableParts& parts);
  // After next() returned false: true when the whole file was read and
  // found genuine.
  bool ok() const { return reader_ && reader_->ok() && !bad_; }
  const SaveFileError& error() const { return error_; }
  // How far the reading has come, in bytes of the file.
  uint64_t bytesRead() const { return reader_ ? reader_->bytesRead() : 0; }
  uint64_t size() const { return reader_ ? reader_->size() : 0; }

 private:
  bool fail(FrameworkMessage message, SaveFileError e);

  SaveFailures failures_;
  std::optional<SaveFileReader> reader_;
  std::string name_;  // the file's, resolved at open()
  SaveRecordData data_;
  bool bad_ = false;
  SaveFileError error_;
};
