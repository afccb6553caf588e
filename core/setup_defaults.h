#pragma once
// What a new settings variant starts with.

#include "core/dict/setup.h"

// The basic VAT rate in force, in per cent: what a new variant and the
// sample goods of a new database start with. Stored records keep theirs.
inline const Decimal kBasicVatRate = Decimal(22);

// Primes a new variant in the buffer. A blank variant (one added afresh, not
// copied) gets the defaults of a new variant; a copy keeps its values. Either
// way it is not current: only the variants list makes a variant current.
// The persons 1 to 5, enterprise 1 and payment kind 1 of the defaults are the
// records a new database is given.
void PrimeNewSetUp(SetUpRecord& setup);

// The six total captions of invoices and waybills back to their defaults.
void SetDefaultTotalCaptions(SetUpRecord& setup);
