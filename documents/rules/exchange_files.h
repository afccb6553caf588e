#pragma once
// Names of exchange files.

#include <string>
#include <string_view>

#include "platform/store/schema.h"

// The open and save dialogs' filter of exchange files: "Документы
// (?????-??.nkl)" (the question marks escaped, as two of them before a
// hyphen would make a trigraph).
inline constexpr const char* kShetFileFilter = "Документы (\?\?\?\?\?-\?\?.nkl)|\?\?\?\?\?-\?\?.nkl";

// The name proposed for a document's file: its number in five digits (all
// of them when it has more), a hyphen, the day of its date in two digits,
// ".nkl": document 123 of the 7th is "00123-07.nkl".
std::string ProposedShetFileName(Long fileNumber, Byte day);

// A chosen name with the extension the file gets: ".nkl" unless the name
// (without trailing blanks) already ends in a dot and three characters, so
// "doc" is "doc.nkl", "doc.txt" stays, "doc.nk" is "doc.nk.nkl".
std::string WithShetExtension(std::string_view name);
