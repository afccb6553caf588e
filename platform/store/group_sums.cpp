#include "platform/store/group_sums.h"

#include <sqlite3.h>

#include <algorithm>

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
  // Rows mostly repeat the group of the row before: the last one is
  // looked at first.
  auto& groups = sums->groups;
  auto same = [&](const GroupSums::Group& g) { return std::equal(key, key + width, g.values.begin()); };
  GroupSums::Group* group = nullptr;
  if (!groups.empty() && same(groups.back())) {
    group = &groups.back();
  } else {
    auto it = std::find_if(groups.begin(), groups.end(), same);
    if (it == groups.end()) {
      groups.push_back({std::vector<int64_t>(key, key + width)});
      group = &groups.back();
    } else {
      // Kept at the back for the rows of the same group that follow.
      std::iter_swap(it, groups.end() - 1);
      group = &groups.back();
    }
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
