/*
 * Sends one HTTP request at a time over a single reused libcurl handle and collects its status,
 * body, ETag and Location. request first asks refusal whether the URL may be used (scheme,
 * plain-text password, pinned origin, cancel or deadline). prepare then sets the options and
 * headers, and the Collect, Header and Progress callbacks fill the response or stop the transfer.
 * Split, OriginOf and ResolveUrl give the normalised origins by which pinOrigin and refusal keep
 * every request on one server.
 */
#include "sync/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace krav::sync {
namespace {

struct Body {
  std::string& bytes;
  bool tooLong = false;
};

// Returning fewer bytes than were received makes libcurl abort with a write error; tooLong lets
// request report the size instead of that error.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
  Body& body = *static_cast<Body*>(target);
  if (body.bytes.size() + size * count > kMaxAnswerBytes) {
    body.tooLong = true;
    return 0;  // ends the transfer
  }
  body.bytes.append(data, size * count);
  return size * count;
}

// Called once per header line, the status line included; only ETag and Location are kept, names
// matched in any case, values cut of surrounding whitespace and the trailing CRLF.
std::size_t Header(char* data, std::size_t size, std::size_t count, void* target) {
  const std::string line(data, size * count);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "etag" || name == "location") {
      std::string value = line.substr(colon + 1);
      const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
      value.erase(value.begin(), std::find_if(value.begin(), value.end(), notBlank));
      value.erase(std::find_if(value.rbegin(), value.rend(), notBlank).base(), value.end());
      HttpResponse& r = *static_cast<HttpResponse*>(target);
      (name == "etag" ? r.etag : r.location) = value;
    }
  }
  return size * count;
}

// scheme://host[:port]/path split at the path.
struct UrlParts {
  std::string scheme, host, origin, path;
};

UrlParts Split(const std::string& url) {
  UrlParts p;
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return p;
  p.scheme = url.substr(0, schemeEnd);
  std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t pathStart = std::min(url.find('/', hostStart), url.size());
  p.origin = url.substr(0, pathStart);
  p.path = pathStart < url.size() ? url.substr(pathStart) : "/";
  std::string authority = url.substr(hostStart, pathStart - hostStart);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[') {
    p.host = authority.substr(1, authority.find(']') - 1);
  } else {
    p.host = authority.substr(0, authority.find(':'));
  }
  std::transform(p.host.begin(), p.host.end(), p.host.begin(), [](unsigned char c) { return std::tolower(c); });
  return p;
}

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, so a cancel or a passed
// deadline stops even a transfer already under way.
int Progress(void* client, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const HttpClient*>(client)->stopped() ? 1 : 0;
}

std::string DefaultPort(const std::string& scheme) { return scheme == "https" ? "443" : "80"; }

}  // namespace

