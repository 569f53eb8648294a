// Moves a line from one file of a data directory to another in one update,
// as an edit that changes a record's month does.
// Usage: test_move_line DATADIR FROM TO LINE
#include <algorithm>
#include <string>

#include "engine/store.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string dir = argv[1], line = argv[4];
  const bool ok = krav::UpdateFiles(dir, {{dir + argv[2]}, {dir + argv[3]}}, [&](std::vector<krav::Lines>& f) {
    const auto it = std::find(f[0].begin(), f[0].end(), line);
    if (it == f[0].end()) return false;
    f[0].erase(it);
    f[1].push_back(line);
    return true;
  });
  return ok ? 0 : 1;
}
