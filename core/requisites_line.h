#pragma once
// A party's requisites as one printed line: its name, with its taxpayer
// number, registration reason code, bank details, address or telephones in
// the layout a printed form needs.

#include <string>

#include "core/dict/clients.h"
#include "platform/store/schema.h"

// Layouts of a counterparty's line (the Clients buffer); any other number
// gives layout 1, the name alone.
std::string ClientRequisitesLine(const ClientsRecord& party, Byte layout);
// Layouts of the own enterprise's line (the Clients2 buffer), numbered apart
// from the counterparty's.
std::string Client2RequisitesLine(const ClientsRecord& party, Byte layout);

// The same from this thread's Clients and Clients2 buffers.
std::string ClientRequisitesLine(Byte layout);
std::string Client2RequisitesLine(Byte layout);
