#pragma once

// The room left on the disk of a folder: what a file's growth must fit in
// before anything is begun that would fill the disk half-way.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The bytes the process may still write on the disk that holds `folder`
// (statvfs's blocks available to users), or none when it cannot be asked.
std::optional<int64_t> freeSpace(const std::string& folder);

// Tests stand a figure in for the disk's own; an empty probe goes back to
// statvfs.
using FreeSpaceProbe = std::function<std::optional<int64_t>(const std::string& folder)>;
void setFreeSpaceProbe(FreeSpaceProbe probe);
