/*
 * Talks WebDAV and CalDAV to one calendar collection and parses the multistatus answers.
 * ReadServerXml screens the XML and parses it with libxml2; ParseMultistatus walks the DAV:
 * responses into items with ETags, removed hrefs, calendar paths and a sync token.
 * CalendarCollection's list (PROPFIND) and changes (REPORT sync-collection) build on it and leave
 * out the collection's own entry by comparing trimmed paths. get, put and remove act on single
 * items on the calendar's origin and map HTTP statuses onto Outcome values, with put's If-Match or
 * If-None-Match turning a concurrent change into Changed.
 */
#include "sync/caldav.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "sync/server_text.h"

namespace krav::sync {
namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCalDavNamespace = "urn:ietf:params:xml:ns:caldav";

// Matches by namespace URI, not prefix, so "d:", "D:" or a default namespace all work; a null node
// gives false.
bool Is(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), kDav) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// First direct child only; a null parent gives null, so chained lookups through a missing element
// simply end in null.
const xmlNode* Child(const xmlNode* n, const char* name) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (Is(c, name)) return c;
  return nullptr;
}

// All text of the subtree, with bytes up to ' ' (space and control characters) cut from both ends;
// bytes of 0x80 and up are kept.
std::string Text(const xmlNode* n) {
  if (!n) return {};
  xmlChar* t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  const auto notBlank = [](unsigned char c) { return c > ' '; };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notBlank));
  s.erase(std::find_if(s.rbegin(), s.rend(), notBlank).base(), s.end());
  return s;
}

// Drops every trailing "/", so "/cal/" and "/cal" compare equal; "/" itself becomes empty.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::string PathOf(const std::string& href) {
  const std::size_t scheme = href.find("://");
  if (scheme == std::string::npos) return href;
  const std::size_t path = href.find('/', scheme + 3);
  return path == std::string::npos ? "/" : href.substr(path);
}

// Only the document-type check fills refused; an answer over kMaxAnswerBytes, or one libxml2
// cannot parse, returns null with refused empty. XML_PARSE_NONET keeps the parser off the network;
// the other two flags silence its messages.
xmlDoc* ReadServerXml(const std::string& xml, std::string& refused) {
  // No document type, so no entity is ever declared or substituted: a
  // multistatus has none, and a few bytes of entities can expand to gigabytes.
  if (xml.find("<!DOCTYPE") != std::string::npos || xml.find("<!ENTITY") != std::string::npos) {
    refused = "в ответе объявлен тип документа (DOCTYPE)";
    return nullptr;
  }
  if (xml.size() > kMaxAnswerBytes) return nullptr;
  return xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "multistatus.xml", nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

bool IsCalDav(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), kCalDavNamespace) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

bool ParseMultistatus(const std::string& xml, Multistatus& out) {
  out = Multistatus();
  xmlDoc* doc = ReadServerXml(xml, out.refused);
  if (!doc) return false;
  const xmlNode* root = xmlDocGetRootElement(doc);
  // A root that is not a DAV: multistatus skips the loop and returns false with no refusal text.
  const bool ok = Is(root, "multistatus");
  if (ok) out.syncToken = Text(Child(root, "sync-token"));
  for (const xmlNode* r = ok ? root->children : nullptr; r; r = r->next) {
    if (!Is(r, "response")) continue;
    RemoteItem item;
    item.href = PathOf(Text(Child(r, "href")));
    // Responses without an href are skipped; one that is not keepable or not an absolute path
    // refuses the whole answer, keeping what was gathered before it.
    if (item.href.empty()) continue;
    if (!IsKeepableToken(item.href) || item.href[0] != '/') {
      out.refused = "недопустимый href «" + Shown(item.href) + "»";
      break;
    }
    // A response's own status, not a property's: the item is gone.
    if (Text(Child(r, "status")).find(" 404") != std::string::npos) {
      out.removed.push_back(item.href);
      continue;
    }
    bool collection = false, found = false;
    std::string token;
    for (const xmlNode* ps = r->children; ps; ps = ps->next) {
      if (!Is(ps, "propstat")) continue;
      // Properties reported under any status other than 200 are ignored.
      if (Text(Child(ps, "status")).find(" 200") == std::string::npos) continue;
      const xmlNode* prop = Child(ps, "prop");
      if (const xmlNode* etag = Child(prop, "getetag")) {
        item.etag = Text(etag);
        found = true;
      }
      if (const xmlNode* type = Child(prop, "resourcetype"); type && Child(type, "collection")) {
        collection = true;
        // A collection whose resource type also names the CalDAV calendar element is recorded as a
        // calendar.
        for (const xmlNode* c = type->children; c; c = c->next)
          if (IsCalDav(c, "calendar")) out.calendars.push_back(item.href);
      }
      if (const xmlNode* t = Child(prop, "sync-token")) token = Text(t);
    }
    // A collection never becomes an item; its sync-token stands in only when the root had none.
    // Other responses without an ETag are dropped.
    if (collection) {
      if (out.syncToken.empty()) out.syncToken = token;
    } else if (found) {
      if (!IsKeepableToken(item.etag)) {
        out.refused = "недопустимый ETag у «" + Shown(item.href) + "»";
        break;
      }
      out.items.push_back(std::move(item));
    }
  }
  // Both break paths lead here, so the document is freed whenever it was parsed.
  xmlFreeDoc(doc);
  // A token that cannot be kept is as none: the next pass lists everything.
  if (!out.syncToken.empty() && !IsKeepableToken(out.syncToken)) out.syncToken.clear();
  return ok && out.refused.empty();
}