bool TransportIsSafe(const std::string& url) {
  const UrlParts p = Split(url);
  if (p.scheme == "https") return true;
  if (p.scheme != "http") return false;
  // A loopback address itself, not a name that merely begins like one.
  in_addr v4{};
  if (::inet_pton(AF_INET, p.host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return p.host == "localhost" || p.host == "::1";
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  if (reference.find("://") != std::string::npos) return reference;
  const UrlParts p = Split(base);
  if (!reference.empty() && reference[0] == '/') return p.origin + reference;
  const std::string dir = p.path.substr(0, p.path.rfind('/') + 1);
  return p.origin + dir + reference;
}

std::string OriginOf(const std::string& url) {
  const UrlParts p = Split(url);
  if ((p.scheme != "http" && p.scheme != "https") || p.host.empty()) return {};
  std::string authority = p.origin.substr(p.scheme.size() + 3);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  const std::size_t close = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  const bool hasPort = colon != std::string::npos && (close == std::string::npos || colon > close);
  const std::string port = hasPort ? authority.substr(colon + 1) : DefaultPort(p.scheme);
  const std::string host = p.host.find(':') != std::string::npos ? "[" + p.host + "]" : p.host;
  return p.scheme + "://" + host + ":" + (port.empty() ? DefaultPort(p.scheme) : port);
}

// An empty result, from a URL that is not http or https, leaves requests unpinned, since refusal
// compares only against a non-empty origin.
void HttpClient::pinOrigin(const std::string& url) { origin_ = OriginOf(url); }

bool HttpClient::stopped() const {
  return (cancel_ && cancel_->load()) || std::chrono::steady_clock::now() >= deadline_;
}

struct HttpClient::Handle {
  CURL* curl = nullptr;
};

HttpClient::HttpClient(std::string login, std::string password, bool allowInsecure)
    : handle_(std::make_unique<Handle>()),
      login_(std::move(login)),
      password_(std::move(password)),
      allowInsecure_(allowInsecure) {
  // curl_global_init is not thread-safe, so it runs once per process however many clients are
  // made.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  handle_->curl = curl_easy_init();
}

HttpClient::~HttpClient() {
  if (handle_->curl) curl_easy_cleanup(handle_->curl);
}

// An empty string lets the request go; the checks run in order and the first that fails names the
// reason. Without a login, plain http may reach any host.
std::string HttpClient::refusal(const std::string& url) const {
  if (!handle_->curl) return "libcurl не запустилась";
  const UrlParts parts = Split(url);
  if (parts.scheme != "http" && parts.scheme != "https") return "адрес должен начинаться с http:// или https://";
  if (!login_.empty() && !allowInsecure_ && !TransportIsSafe(url))
    return "пароль не отправляется открытым текстом по http на другой компьютер: нужен https "
           "(или [Sync] AllowInsecure=1)";
  if (!origin_.empty() && OriginOf(url) != origin_)
    return "адрес " + parts.origin + " — не сервер календаря " + origin_ + ": запрос не отправлен";
  if (stopped()) return cancel_ && cancel_->load() ? "прервано" : "синхронизация длилась слишком долго и прервана";
  return {};
}

curl_slist* HttpClient::prepare(const std::string& method, const std::string& url,
                                const std::map<std::string, std::string>& headers, const std::string& body) {
  CURL* c = handle_->curl;
  // The handle is reused, so the reset clears the previous request's options; a body or header
  // list from it must not leak into this one.
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirections come back to the caller instead of being followed, so a Location can be checked
  // against the origin before anything is sent there.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  if (!login_.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, login_.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
  }
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  // PUT, PROPFIND and REPORT always carry a body, an empty one if need be; body.c_str() stays
  // valid because request holds the caller's body through the perform.
  if (!body.empty() || method == "PUT" || method == "PROPFIND" || method == "REPORT") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  // Returned so that request frees it after the perform, as libcurl reads it during the transfer.
  return list;
}

HttpResponse HttpClient::request(const std::string& method, const std::string& url,
                                 const std::map<std::string, std::string>& headers, const std::string& body) {
  HttpResponse r;
  // A refusal returns before any network use, with the reason in error and no status read.
  r.error = refusal(url);
  if (!r.error.empty()) return r;
  CURL* c = handle_->curl;
  curl_slist* list = prepare(method, url, headers, body);
  Body answer{r.body};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
  const CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(list);
  if (code != CURLE_OK) {
    // Size is tested first because the write abort also surfaces as a libcurl error; an abort by
    // the callback without a cancel means the deadline passed. kMaxAnswerBytes >> 20 gives the
    // limit in whole mebibytes, rounded down.
    r.error = answer.tooLong ? "ответ сервера больше " + std::to_string(kMaxAnswerBytes >> 20) + " МБ; не принят"
              : code == CURLE_ABORTED_BY_CALLBACK && !(cancel_ && cancel_->load())
                  ? "синхронизация длилась слишком долго и прервана"
              : code == CURLE_ABORTED_BY_CALLBACK ? "прервано"
                                                  : curl_easy_strerror(code);
    // No partial body is returned, and the status is left unread, as on a refusal.
    r.body.clear();
    return r;
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  return r;
}

}  // namespace krav::sync
