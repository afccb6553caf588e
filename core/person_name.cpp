/*
 * Chooses a name field from the thread's shared person buffer, optionally reloading that buffer
 * first.
 */
#include "core/person_name.h"

#include "core/fetch_by_number.h"
#include "core/tables.h"

Text<40> PersonNameByNumber(Long number, Byte what, Byte fetch) {
  auto& liza = Liza();
  const bool noPrint = number == SetUp().rec.LNOPRINT;
  if (fetch != 0 || noPrint) liza.clear();
  // The do-not-print person is never read, so the buffer stays cleared and every case gives
  // blanks.
  if (fetch != 0 && !noPrint && FetchByNumber(liza, number) != Status::Ok) liza.clear();
  const LizaRecord& p = liza.rec;
  switch (what) {
    case 2: return p.OUT.isBlank() ? p.NAME : p.OUT;
    case 3: return p.INX.isBlank() ? p.NAME : p.INX;
    default: return p.NAME;
  }
}
