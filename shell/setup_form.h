#pragma once
// The form of one settings variant: the own enterprise, persons, document
// defaults, payment-order options, precision and printing options on four
// tabs.

// Works on this thread's SetUp buffer with the request in PendingRequest (1
// insert, 2 change, 3 delete, 6 view) and leaves the response in
// LastResponse (1 completed, 2 cancelled). The current variant is never
// deleted: asked to, the form says so and shows the variant instead.
void Form_Setup();
