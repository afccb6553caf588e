/*
 * Turns the rate record held in the thread's Cuue buffer into a corrected rate, price conversions
 * and a status text. GetCursUE loads through LoadCursUE and leaves the record in the buffer for
 * its caller.
 */
#include "directories/rates.h"

#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"

Decimal CorrectedRate(const CuueRecord& rate) {
  const Decimal kurs = rate.KURS_UE;
  // A rate of 2 decimals times a percentage of 2, over 100: exact at 6.
  return kurs + Decimal::divide(kurs * rate.PROC_UE.value(), 100, 6);
}

Decimal PriceInRoubles(const Decimal& priceUe, const Decimal& rate, int places) {
  return (priceUe * rate).rounded(places);
}

Decimal PriceInUnits(const Decimal& roubles, const Decimal& rate, int places) {
  // A zero rate cannot divide, so the answer is a zero with `places` decimals.
  return rate.isZero() ? Decimal::fromUnits(0, places) : Decimal::divide(roubles, rate, places);
}

Status LoadCursUE() {
  auto& cuue = Cuue();
  cuue.clear();
  cuue.rec.CURRENTX = 1;
  const Status s = cuue.fetch(CUU::BY_CURRENT);
  // Clearing again drops the CURRENTX = 1 set above as the key.
  if (s != Status::Ok) cuue.clear();
  return s;
}

std::string GetCursUE(int maxChars) {
  if (LoadCursUE() != Status::Ok) return {};
  const CuueRecord& r = Cuue().rec;
  if (r.KURS_UE.isZero()) return {};
  std::string text = "Курс УЕ:  " + pictured("N22.2~ руб.~b", r.KURS_UE);
  if (!r.PROC_UE.isZero()) {
    const Decimal percent = r.PROC_UE;
    text += percent.sign() > 0 ? " + " : " - ";
    // The sign is already in the text: -2.00 gives " - 2.00 %".
    text += pictured("N_9.2b", percent.abs());
    text += " % = ";
    text += pictured("N_22.2~ руб.~b", CorrectedRate(r).rounded(2));
  }
  // A negative `maxChars` leaves the text uncut.
  if (maxChars >= 0) text = std::string(utf8Left(text, size_t(maxChars)));
  return text;
}
