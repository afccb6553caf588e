#pragma once
// The statistics of the whole database that the About window lists: for each
// of the 30 table files its title, file name, records, record length and size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TableDesc;

struct TableStatistics {
  int number = 0;     // the file's number, 1-30
  std::string title;  // "Выписки из банка"
  std::string file;   // "tx01.dat"
  int64_t records = 0;
  int recordLength = 0;  // bytes of one record; 0 when the table has none
  int64_t bytes = 0;     // the table with its keys, as the database keeps it
};

struct DatabaseStatistics {
  std::vector<TableStatistics> tables;
  int count = 0;  // table files
  int64_t records = 0;
  int64_t bytes = 0;
};

// The title of table file `number` (1-30), "" for another number.
std::string TableFileTitle(int number);
// The table of file `number`, nullptr for another number.
const TableDesc* TableOfFile(int number);

// The file name a storage kind gives table file `number`: "tx01.dat" for the
// native kind 1, ".mkd" for 2, ".dbf" for any other; kind 4 names the table
// by its own run-time name.
std::string StatisticsFileName(int number, int storageKind, std::string_view runtimeName);

// Counts every table file of the current folder's database on the calling
// thread. A snapshot: other threads may be writing meanwhile.
DatabaseStatistics CollectStatistics(int storageKind);

// The totals line: "<MB> MByte    Списков: <tables>    Записей: <records>".
std::string StatisticsTotals(const DatabaseStatistics& s);

// The storage kind's name: "Standart", "Pervasive.SQL", "dBase IV",
// "Microsoft.SQL", "???" for any other number.
std::string StorageKindWord(int kind);
