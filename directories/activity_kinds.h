#pragma once
// "Виды деятельности": the enterprise's lines of business or projects, each
// open from one date and closed from another; documents and the settings
// name them.

// The list; request 6 only shows.
void Browse_Project();

// The form of the kind in the thread's Vid buffer, for the request in the
// thread's request code (1 insert, 2 change, 3 delete, 6 view).
void Form_Project();
