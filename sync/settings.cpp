/*
 * Reads and writes the [Sync] section of the user's settings file and keeps the password either in
 * the Secret Service or in a private file in the data directory. Reading the password tries the
 * Secret Service first and falls back to the file; saving tries the service first and writes the
 * file only where the service refused, recording in [Sync] Keyring which of the two holds it, so
 * that PasswordKept can answer without asking the service. CheckCalendar puts the settings and the
 * password together in one listing request to the calendar.
 */
#include "sync/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "sync/caldav.h"
#include "sync/secret.h"

namespace krav::sync {
namespace {

// Strips spaces and tabs at both ends only; a string of nothing but them gives the empty string,
// e.g. " 15\t" becomes "15".
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

std::string PasswordFile(const std::string& dataDir) { return dataDir + "sync.pass"; }

bool ReadSyncSettings(const std::string& dataDir, SyncSettings& s, std::string& error) {
  const std::string ini = shell::UserSettingsFile(dataDir);
  std::string interval, insecure;
  // Each key falls back to its default when absent (Interval 15, AllowInsecure 0); only a file
  // that cannot be read fails here.
  if (!ReadIniStringChecked(ini, "Sync", "Url", "", s.url) ||
      !ReadIniStringChecked(ini, "Sync", "Login", "", s.login) ||
      !ReadIniStringChecked(ini, "Sync", "Interval", "15", interval) ||
      !ReadIniStringChecked(ini, "Sync", "AllowInsecure", "0", insecure)) {
    error = "файл настроек " + Cp1251ToUtf8(ini) + " не читается";
    return false;
  }
  s.url = Trim(s.url);
  if (!s.url.empty() && s.url.rfind("http://", 0) != 0 && s.url.rfind("https://", 0) != 0) {
    error = "[Sync] Url должен начинаться с http:// или https://";
    return false;
  }
  interval = Trim(interval);
  // Six digits at most keeps stoi within int range (999999 at most), and with no sign or space
  // allowed stoi cannot throw here; "0" is kept and means passes only by hand.
  const bool digits =
      !interval.empty() && interval.size() <= 6 && interval.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    error = "[Sync] Interval должен быть целым числом минут (0 — только вручную)";
    return false;
  }
  s.interval = std::stoi(interval);
  // Only exactly "1" after trimming turns insecure connections on; any other value, "yes"
  // included, leaves them off.
  s.allowInsecure = Trim(insecure) == "1";
  return true;
}

bool ReadSyncPassword(const std::string& dataDir, const SyncSettings& settings, std::string& password,
                      std::string& error) {
  // A Secret Service miss or absence falls through to the file, which in turn gives an empty
  // password without error when it does not exist.
  if (LookupSecret(settings.url, settings.login, password) == SecretStatus::Found) return true;
  return ReadPasswordFile(dataDir, password, error);
}

bool ReadPasswordFile(const std::string& dataDir, std::string& password, std::string& error) {
  password.clear();
  const std::string path = FsPath(PasswordFile(dataDir));
  // Opened without waiting: a named pipe in its place must not hang the pass.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // A missing file is not an error: the password is simply empty. Any other open failure, a
  // symbolic link refused by O_NOFOLLOW included, is.
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = "файл пароля " + path + " не открывается (он должен быть обычным файлом)";
    return false;
  }
  struct stat st {};
  const bool statOk = ::fstat(fd, &st) == 0;
  // Checked on the opened descriptor, so the file examined is the one read: a regular file owned
  // by the real user with no group or other permission bits.
  if (!statOk || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    error = "файл пароля " + path +
            " должен быть обычным файлом, принадлежать вам и быть закрыт для остальных (chmod 600)";
    return false;
  }
  // One byte more than a password may have, to tell a longer file.
  char buf[kMaxPasswordBytes + 1];
  std::size_t got = 0;
  // Reads until end of file or until the buffer of kMaxPasswordBytes + 1 bytes is full, retrying
  // reads interrupted by a signal.
  while (got < sizeof buf) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      error = "файл пароля " + path + " не читается";
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Filling the extra byte means the file is longer than any password: with the 4096 limit, a
  // 4097-byte file is refused rather than cut to 4096.
  if (got > kMaxPasswordBytes) {
    error = "файл пароля " + path + " длиннее " + std::to_string(kMaxPasswordBytes) + " байт: это не пароль";
    return false;
  }
  // Every trailing CR and LF is then stripped, so a file holding "secret\r\n" gives "secret"; a
  // kept password cannot end in those characters.
  password.assign(buf, got);
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  return true;
}

