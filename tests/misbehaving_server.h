// A CalDAV calendar of the tests' own, in this process on 127.0.0.1, that
// can be made to misbehave as servers on the internet can: a hook answers a
// chosen request with chosen bodies, statuses and headers, or drops the
// connection, and another runs after the calendar took a request in (to
// kill the client at that moment, say). Every request is recorded with its
// credentials, so that a test can tell what reached which address.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace krav::test {

struct HttpRequest {
  int number = 0;  // from 1, in the order they came
  std::string method, path, host, authorization;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpAnswer {
  int status = 200;
  std::map<std::string, std::string> headers;
  std::string body;
  bool drop = false;    // the connection closed without an answer
  bool takeIn = false;  // with drop: the calendar takes the request in first
};

class MisbehavingServer {
 public:
  MisbehavingServer();
  ~MisbehavingServer();
  MisbehavingServer(const MisbehavingServer&) = delete;
  MisbehavingServer& operator=(const MisbehavingServer&) = delete;

  const std::string& failure() const { return failure_; }  // empty when listening
  std::string origin() const;                              // "http://127.0.0.1:PORT"
  std::string url() const { return origin() + "/cal/"; }

  // Answers a request in the calendar's place when it gives an answer.
  void setHook(std::function<std::optional<HttpAnswer>(const HttpRequest&)> hook);
  // Runs after the calendar took a request in, before its answer is sent.
  void setAfter(std::function<void(const HttpRequest&)> after);

  std::vector<HttpRequest> requests() const;
  // The most requests under way at once since the last reset.
  int maxInFlight() const { return maxInFlight_; }
  void resetInFlight() { maxInFlight_ = inFlight_.load(); }
  int requestCount() const;
  // The calendar's events: href to body.
  std::map<std::string, std::string> events() const;
  void putEvent(const std::string& href, const std::string& body);
  void clearEvents();

 private:
  struct Event {
    std::string etag, body;
  };
  void acceptLoop();
  void serve(int fd);
  HttpAnswer calendar(const HttpRequest& r);
  HttpAnswer listing();

  std::string failure_;
  int port_ = 0, listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> inFlight_{0}, maxInFlight_{0};
  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<int> clients_;
  std::vector<HttpRequest> requests_;
  std::map<std::string, Event> events_;
  int nextEtag_ = 1;
  std::function<std::optional<HttpAnswer>(const HttpRequest&)> hook_;
  std::function<void(const HttpRequest&)> after_;
  std::thread acceptThread_;
};

}  // namespace krav::test
