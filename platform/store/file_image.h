#pragma once
// A database file carried inside the program: the bytes a new main file
// starts with, made when the program is built (an empty database of every
// table with its keys), so that a first start writes them at once instead of
// creating the tables one by one. Packed: a new file is mostly zeros, so only
// the runs of bytes that are not zero are kept, each at its offset, and only
// they are written.

#include <cstdint>
#include <span>

struct FileImage {
  struct Run {
    uint32_t offset;  // where the run begins in the file
    uint32_t size;
  };
  uint64_t size = 0;                    // the whole file's size
  std::span<const Run> runs;            // in the order of their offsets
  std::span<const unsigned char> data;  // the runs' bytes, one after another
  // The labels of the tables it holds, each exactly as the program declares
  // it today: a file this process wrote from the image needs no look at them.
  std::span<const char* const> tables;

  // Whether the runs follow each other within the size and use up the data.
  bool whole() const;
  // The byte at `offset`: zero between the runs.
  unsigned char at(uint64_t offset) const;
  // Writes the file into `fd`, an empty file open for writing; false when a
  // write fails.
  bool writeTo(int fd) const;
};
