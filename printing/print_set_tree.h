#pragma once
// "Наборы для печати оперативных документов": the print sets in priority
// order under one root, each set's forms with their copies read only when
// the user opens it. Sets are added on the root and changed or deleted
// (with their forms) through the set's card; forms are added to the set of
// the selected row, changed, moved to another set or deleted through the
// form's card.
void TreePrintNabor();
