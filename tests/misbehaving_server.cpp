/*
 * Runs a small HTTP/1.1 server on a loopback port the kernel picks, with one thread accepting and
 * one thread per connection. Each connection thread reads requests in turn, records each under
 * mutex_, offers it to the hook and otherwise answers from an in-memory calendar of events keyed
 * by path, each with a numbered ETag. The hook and after callbacks are copied under the lock and
 * called outside it, so they may call the server's own locked methods. The destructor stops
 * accepting first, then wakes and joins every connection thread.
 */
#include "misbehaving_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace krav::test {
namespace {

constexpr std::size_t kMaxRequest = 64u << 20;

// Loops because send may write only part of the bytes; MSG_NOSIGNAL turns a peer that has closed
// into an error rather than a SIGPIPE that would kill the test process.
bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Strips spaces and tabs on the left and spaces, tabs and CR on the right, so " text/calendar\r"
// becomes "text/calendar"; an all-blank value becomes empty.
std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// One request read from the connection, false when it closed.
bool ReadRequest(int fd, std::string& pending, HttpRequest& r) {
  std::size_t end;
  char buf[65536];
  while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Gives up when the peer closed, recv failed, or more than kMaxRequest bytes arrived without a
    // blank line; pending keeps bytes past the previous request, so a pipelined one needs no recv.
    if (n <= 0 || pending.size() > kMaxRequest) return false;
    pending.append(buf, static_cast<std::size_t>(n));
  }
  const std::string head = pending.substr(0, end);
  pending.erase(0, end + 4);
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  // From "PUT /cal/a.ics HTTP/1.1" the method is "PUT" and the path is the text between the first
  // and last space, "/cal/a.ics".
  r.method = first.substr(0, first.find(' '));
  r.path = first.substr(r.method.size() + 1, first.rfind(' ') - r.method.size() - 1);
  // Each pass takes the text between one CRLF and the next; lines without a colon are skipped,
  // names are lowered, and a repeated header keeps its last value.
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) r.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    lineEnd = next;
  }
  r.host = r.headers["host"];
  r.authorization = r.headers["authorization"];
  const std::size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
  while (pending.size() < length) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending.append(buf, static_cast<std::size_t>(n));
  }
  r.body = pending.substr(0, length);
  pending.erase(0, length);
  return true;
}

std::string Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 207: return "Multi-Status";
    case 404: return "Not Found";
    case 412: return "Precondition Failed";
    default: return "Status";
  }
}

}  // namespace

