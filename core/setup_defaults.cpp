/*
 * Fills a settings record with starting values, taking a blank NAME as the sign that the record is
 * new and not a copy.
 */
#include "core/setup_defaults.h"

void SetDefaultTotalCaptions(SetUpRecord& s) {
  s.STR_11 = "ИТОГО";
  s.STR_12 = "НДС В ТОМ ЧИСЛЕ";
  s.STR_13 = "ВСЕГО С НДС";
  s.STR_21 = "ИТОГО БЕЗ НДС";
  s.STR_22 = "НДС";
  s.STR_23 = "ВСЕГО С НДС";
}

void PrimeNewSetUp(SetUpRecord& s) {
  if (s.NAME.isBlank()) {
    s.NAME = "Вариант настройки программы";
    s.SETPRICE = 1;
    s.PERIOD = 91;
    s.KE = 0;
    s.FORMATDATE = 2;
    s.FORMATS = 14;
    s.FORMATNOMERPP = 2;
    s.PAY = 1;
    s.PRINTNDS = 1;
    s.L0 = 1;
    s.L1 = 2;
    s.L3 = 3;
    s.L_KA = 4;
    s.LNOPRINT = 5;
    SetDefaultTotalCaptions(s);
    s.QU = 1;
    s.SETKOLVO = 1;
    s.NDS = kBasicVatRate;
    s.NOPRINTVP = 0;
    s.STATUS = 0;
    s.FLAGSROK = 0;
    s.CHECKBANK = 1;
    s.DOPOLN = "Цены действительны в течение 5 банковских дней";
    s.CALC = 4;
    s.CHEM_VID = 1;
    s.CASSATION = 0;
    s.REQOST = 1;
    s.ENDPOINT = 1;
  }
  // Stands outside the test, so that a copy of the current variant does not become a second
  // current one.
  s.CURRENTX = 0;
}
