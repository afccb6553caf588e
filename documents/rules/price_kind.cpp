#include "documents/rules/price_kind.h"

#include "core/tables.h"

std::string PriceKindFormula(Long kind) {
  if (kind == 0) return {};
  auto& vid = VidPrice();
  vid.clear();
  vid.rec.PRIORITET = kind;
  if (vid.fetch(VPR::BY_PRIORITET) != Status::Ok) return {};
  return vid.rec.FORMULA.str();
}
