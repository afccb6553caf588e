#pragma once
// The hand-over of a window's list to a report on a thread of its own: the
// report prints the list as it was when the user asked for it, whatever the
// window calculates or searches into its work file meanwhile.

#include <string>

#include "platform/store/schema.h"

// The window's side: the table `rows` of this thread's work file
// (WorkFileName; the WorkFile table unless told) copied whole to a fresh
// temporary file, whose name is handed to the report; "" when the copy
// could not be written (told to the user).
std::string SnapshotWorkFile(const TableDesc& rows);
std::string SnapshotWorkFile();

// The report's side: this thread's work file is the snapshot for the
// scope, which is removed at its end (a table of it other than WorkFile
// closed before).
class TakenSnapshot {
 public:
  explicit TakenSnapshot(const std::string& name);
  ~TakenSnapshot();
  TakenSnapshot(const TakenSnapshot&) = delete;
  TakenSnapshot& operator=(const TakenSnapshot&) = delete;

 private:
  std::string name_;
};
