#pragma once
// Names for temporary files that never collide between threads, runs and
// copies of the program, the work file of each thread, and the removal of
// leftovers.
//
// Temporary files live in a folder of the program's own under the user's
// cache folder ($XDG_CACHE_HOME or ~/.cache, then "Tallix/Work/tmp/"), made
// on first use and readable by the user alone. Several copies of the program
// may run at once: each holds a lock file in that folder listing the files it
// made, and the removal of leftovers never touches a file listed by a copy
// that is still running.

#include <string>

// A new random name of 36 characters in five groups of 8, 4, 4, 4 and 12
// joined by "-": "AB" R1 "CD", R2, R3, R4, "EE" R5 (six digits) "FFFF",
// each R drawn from 0 … 9999 and written with leading zeros.
std::string UniqueName();
// The name made of the given numbers; `tail` ends the last group (a Writer
// export's document ends in "DCBA").
std::string UniqueNameOf(int r1, int r2, int r3, int r4, int r5, const char* tail = "FFFF");

// The folder of temporary files, ending with "/"; made when missing.
std::string TempFolder();

// Gives the calling thread's WorkFile a fresh file in the temporary folder:
// the folder, a unique name and ".tmp", never cut short. A file of that name
// is removed first; nothing is created or opened. The file is a throwaway
// one to the store (markThrowawayFile): made whole at its first open, its
// journal kept in memory.
void NewWorkFileName();

// This thread's WorkFile under a fresh name (NewWorkFileName) for a scope:
// at its end the file is closed and removed, and the name it had before is
// back. Nothing shows a register's or a window's work file once they have
// ended, and a day's runs otherwise left hundreds of megabytes for the next
// start to sweep. Declared before the scope opens the WorkFile, so that
// whatever the scope opened on it is closed first.
class FreshWorkFile {
 public:
  FreshWorkFile();
  ~FreshWorkFile();
  FreshWorkFile(const FreshWorkFile&) = delete;
  FreshWorkFile& operator=(const FreshWorkFile&) = delete;

 private:
  std::string before_, name_;
};

// Removes a file of the temporary folder with the journals SQLite keeps
// beside a database (and its mark as a throwaway file); what cannot be
// removed stays for the next start.
void RemoveTempFile(const std::string& path);

// Counts a file of the temporary folder as this copy's, so that no other
// copy removes it while this one runs (NewWorkFileName does it itself).
void ClaimTempFile(const std::string& path);

// Removes every normal file matching folder & mask (both without leading
// and trailing blanks, joined as they are; "?" stands for one character,
// "*" for any run). A file that cannot be removed stays, silently, and the
// others are still removed; files another running copy has claimed stay.
void DeleteFilesByMask(std::string folder, std::string mask);