bool SaveSyncSettings(const std::string& dataDir, const SyncSettings& s, std::string& error) {
  const std::string ini = shell::UserSettingsFile(dataDir);
  // Only Url, Login and Interval are written; AllowInsecure and Keyring keep whatever the file
  // already holds.
  if (!WriteIniString(ini, "Sync", "Url", s.url) || !WriteIniString(ini, "Sync", "Login", s.login) ||
      !WriteIniString(ini, "Sync", "Interval", std::to_string(s.interval))) {
    error = "файл настроек " + Cp1251ToUtf8(ini) + " не записан";
    return false;
  }
  return true;
}

bool PasswordKept(const std::string& dataDir) {
  // Decided by the file's presence or the Keyring mark alone; a file that exists but cannot be
  // read still counts as kept.
  return FileExists(PasswordFile(dataDir)) ||
         ReadIniString(shell::UserSettingsFile(dataDir), "Sync", "Keyring", "0") == "1";
}

bool SaveSyncPassword(const std::string& dataDir, const SyncSettings& s, const std::string& password,
                      std::string& error) {
  const std::string ini = shell::UserSettingsFile(dataDir);
  const std::string path = FsPath(PasswordFile(dataDir));
  // Removing an absent file counts as success, so the callers below need not check first.
  auto removeFile = [&] {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      error = "файл пароля " + path + " не удалён";
      return false;
    }
    return true;
  };
  // An empty password is removed everywhere: the keyring item, the file, then the mark, stopping
  // at the first failure of the last two.
  if (password.empty()) {
    ClearSecret(s.url, s.login);
    return removeFile() && WriteIniString(ini, "Sync", "Keyring", "0");
  }
  // Once the service holds it, the mark goes to 1 and any older file is removed, so the password
  // is kept in one place only.
  if (StoreSecret(s.url, s.login, password) == SecretStatus::Found) {
    if (!WriteIniString(ini, "Sync", "Keyring", "1")) {
      error = "файл настроек " + Cp1251ToUtf8(ini) + " не записан";
      return false;
    }
    return removeFile();
  }
  // The service was absent or refused: the mark goes to 0 before the file is written, so it never
  // claims a keyring item that was not stored.
  if (!WriteIniString(ini, "Sync", "Keyring", "0")) {
    error = "файл настроек " + Cp1251ToUtf8(ini) + " не записан";
    return false;
  }
  const std::string* given = &password;
  // Written whole into a new file that only the user can read, then moved
  // into place: the password is never readable by others, not for a moment.
  const std::string tmp = path + ".new";
  ::unlink(tmp.c_str());
  // O_EXCL with mode 0600 creates a fresh file only the owner can read, after any leftover
  // temporary file was unlinked just above; O_NOFOLLOW refuses a link put in its place.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = fd >= 0;
  if (ok) {
    const std::string text = *given + "\n";
    // A short write counts as failure; fsync and close run regardless and are folded into ok, so
    // the bytes are on disk before the rename makes them the password file.
    ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  // The rename replaces any old file in one step; on any failure the temporary file is removed so
  // no partial copy is left.
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    error = "файл пароля " + path + " не записан";
    return false;
  }
  return true;
}

CheckResult CheckCalendar(const SyncSettings& settings, const std::string& password) {
  if (settings.url.empty()) return {false, "Адрес календаря не задан."};
  // One listing of the collection with the given login and password; the number of items goes into
  // the message, and a failed listing's error text is passed on as it stands.
  HttpClient http(settings.login, password, settings.allowInsecure);
  CalendarCollection calendar(http, settings.url);
  std::vector<RemoteItem> items;
  std::string error;
  if (!calendar.list(items, error)) return {false, "Календарь не отвечает: " + error + "."};
  return {true, "Календарь отвечает: событий в нём " + std::to_string(items.size()) + "."};
}

}  // namespace krav::sync
