#pragma once
// The list of settings variants: adding, copying, changing and deleting them
// through the settings form, and choosing the current one.

#include "platform/ui/procedure.h"

// "Настройки программы". The current variant carries a mark; "Текущая"
// moves the mark to the highlighted variant in one transaction, so that
// there is always exactly one current variant.
void Browse_Setup();

// The card of a counterparty that "Предприятие" shows for the highlighted
// variant's own enterprise: it reads this thread's Clients buffer and the
// request in PendingRequest (6, view). The counterparty form lives with the
// directories, above this layer, so the program hands it down at start-up;
// without it "Предприятие" stands greyed.
void SetEnterpriseCardProcedure(ui::WindowProcedure form);
