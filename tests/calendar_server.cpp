/*
 * Starts a CalDAV server for one test on a loopback port, with a fresh temporary folder, and keeps
 * the calendar URL, login and password the test needs. Radicale and Xandikos are spawned directly,
 * with their output going to server.log in that folder. The constructor then polls the port until
 * a connect succeeds, the child exits, or 30 seconds pass. DAViCal is instead started and stopped
 * through a bash script that Script runs and waits for. Every failure is left in failure_ rather
 * than thrown, so the object is always constructed and stop() and the destructor can still clean
 * up.
 */
#include "calendar_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "sync/http.h"

// Passed to posix_spawn so that each child inherits the test's environment.
extern char** environ;

namespace krav::test {
namespace {

bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Binding with sin_port left at 0 makes the kernel pick an unused port, which getsockname reads
// back; the socket is closed before returning, so nothing holds the port afterwards.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

CalendarServer::CalendarServer(std::string kind) : kind_(std::move(kind)) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char tmpl[] = "/tmp/krav-caldav-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    failure_ = "no temporary folder";
    return;
  }
  dir_ = tmpl;
  const int port = FreePort();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  // DAViCal takes its own path; startDavical sets the URL and credentials.
  if (kind_ == "davical") {
    startDavical(port);
    return;
  }
  std::vector<std::string> args;
  if (kind_ == "radicale") {
    login_ = "test";
    password_ = "secret";
    // One htpasswd line in plain text, "test:secret", which matches "--auth-htpasswd-encryption
    // plain" below.
    std::ofstream(dir_ + "/users") << login_ << ":" << password_ << "\n";
    args = {"/usr/bin/radicale",
            "--server-hosts",
            "127.0.0.1:" + std::to_string(port),
            "--storage-filesystem-folder",
            dir_ + "/store",
            "--auth-type",
            "htpasswd",
            "--auth-htpasswd-filename",
            dir_ + "/users",
            "--auth-htpasswd-encryption",
            "plain"};
    url_ = origin + "/test/cal/";
  } else {
    // Xandikos gets no credentials here, so login_ and password_ stay empty.
    args = {"/usr/bin/xandikos", "--defaults", "-d", dir_ + "/data", "-l", "127.0.0.1", "-p",
            std::to_string(port)};
    url_ = origin + "/user/calendars/calendar/";
  }
  // argv points into the strings in args, so args must stay unchanged until posix_spawn has
  // returned; the trailing nullptr ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = dir_ + "/server.log";
  // In the child, fd 1 opens server.log, truncated for each server, and the dup2 then sends fd 2
  // to the same file.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn returns an error number instead of setting errno, and 0 on success.
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // Reset so that stop() never signals a pid that was not spawned.
    pid_ = -1;
    failure_ = "cannot start " + args[0] + " (scripts/deps.sh installs it)";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Listening(port)) {
    int status = 0;
    // With WNOHANG, waitpid returns the pid only if the child has already exited; that call reaps
    // it, so pid_ is cleared and stop() does not signal it.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      failure_ = kind_ + " stopped at once; see " + log;
      return;
    }
    // On timeout pid_ stays set, so stop() still terminates the child.
    if (std::chrono::steady_clock::now() > deadline) {
      failure_ = kind_ + " did not listen on port " + std::to_string(port) + " within 30 s";
      return;
    }
    // At 50 ms per poll, the 30-second deadline allows about 600 attempts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Radicale starts with empty storage, so the collection in url_ is created here; any status
  // other than 201 is recorded as a failure.
  if (kind_ == "radicale") {
    sync::HttpClient http(login_, password_, false);
    const sync::HttpResponse r = http.request("MKCALENDAR", url_, {});
    if (r.status != 201) failure_ = "MKCALENDAR answered " + std::to_string(r.status) + " " + r.error;
  }
}

// Runs a command and waits for it. Its output is appended to log, so several runs share
// server.log. Returns the exit code, or -1 when the spawn or the wait fails or the child did not
// exit normally.
static int Script(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  // The copy gives non-const strings whose data() can fill argv, which posix_spawn takes as char*.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Short-circuit: waitpid is not called when the spawn failed.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CalendarServer::startDavical(int port) {
  // PostgreSQL and Apache run as users of their own: the folder must let them in.
  ::chmod(dir_.c_str(), 0755);
  login_ = "admin";
  // The password is derived from the port, so port 41234 gives "krav-test-41234".
  password_ = "krav-test-" + std::to_string(port);
  url_ = "http://127.0.0.1:" + std::to_string(port) + "/caldav.php/admin/calendar/";
  const std::string script = std::string(KRAV_SOURCE_DIR) + "/tests/servers/davical.sh";
  const std::string log = dir_ + "/server.log";
  // The script gets the action, the DAViCal folder inside dir_, the port and the password.
  if (Script({"/bin/bash", script, "start", dir_ + "/davical", std::to_string(port), password_}, log) != 0) {
    failure_ = "DAViCal did not start (scripts/deps.sh installs it); see " + log;
    return;
  }
  // Set before MKCALENDAR, so a failed MKCALENDAR still lets stop() run the script's stop action.
  davical_ = true;
  sync::HttpClient http(login_, password_, false);
  const sync::HttpResponse r = http.request("MKCALENDAR", url_, {});
  if (r.status != 201) failure_ = "MKCALENDAR answered " + std::to_string(r.status) + " " + r.error;
}

// Both flags are cleared, so a second call does nothing.
void CalendarServer::stop() {
  if (davical_) {
    Script({"/bin/bash", std::string(KRAV_SOURCE_DIR) + "/tests/servers/davical.sh", "stop", dir_ + "/davical"},
           dir_ + "/server.log");
    davical_ = false;
  }
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

// The server is stopped first so that it no longer writes into the folder; dir_ is empty when
// mkdtemp failed, and the error_code overload never throws.
CalendarServer::~CalendarServer() {
  stop();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

}  // namespace krav::test