// For callers that need only the items; the refusal text is dropped.
bool ParseMultistatus(const std::string& xml, std::vector<RemoteItem>& items) {
  Multistatus m;
  const bool ok = ParseMultistatus(xml, m);
  items = std::move(m.items);
  return ok;
}

// The trailing "/" makes the URL a folder for ResolveUrl and hrefFor; path_ is its trimmed path,
// compared with listed hrefs to leave out the collection itself.
CalendarCollection::CalendarCollection(HttpClient& http, std::string url) : http_(http), url_(std::move(url)) {
  if (url_.empty() || url_.back() != '/') url_ += '/';
  path_ = Trimmed(PathOf(url_));
  http_.pinOrigin(url_);
}

std::string CalendarCollection::At(const std::string& href) const {
  // Only the path of an href counts: an item is always on the calendar's own origin.
  return ResolveUrl(url_, PathOf(href));
}

// Each other byte becomes "_": uid "a b@c" gives the path + "a_b_c.ics", so uids differing only in
// such bytes share an href.
std::string CalendarCollection::hrefFor(const std::string& uid) const {
  // Only letters, digits and "-_." in the name, so that the server lists it
  // as it was written.
  std::string name;
  for (const unsigned char c : uid) name += std::isalnum(c) || c == '-' || c == '.' ? static_cast<char>(c) : '_';
  return PathOf(url_) + name + ".ics";
}

// PROPFIND at depth 1 asks every member's ETag, resource type and sync token; any status but 207
// is an error named after that status.
bool CalendarCollection::list(std::vector<RemoteItem>& items, std::string& error, std::string* syncToken) {
  static const std::string kBody =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/><d:sync-token/></d:prop></d:propfind>";
  const HttpResponse r =
      http_.request("PROPFIND", url_, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}, kBody);
  if (r.status == 0) {
    error = "сервер недоступен: " + r.error;
    return false;
  }
  if (r.status != 207) {
    error = r.status == 401   ? "сервер не принял имя и пароль (401)"
            : r.status == 403 ? "у этого имени нет доступа к календарю (403)"
            : r.status == 404 ? "по этому адресу нет календаря (404)"
                              : "сервер ответил " + std::to_string(r.status) + " на список событий календаря";
    return false;
  }
  Multistatus m;
  if (!ParseMultistatus(r.body, m)) {
    error = m.refused.empty() ? "ответ сервера на список событий — не WebDAV multistatus"
                              : "ответ сервера на список событий не принят: " + m.refused;
    return false;
  }
  // A server's address or a folder of calendars lists no events of its own:
  // taken for an empty calendar, every record would be sent into it.
  if (std::none_of(m.calendars.begin(), m.calendars.end(), [&](const auto& h) { return Trimmed(h) == path_; })) {
    error = "по этому адресу не календарь; выберите календарь (настройки или messctl sync --list-calendars)";
    return false;
  }
  // items is cleared only after every check has passed, so a failure leaves it as it was.
  items.clear();
  for (auto& i : m.items)
    if (Trimmed(i.href) != path_) items.push_back(std::move(i));
  if (syncToken) *syncToken = m.syncToken;
  return true;
}

