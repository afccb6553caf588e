#pragma once
// Loading the current settings variant into this thread's SetUp buffer.

// The calling thread's SetUp buffer gets the variant marked current
// (SET:CURRENTX = 1), else the first variant in file order, else a cleared
// record. SetUp stays open on the thread. Nothing is shown on any path: a
// table that cannot be opened is told by its access object.
void LoadSetUp();
