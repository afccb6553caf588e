#include "core/amount_in_words.h"
#include "core/tables.h"

void AmountInWords(Decimal& amount, std::string& out, size_t length) {
  const SetUpRecord& setup = SetUp().rec;
  AmountInWords(amount, out, length,
                {.omitZeroKopecks = setup.NOTZERROPRINT != 0, .noFinalPoint = setup.ENDPOINT == 1});
}