// Asks a sync-collection REPORT for what changed since token. Unsupported covers any status but
// 207, an answer that is not multistatus, and one with no new token; Failed is kept for an
// unreachable server and a refused answer.
CalendarCollection::Since CalendarCollection::changes(const std::string& token, std::vector<RemoteItem>& written,
                                                      std::vector<std::string>& removed, std::string& newToken,
                                                      std::string& error) {
  std::string escaped;
  // "&", "<" and ">" are escaped so that the token cannot break out of its XML element.
  for (const char c : token) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else escaped += c;
  }
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" + escaped +
      "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>";
  const HttpResponse r =
      http_.request("REPORT", url_, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}, body);
  if (r.status == 0) {
    error = "сервер недоступен: " + r.error;
    return Since::Failed;
  }
  Multistatus m;
  if (r.status == 207 && !ParseMultistatus(r.body, m) && !m.refused.empty()) {
    error = "ответ сервера на список изменений не принят: " + m.refused;
    return Since::Failed;
  }
  if (r.status != 207 || m.syncToken.empty()) return Since::Unsupported;
  // Cleared only on Done; the other outcomes leave the outputs as they were.
  written.clear();
  removed.clear();
  for (auto& i : m.items)
    if (Trimmed(i.href) != path_) written.push_back(std::move(i));
  for (auto& h : m.removed)
    if (Trimmed(h) != path_) removed.push_back(std::move(h));
  newToken = m.syncToken;
  return Since::Done;
}

// 404 and 410 give Gone with no error text; no answer at all, or any status but 200, is Failed.
Outcome CalendarCollection::get(const std::string& href, std::string& body, std::string& etag,
                                std::string& error) {
  const HttpResponse r = http_.request("GET", At(href), {});
  if (r.status == 404 || r.status == 410) return Outcome::Gone;
  if (r.status != 200) {
    error = r.status ? "сервер ответил " + std::to_string(r.status) + " на чтение " + Shown(href)
                     : "сервер недоступен: " + r.error;
    return Outcome::Failed;
  }
  if (!r.etag.empty() && !IsKeepableToken(r.etag)) {
    error = "сервер прислал недопустимый ETag для " + Shown(href);
    return Outcome::Failed;
  }
  body = r.body;
  etag = r.etag;
  return Outcome::Done;
}

Outcome CalendarCollection::put(const std::string& href, const std::string& ics, const std::string& ifMatch,
                                std::string& etag, std::string& error) {
  std::map<std::string, std::string> headers{{"Content-Type", "text/calendar; charset=utf-8"}};
  // With no ETag to match, If-None-Match: * only creates: an item already there gives 412, as does
  // a changed ETag, and both come back as Changed.
  if (ifMatch.empty()) headers["If-None-Match"] = "*";
  else headers["If-Match"] = ifMatch;
  const HttpResponse r = http_.request("PUT", At(href), headers, ics);
  if (r.status == 412) return Outcome::Changed;
  if (r.status == 429 || r.status == 503) return Outcome::Throttled;
  if (r.status != 200 && r.status != 201 && r.status != 204) {
    error = r.status ? "сервер ответил " + std::to_string(r.status) + " на запись " + Shown(href) + ": " +
                           Shown(r.body, 200)
                     : "сервер недоступен: " + r.error;
    return Outcome::Failed;
  }
  if (!r.etag.empty() && !IsKeepableToken(r.etag)) {
    error = "сервер прислал недопустимый ETag для " + Shown(href);
    return Outcome::Failed;
  }
  etag = r.etag;
  if (etag.empty()) {
    // A server that sends no ETag with the write: asked for it.
    std::string body;
    // When that read finds the item gone, Failed comes back with error unchanged, since get sets
    // no text for Gone.
    if (get(href, body, etag, error) != Outcome::Done) return Outcome::Failed;
  }
  return Outcome::Done;
}

Outcome CalendarCollection::remove(const std::string& href, const std::string& ifMatch, std::string& error) {
  const HttpResponse r = http_.request("DELETE", At(href), {{"If-Match", ifMatch}});
  if (r.status == 412) return Outcome::Changed;
  if (r.status == 429 || r.status == 503) return Outcome::Throttled;
  if (r.status == 404 || r.status == 410) return Outcome::Gone;
  if (r.status != 200 && r.status != 204) {
    error = r.status ? "сервер ответил " + std::to_string(r.status) + " на удаление " + Shown(href)
                     : "сервер недоступен: " + r.error;
    return Outcome::Failed;
  }
  return Outcome::Done;
}

}  // namespace krav::sync
