#pragma once
// The bytes a new data file starts with: every table of the dictionary with
// its keys and no record, made by the program's own store when the program
// is built (core/new_file). The records of a new database are written at the
// first start (FillNewBase), with that day's date.

#include "platform/store/file_image.h"

const FileImage& NewFileImage();
