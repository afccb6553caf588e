#pragma once
// The two roads of the bank-directory update that the bank and budget-code
// lists offer: from an archive the user chose, and from the update server.
// Each asks in a small window before it loads, shows its progress there and
// tells the success with the banks before and after.
//
// Both run on the calling list's thread. `reloadFlag` is the list's reload
// trigger, flipped when anything was stored; `directoryDate` is set to 0
// when the window opens and to the directory's date when anything was
// stored.

#include <filesystem>

#include "directories/bank_update.h"
#include "platform/runtime/date.h"
#include "platform/store/schema.h"

// Asks for the archive, copies it into a folder of the update's own, then
// asks "Загрузить справочник БИК и КБК из файла ?" and loads it.
void ImportBIK_File(Byte& reloadFlag, Date& directoryDate);

// Reads what the update server announces, then asks "Загрузить справочники
// из INTERNET ?" showing it (ImportBIK_Internet), downloads and loads it.
void UpdateBanksFromInternet(Byte& reloadFlag, Date& directoryDate);

// The window of the road from the server: `descriptor` as announced, the
// archive downloaded into `archive`; `before` and `after` receive the
// number of banks before and after the load.
void ImportBIK_Internet(const BankDescriptor& descriptor, const std::filesystem::path& archive, Long& before,
                        Byte& reloadFlag, Date& directoryDate, Long& after);
