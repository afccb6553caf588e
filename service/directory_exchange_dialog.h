#pragma once
// "Выгрузка / загрузка справочников": the dialog of the Service menu that
// writes an import template, exports the goods or counterparty directory or
// imports a file into it, in dBase IV (Ask_DBF), ODS (Ask_ODS) or XLS
// (Ask_XLS). One operation per dialog: it closes after the operation.

void Ask_DBF();
void Ask_ODS();
void Ask_XLS();
