#pragma once
// The lines every register's heading block prints: the period its title
// ends with and the own enterprise's "Предприятие:" line.

#include <string>

#include "platform/runtime/date.h"
#include "platform/store/schema.h"

// A date as the registers print it: "05.02.2007"; blank for no date.
std::string DateText(Date date);

// "01.02.2007 г. по 28.02.2007 г.": the end of a title "… за период c ".
std::string PeriodRange(Date start, Date end);

// The own enterprise of the current settings variant (SET:PAY) as a
// counterparty's requisites line of `layout`; blank when the settings name
// none or its record is gone. Leaves the enterprise in the Clients buffer.
std::string OwnEnterpriseLine(Byte layout);
