#pragma once
// "Курсы валюты расчетов": the history of conventional-unit rates, edited
// in the list, with the command that makes a rate the current one and the
// download of a rate from the central bank's page.

// Takes its request from the thread's request code (6 views only) and
// leaves the list's response in the thread's response code.
void Browse_Curs();
