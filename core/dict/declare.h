#pragma once
// What the table declarations of this folder share.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/schema.h"

// A key as the dictionary declares nearly all of them: optional, so records
// whose components are all zero or blank stay out of it. The one key that
// holds every record is declared in full where it stands.
inline KeyDesc key(std::string_view name, KeyKind kind, std::vector<KeyPart> parts,
                   std::string_view description, int autoNumber = 0) {
  return KeyDesc{name, kind, /*optional=*/true, std::move(parts), autoNumber, description};
}

// The descriptors are built before every other static object of the program.
// Code in other files may read them while its own statics are initialised (a
// table of procedures, a test registry naming its cases by label), and C++
// leaves the order of initialisation across files open: without this such code
// would see empty descriptors. Everything here is built on the C++ runtime
// alone, so nothing needs to come before it.
#define DICT_BUILT_FIRST [[gnu::init_priority(101)]]
