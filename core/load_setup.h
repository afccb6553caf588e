#pragma once
// Loading the current settings variant into this thread's SetUp buffer.

// The calling thread's SetUp buffer gets the variant marked current
// (SET:CURRENTX = 1), else the first variant in file order, else a cleared
// record. SetUp stays open on the thread. A table that cannot be opened is
// told by its access object; a current variant that cannot be read is told,
// naming the table, and leaves the record cleared, never another variant.
void LoadSetUp();
