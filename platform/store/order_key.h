#pragma once
// A text's order key: the bytes a database server holds for a text field,
// compared bytewise (memcmp, bytea's order) exactly as the runtime's Russian
// collation compares the texts, and turned back into the text.
//
// The text is the field's code page 1251 bytes; trailing blanks are not
// significant (they are clipped first). Its key is, per byte, the byte's
// primary weight + 1 as two bytes (big-endian), then 0x0000, then one byte
// per character, 1 for an upper-case letter and 0 for anything else. The
// weights decide first, a shorter text (its 0x0000) before a longer one
// that begins alike, then the first difference of case, lower first: the
// collation's rule. A byte is its weight and case, so the key gives the text
// back. An empty text's key is empty: it sorts first, and the empty literal
// '' still means an empty text on the server.

#include <string>
#include <string_view>

// The key of a text (clipped of its trailing blanks), appended to `out`.
void appendOrderKey(std::string_view cp1251, std::string& out);
std::string orderKey(std::string_view cp1251);

// The text a key was made from, into `out` (replaced); false, and `out`
// left empty, for bytes that are no key.
bool textOfOrderKey(std::string_view key, std::string& out);
