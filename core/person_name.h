#pragma once
// The name of a responsible person as the printed forms carry it.

#include "platform/store/schema.h"

// The person's name (what 1, and any value but 2 and 3), the name after
// "Выдать (кому ?)" (2) or after "Принято (от кого ?)" (3), each falling
// back to the name when blank; the whole 40-character field, blank-padded.
// With `fetch` not 0 the person is read first into this thread's Liza
// buffer (cleared when no person has the number); with 0 the buffer is
// taken as it stands. The settings' do-not-print person (SET:LNOPRINT of
// this thread's SetUp buffer, which the caller has loaded) gives a blank
// text and a cleared buffer either way.
Text<40> PersonNameByNumber(Long number, Byte what, Byte fetch);
