// HTTP for the calendar synchronisation, over libcurl: one connection kept
// for a pass, certificates checked, Basic authentication sent over plain
// http only to a loopback address unless insecure transport is allowed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

struct curl_slist;

namespace krav::sync {

// The largest answer read: a longer one is refused, so that what a server
// sends cannot take more memory than a large calendar's listing.
constexpr std::size_t kMaxAnswerBytes = 32u << 20;

struct HttpResponse {
  long status = 0;       // 0: no answer (error says why)
  std::string error;     // the transport's failure, never holding the password
  std::string etag;      // the ETag header, as sent
  std::string location;  // the Location header of a redirection, as sent
  std::string body;
};

class HttpClient {
 public:
  HttpClient(std::string login, std::string password, bool allowInsecure);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // headers: name to value. A refused transport (Basic authentication over
  // plain http to another host) answers status 0 with the reason.
  HttpResponse request(const std::string& method, const std::string& url,
                       const std::map<std::string, std::string>& headers, const std::string& body = {});
  // A flag that, once set, ends the request under way within a moment and
  // refuses the next ones (status 0).
  void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }
  // The one origin (scheme, host and port) requests may go to: any other URL
  // is refused before anything is sent, so that no text from a server can
  // take the login and password elsewhere.
  void pinOrigin(const std::string& url);
  // The moment after which every request is refused and the one under way
  // ends: the bound on a whole pass's time.
  void setDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
  // Cancelled or past the deadline.
  bool stopped() const;

 private:
  // Why a request to `url` is not sent; empty when it may be.
  std::string refusal(const std::string& url) const;
  // The handle set up for one request; the header list is the caller's to free.
  curl_slist* prepare(const std::string& method, const std::string& url,
                      const std::map<std::string, std::string>& headers, const std::string& body);
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::string login_, password_;
  bool allowInsecure_;
  std::string origin_;
  const std::atomic<bool>* cancel_ = nullptr;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

// Whether a URL may carry the password: https, or http to a loopback address.
bool TransportIsSafe(const std::string& url);

// The URL of a reference (an absolute path or a whole URL) met at base.
std::string ResolveUrl(const std::string& base, const std::string& reference);

// "scheme://host:port" of a URL, lower-cased, the port always written;
// empty when it is no http(s) URL.
std::string OriginOf(const std::string& url);

}  // namespace krav::sync
