#include "platform/store/group_sums.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace {

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* sums = static_cast<GroupSums*>(sqlite3_value_pointer(argv[0], kGroupSumsPointer));
  const int width = argc - 2;
  if (!sums || width < 0 || width > int(kGroupSumsWidest)) {
    sqlite3_result_error(ctx, "group sums: bad arguments", -1);
    return;
  }
  int64_t key[kGroupSumsWidest];
  for (int i = 0; i < width; ++i) key[i] = sqlite3_value_int64(argv[i + 1]);
  // Rows mostly repeat the group of the row before: that one is looked at
  // first, the others by their values' bytes.
  auto& groups = sums->groups;
  GroupSums::Group* group = nullptr;
  if (!groups.empty() && std::equal(key, key + width, groups[sums->last].values.begin())) {
    group = &groups[sums->last];
  } else {
    auto [it, added] = sums->places.try_emplace(
        std::string(reinterpret_cast<const char*>(key), size_t(width) * sizeof(int64_t)), groups.size());
    if (added) groups.push_back({std::vector<int64_t>(key, key + width)});
    sums->last = it->second;
    group = &groups[it->second];
  }
  group->units += sqlite3_value_int64(argv[argc - 1]);
  ++group->count;
}

void final(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

}  // namespace

void registerGroupSums(sqlite3* db) {
  sqlite3_create_function_v2(db, kGroupSumsFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                             step, final, nullptr);
}
