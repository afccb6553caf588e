/*
 * Builds the proposed name of an exchange file and completes a chosen name with its extension.
 */
#include "documents/rules/exchange_files.h"

#include <cstdio>

#include "platform/runtime/codepage.h"

std::string ProposedShetFileName(Long fileNumber, Byte day) {
  char name[40];
  std::snprintf(name, sizeof name, "%05ld-%02d.nkl", long(fileNumber), int(day));
  return name;
}

std::string WithShetExtension(std::string_view name) {
  std::string clipped(clipBlanks(name));
  // The fourth character from the end, counted in characters.
  size_t chars = utf8Length(clipped);
  if (chars >= 4) {
    // Bytes would mislead here: the tail of "a.док" is four characters but seven bytes.
    std::string_view tail = std::string_view(clipped).substr(utf8Left(clipped, chars - 4).size());
    if (!tail.empty() && tail[0] == '.') return clipped;
  }
  return clipped + ".nkl";
}
