#pragma once
// What the next program to open a folder's data file finds there, once this
// one has ended.
//
// The store marks a record primed for a form with the process that primed
// it, and the next program to open the file removes every record still
// marked by a program that has ended: a record half made when its program
// was killed. A path that adds records and leaves one of them marked loses
// it at the user's next start, although everything looks right until then.
// Tests of such paths count their records as the next start finds them:
// the marks of this process are made those of an ended one, and a new
// process opens the file as the program does and counts.
//
//   EXPECT_EQ(RecordsAtNextStart(folder, {"Tovar"})["Tovar"], 4);
//   EXPECT_EQ(LostAtNextStart(folder), "");

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The record counts of `tables` (by label) in the data file of `folder`, as
// a new process finds them; a table the file lacks counts -1, and every
// table counts -1 when the new process could not open the file.
std::map<std::string, int64_t> RecordsAtNextStart(const std::filesystem::path& folder,
                                                  const std::vector<std::string>& tables);

// The tables of the file that hold fewer records at the next start than now,
// one line each ("Tovar: 4, at the next start 0"); empty when every record
// this program added stays.
std::string LostAtNextStart(const std::filesystem::path& folder);

// Every test program's main() calls it first: in the process that
// RecordsAtNextStart starts it opens the file, prints the counts and ends
// the process; in any other it returns at once.
void AnswerNextStartIfAsked();
