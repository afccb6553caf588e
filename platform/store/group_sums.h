#pragma once
// The aggregate behind TableFile::sumsInRange: the sum of an integer column
// split by the values of a few other integer columns, in one pass of the
// rows. SQLite's own GROUP BY sorts every row first, which costs several
// times the pass; a handful of groups kept here need no sort. Sums are kept
// in 128 bits, so no number of records overflows them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

struct GroupSums {
  struct Group {
    std::vector<int64_t> values;  // the grouping columns' values
    __int128 units = 0;           // the summed column
    int64_t count = 0;            // rows
  };
  std::vector<Group> groups;  // in the order each group first came
  // Where each group's values lie in `groups`, found by hash: a register
  // grouping by document or goods meets thousands of groups, and a search of
  // the groups seen so far made the pass grow with their square.
  std::unordered_map<std::string, size_t> places;
  size_t last = 0;  // the group of the row before
};

// The aggregate's name in SQL and the type of the pointer it takes:
// kGroupSumsFunction(pointer, column…, summed column), the pointer to a
// GroupSums bound with sqlite3_bind_pointer under kGroupSumsPointer.
inline constexpr const char* kGroupSumsFunction = "_work_group_sums";
inline constexpr const char* kGroupSumsPointer = "GroupSums";
// The most grouping columns it takes.
inline constexpr size_t kGroupSumsWidest = 8;

// Makes the aggregate known to a connection; done once as it opens.
void registerGroupSums(sqlite3* db);
