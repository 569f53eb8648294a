// What is known of a file without reading it: its identity, size and
// times. Another stamp means the file may have changed, whether it was
// written in place or replaced by another one renamed over it.
#pragma once

#include <string>

namespace krav {

struct FileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0, modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a file or folder named by a cp1251 path; a missing one has
// exists false.
FileStamp StampOf(const std::string& cp1251Path);

}  // namespace krav
