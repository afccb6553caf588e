#pragma once
// The rate of a foreign currency from the central bank's daily page: the
// page for a date downloaded into a temporary file, the rate found in it and
// stored as a conventional-unit rate (Cuue), and the page shown in the
// user's browser on request.

#include <string>

#include "platform/net/download.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// Where the daily rates are asked for; tests set a server of their own.
struct CbrServer {
  std::string address;           // scheme and host: "http://www.cbr.ru"
  net::DownloadOptions options;  // time-outs and the like; stopping is the window's
};
CbrServer CurrentCbrServer();
void SetCbrServer(CbrServer server);

// The page of the rates on `date`: the server's address,
// "/currency_base/D_print.asp?date_req=" and the date as 05.12.2007.
std::string CbrRatesAddress(Date date);

// The currencies offered, 1 to 3: "Доллар США" 840, "ЕВРО" 978, "Гривна"
// 980; 0 and "" for any other choice.
int CbrCurrencyCode(int valuta);
std::string CbrCurrencyName(int valuta);

// Reads the rate page in `file` (code page 1251, unless the page declares
// UTF-8): the date of the rates from the sentence "Центральный банк
// Российской Федерации установил с dd.mm.yyyy", then, in the table after
// the line naming "Цифр. Код", the row whose first cell is the currency's
// numeric code and its fifth cell, the rate for the units the page gives,
// to 2 decimals. True when the rate was found. `date` is the page's date
// whenever the page has one (also when the currency has no row); a page
// without a readable date is told to the user.
bool ParseHtml(const std::string& file, Date& date, int valuta, Decimal& rate);

// "Запросить курс валюты с сайта ЦБ РФ ?": runs on the caller's thread and
// flips `refresh` once a page was downloaded, so that the caller's list
// reloads.
void Ask_Curs(Byte& refresh);
