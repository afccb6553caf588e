#pragma once
// A fresh folder of its own under the program's temporary folder, for work
// that leaves several files at once (an update's archive and what it
// unpacks): two such jobs, on two threads or in two copies of the program,
// never meet, and the folder goes with all it holds when the object ends,
// on every path.

#include <filesystem>

class TempSubfolder {
 public:
  TempSubfolder();
  ~TempSubfolder();
  TempSubfolder(const TempSubfolder&) = delete;
  TempSubfolder& operator=(const TempSubfolder&) = delete;

  // False when the folder could not be made (path() is then empty).
  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
