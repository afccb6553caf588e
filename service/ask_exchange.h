#pragma once
// "Сохранить все данные программы в файл ?" and "Восстановить данные
// программы из файла ?": the file name and options of a save or restore of
// all data, which then runs on a thread of its own (SaveBase, LoadBase).
// Parameters: the mode ("1" save, "2" restore); the build date's day number
// in ten characters and the storage kind as one digit, which a save writes
// into its file's header.

#include "platform/runtime/thread.h"

void Ask_Exchange(const ThreadParams& params);
