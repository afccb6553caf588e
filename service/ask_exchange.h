#pragma once
// "Сохранить все данные программы в файл ?" and "Восстановить данные
// программы из файла ?": the file name and options of a save or restore of
// all data, which then runs on a thread of its own (SaveBase, LoadBase).

#include "platform/runtime/date.h"

struct ExchangeRequest {
  int mode = 0;  // 1 save, 2 restore
  // The build date and the storage kind, which a save writes into its
  // file's header.
  Date build = {};
  int storageKind = 0;
};
void Ask_Exchange(const ExchangeRequest& asked);
