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
// name; nothing partial is handed out as good data (see SaveFileReader).

#include <optional>

#include "core/dict/save.h"
#include "platform/store/save_file.h"

// This thread's variable parts of the Save record: six long texts (UTF-8,
// cut to their length in characters when written) and six blobs.
SaveVariableParts& SaveParts();

class SaveOut {
 public:
  // Starts the file named by SaveFileName; while it is being written no
  // other writer may take the name, and readers still see the earlier file.
  bool create();
  bool add();
  // Puts the file in place of the earlier one.
  bool commit();
  bool ok() const { return writer_ && writer_->ok(); }

 private:
  std::optional<SaveFileWriter> writer_;
};

class SaveIn {
 public:
  bool open();
  // The next record into Save().rec and SaveParts(); false at the end or on
  // the first failure.
  bool next();
  // After next() returned false: true when the whole file was read and
  // found genuine.
  bool ok() const { return reader_ && reader_->ok() && !bad_; }

 private:
  std::optional<SaveFileReader> reader_;
  bool bad_ = false;
};
