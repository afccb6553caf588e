#pragma once
// "Выполнить перерасчет остатков ?": the stock of every goods item, the move
// date of every stock-document line and the paid sum of every stock document
// worked out again from the documents, in one transaction: what posting,
// payments and erased documents may have left out of step is put right.

void ReCalcSclad();
