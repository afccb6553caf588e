#pragma once
// The list of settings variants: adding, copying, changing and deleting them
// through the settings form, and choosing the current one.

#include "platform/ui/procedure.h"

// "Настройки программы". The current variant carries a mark; "Текущая"
// moves the mark to the highlighted variant in one transaction, so that
// there is always exactly one current variant.
void Browse_Setup();

// "Предприятие" shows the highlighted variant's own enterprise in the
// counterparty card of Later().Form_Client; without it the button stands
// greyed.
