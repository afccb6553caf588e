#pragma once
// The encodings of a mail message: KOI8-R for Russian text, base64 and
// quoted-printable (RFC 2045), encoded words in header fields (RFC 2047),
// parameters of attachment names (RFC 2231) and the Date field.
//
// Texts come in as UTF-8; what goes out is the bytes of the message.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text as KOI8-R bytes, through the whole KOI8-R table; a character
// it lacks becomes '?'.
std::string ToKoi8(std::string_view utf8);

// Base64 of the bytes, one unbroken text; the callers decide line lengths.
std::string Base64Encode(std::string_view bytes);
// The bytes of a base64 text; empty when its length without surrounding
// blanks is not a multiple of four or it holds anything but base64.
std::string Base64Decode(std::string_view text);

// Bytes 33 to 60 and 62 to 126 as they are, every other byte (the blank,
// "=", line breaks and everything from 127 up) as "=" and two upper-case
// hexadecimal digits; one unbroken text.
std::string QuotedPrintableEncode(std::string_view bytes);
// Quoted-printable text in lines of at most 76 characters, each but the
// last ending in a soft break ("="); an escape is never split.
std::vector<std::string> quotedPrintableLines(std::string_view encoded);
// Bytes in lines of base64, 57 bytes (76 characters) to a line.
std::vector<std::string> base64Lines(std::string_view bytes);

// A header field with a text (put into encoded words of at most 42
// characters) and an address, folded into lines of at most 74 characters
// (an address longer than a line stands whole on its own): every line
// after the first begins with a blank, none ends in anything but the text.
// "FROM:", "Иванов", "a@b.ru" → {"FROM: =?koi8-r?B?6dfBzs/X?= <a@b.ru>"}.
std::vector<std::string> headerFieldLines(std::string_view name, std::string_view text,
                                          std::string_view address);

// The Date field of a message sent at `when`, local time with the local
// zone's offset: "DATE: Thu, 22 Nov 2007 14:05:09 +0300".
std::string dateLine(std::time_t when);

// A parameter of a MIME header carrying a file name, as folded lines that
// follow the field: ` name="00017-05.nkl"`, or for a name that is not
// plain ASCII, its KOI8-R bytes percent-encoded in RFC 2231 sections
// (` name*0*=koi8-r''%F3%DE%C5%D4;`, ` name*1*=…`).
std::vector<std::string> fileNameParameter(std::string_view parameter, std::string_view name);
