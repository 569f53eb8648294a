/*
 * Fills a stamp from stat of the filesystem form of the path; a failing stat leaves the default
 * stamp with exists false. Both times become nanoseconds since the epoch.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

#include "platform/files.h"

namespace krav {

FileStamp StampOf(const std::string& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(FsPath(path).c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

}  // namespace krav
