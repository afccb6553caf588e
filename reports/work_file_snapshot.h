#pragma once
// The hand-over of a window's list to a report on a thread of its own: the
// report prints the list as it was when the user asked for it, whatever the
// window calculates or searches into its work file meanwhile.

#include <string>

// The window's side: this thread's WorkFile copied whole to a fresh
// temporary file, whose name is handed to the report; "" when the copy
// could not be written (told to the user).
std::string SnapshotWorkFile();

// The report's side: this thread's WorkFile is the snapshot for the scope,
// which is removed at its end.
class TakenSnapshot {
 public:
  explicit TakenSnapshot(const std::string& name);
  ~TakenSnapshot();
  TakenSnapshot(const TakenSnapshot&) = delete;
  TakenSnapshot& operator=(const TakenSnapshot&) = delete;

 private:
  std::string name_;
};
