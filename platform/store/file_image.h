#pragma once
// A database file carried inside the program: the bytes a new main file
// starts with, made when the program is built (an empty database of every
// table with its keys), so that a first start writes them at once instead of
// creating the tables one by one. Packed: a new file is mostly zeros, so only
// the runs of bytes that are not zero are kept, each at its offset.

#include <cstdint>
#include <span>
#include <string>

struct FileImage {
  struct Run {
    uint32_t offset;  // where the run begins in the file
    uint32_t size;
  };
  uint64_t size = 0;                   // the whole file's size
  std::span<const Run> runs;           // in the order of their offsets
  std::span<const unsigned char> data;  // the runs' bytes, one after another
  // The labels of the tables it holds, each exactly as the program declares
  // it today: a file this process wrote from the image needs no look at them.
  std::span<const char* const> tables;

  // The file's bytes; empty when the runs do not fit in the size.
  std::string bytes() const;
};
