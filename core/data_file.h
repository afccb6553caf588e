#pragma once
// The program's data file (work.db in the current folder) at start-up, opened
// before any table: whatever stands in the way is told once, in one message
// naming the file or its folder and the reason, instead of one message for
// every table that would fail after it.
//
//   a folder where the file cannot be created   told, the program ends
//   a file that is not the program's (garbage)  told, the program ends; the
//                                               file is left as it is
//   a file that cannot be opened                told, the program ends
//   a file that may only be read (read-only     told once, the program works
//   folder, file or disk)                       on it for reading only
//   a file of a newer version of the program    told once, read only
//   an older file the disk has no room to bring  told once with the room to
//   up to date                                   free, read only as it was
//
// Opening it also brings a file of an older version up to date (a copy of it
// kept beside it) and removes records that killed programs left half made.
//
// A data folder on a network drive (platform/store/network_drive.h) is never
// written: the file is read as immutable when it was closed cleanly and
// refused when its log holds commits; nothing is made, brought up to date or
// swept there.

struct DataPlace;

enum class DataFileState {
  Ready,     // open for reading and writing
  ReadOnly,  // open for reading only; the user was told why
  Refused,   // not usable; the user was told why
};

DataFileState OpenDataFile();

// The data of `place` (core/data_server.h) at start-up: the file by
// OpenDataFile; the database on a server opened as the file is, the server
// reached first (its password asked when ~/.pgpass holds none: a cancel ends
// the start without a word more), then every thread's main data put there
// and a new database set up, what stands in the way told naming the server,
// the database and where they were named; a work.server or --server that
// could not be read told, naming it, and refused.
DataFileState OpenDataPlace(DataPlace& place);

// At the very start, beside the making of the windows: a first start's new
// data file written meanwhile, and the file opened for OpenDataFile to take
// its connection. Tells nothing: what stands in the way is told by
// OpenDataFile.
void PrepareDataFile();
