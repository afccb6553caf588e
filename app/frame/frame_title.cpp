/*
 * Works out the storage kind from the settings table's file name and composes the frame's title
 * from that kind and the enterprise's name, both trimmed of outer spaces.
 */
#include "app/frame/frame_title.h"

#include "shell/product.h"

namespace {

std::string clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

const char* kindName(int kind) {
  switch (kind) {
    case 2: return "P.SQL";
    case 3: return "dBase";
    case 4: return "M.SQL";
  }
  return "Standart";
}

}  // namespace

int StorageKindOf(std::string_view settingsFile) {
  std::string name = clipped(settingsFile);
  // Only the last eight characters count, so a folder before the name does not matter:
  // "data/tx22.mkd" gives "tx22.mkd", kind 2. Shorter names are taken whole, which keeps the
  // subtraction from wrapping.
  std::string_view last = std::string_view(name).substr(name.size() > 8 ? name.size() - 8 : 0);
  if (last == "tx22.dat") return 1;
  if (last == "tx22.mkd") return 2;
  if (last == "tx22.dbf") return 3;
  if (name == "dbo.SetUp") return 4;
  return 1;
}

std::string FrameTitle(int storageKind, const std::optional<std::string>& enterprise) {
  std::string title = std::string(kProductName) + " " + kindName(storageKind);
  if (enterprise) title += " -> (" + clipped(*enterprise) + ")";
  return title;
}