MisbehavingServer::MisbehavingServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The zeroed address has port zero, so the kernel picks a free port and getsockname reads it
  // back; any failure leaves failure_ set and starts no thread.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    failure_ = "the test server could not listen on 127.0.0.1";
    return;
  }
  port_ = ntohs(a.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

MisbehavingServer::~MisbehavingServer() {
  // Shutting down the listening socket makes accept4 fail so acceptLoop returns; joining that
  // thread first means no new connection thread appears while the others are woken.
  stopping_ = true;
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each shutdown makes that connection's blocked recv return, so serve leaves its loop and the
    // joins below finish.
    for (const int fd : clients_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : threads_) t.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

std::string MisbehavingServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void MisbehavingServer::setHook(std::function<std::optional<HttpAnswer>(const HttpRequest&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = std::move(hook);
}

void MisbehavingServer::setAfter(std::function<void(const HttpRequest&)> after) {
  std::lock_guard<std::mutex> lock(mutex_);
  after_ = std::move(after);
}

std::vector<HttpRequest> MisbehavingServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int MisbehavingServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::map<std::string, std::string> MisbehavingServer::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, std::string> out;
  for (const auto& [href, e] : events_) out[href] = e.body;
  return out;
}

void MisbehavingServer::putEvent(const std::string& href, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_[href] = {"\"" + std::to_string(nextEtag_++) + "\"", body};
}

void MisbehavingServer::clearEvents() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
}

void MisbehavingServer::acceptLoop() {
  while (!stopping_) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_ || errno != EINTR) return;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    clients_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void MisbehavingServer::serve(int fd) {
  std::string pending;
  HttpRequest r;
  while (!stopping_ && ReadRequest(fd, pending, r)) {
    std::function<std::optional<HttpAnswer>(const HttpRequest&)> hook;
    std::function<void(const HttpRequest&)> after;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Numbered under the same lock as the push, so number n is the request at index n-1 of
      // requests_.
      r.number = static_cast<int>(requests_.size()) + 1;
      requests_.push_back(r);
      hook = hook_;
      after = after_;
    }
    const int now = ++inFlight_;
    // compare_exchange_weak reloads seen when it fails, so the loop ends once maxInFlight_ holds
    // now or a larger value from another thread; with a maximum of 2 and now 3, it stores 3.
    for (int seen = maxInFlight_; now > seen && !maxInFlight_.compare_exchange_weak(seen, now);) {
    }
    std::optional<HttpAnswer> answer = hook ? hook(r) : std::nullopt;
    // With no hook answer, or a drop that takes the request in, the calendar applies the request;
    // the drop flag is carried over so the connection still closes unanswered.
    if (!answer || (answer->drop && answer->takeIn)) {
      const bool drop = answer && answer->drop;
      answer = calendar(r);
      answer->drop = drop;
    }
    // Runs after the calendar applied the request and before any reply byte is sent, dropped
    // requests included.
    if (after) after(r);
    --inFlight_;
    if (answer->drop) break;
    std::string head = "HTTP/1.1 " + std::to_string(answer->status) + " " + Reason(answer->status) + "\r\n";
    // A Content-Length set by the hook is sent as given; otherwise the body's size is used.
    if (!answer->headers.count("Content-Length"))
      answer->headers["Content-Length"] = std::to_string(answer->body.size());
    for (const auto& [name, value] : answer->headers) head += name + ": " + value + "\r\n";
    if (!SendAll(fd, head + "\r\n" + answer->body)) break;
    // Reset because ReadRequest only adds to the headers map, so the previous request's headers
    // would otherwise carry over.
    r = HttpRequest();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  clients_.erase(std::find(clients_.begin(), clients_.end(), fd));
  ::close(fd);
}

// Reached only from calendar with mutex_ held, so it reads events_ without locking; locking here
// would deadlock on the non-recursive mutex.
HttpAnswer MisbehavingServer::listing() {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
      "<d:response><d:href>/cal/</d:href><d:propstat><d:prop>"
      "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  for (const auto& [href, e] : events_)
    body += "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + e.etag +
            "</d:getetag><d:resourcetype/></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  body += "</d:multistatus>";
  return {207, {{"Content-Type", "application/xml; charset=utf-8"}}, body};
}

HttpAnswer MisbehavingServer::calendar(const HttpRequest& r) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (r.path.rfind("/cal/", 0) != 0) return {404, {}, {}};
  if (r.method == "PROPFIND") return r.path == "/cal/" ? listing() : HttpAnswer{404, {}, {}};
  const auto it = events_.find(r.path);
  // Names are looked up in lower case as ReadRequest stored them; a missing header reads as empty,
  // the same as an empty one.
  const auto header = [&](const char* name) {
    const auto h = r.headers.find(name);
    return h == r.headers.end() ? std::string() : h->second;
  };
  if (r.method == "GET") {
    if (it == events_.end()) return {404, {}, {}};
    return {200, {{"ETag", it->second.etag}, {"Content-Type", "text/calendar"}}, it->second.body};
  }
  if (r.method == "PUT") {
    // If-None-Match "*" refuses to overwrite an existing event; If-Match must equal the current
    // ETag exactly, quotes included, and fails on a missing event.
    if (header("if-none-match") == "*" && it != events_.end()) return {412, {}, {}};
    if (!header("if-match").empty() && (it == events_.end() || it->second.etag != header("if-match")))
      return {412, {}, {}};
    const std::string etag = "\"" + std::to_string(nextEtag_++) + "\"";
    const bool created = it == events_.end();
    events_[r.path] = {etag, r.body};
    return {created ? 201 : 204, {{"ETag", etag}}, {}};
  }
  if (r.method == "DELETE") {
    if (it == events_.end()) return {404, {}, {}};
    if (!header("if-match").empty() && it->second.etag != header("if-match")) return {412, {}, {}};
    events_.erase(it);
    return {204, {}, {}};
  }
  // Methods other than PROPFIND, GET, PUT and DELETE get 501.
  return {501, {}, {}};
}

}  // namespace krav::test
