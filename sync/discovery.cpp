/*
 * Finds the event calendars behind an address with WebDAV PROPFIND requests. DiscoverCalendars
 * pins the client to the address's origin and asks the address itself, returning it when it is a
 * calendar. Otherwise FindHome reaches the calendar home through the principal that the address or
 * the well-known path names, and a depth-1 PROPFIND of that home lists its calendars. Finder sends
 * each request and follows redirections only within the origin, and Parse with ReadProp turns each
 * multistatus response into a Resource.
 */
#include "sync/discovery.h"

#include <libxml/tree.h>

#include <cstring>

#include "sync/caldav.h"
#include "sync/server_text.h"

namespace krav::sync {
namespace {

// What a PROPFIND says of one resource.
struct Resource {
  std::string href;
  bool calendar = false;
  bool events = true;  // holds events (or does not say which components it takes)
  std::string principal, home, name;
};

// True only for an element in the "DAV:" namespace with that local name; null, non-element and
// unnamespaced nodes give false, so a prefix alone never matches.
bool IsDav(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), "DAV:") == 0 &&
         std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// xmlNodeGetContent joins all text under the node, then spaces, tabs and line breaks are cut from
// both ends: "  /cal/\r\n" becomes "/cal/", and blank or null input gives an empty string.
std::string Text(const xmlNode* n) {
  xmlChar* t = n ? xmlNodeGetContent(n) : nullptr;
  std::string s = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  const std::size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The path of the href inside a property (current-user-principal and the like).
std::string HrefIn(const xmlNode* prop) {
  for (const xmlNode* c = prop ? prop->children : nullptr; c; c = c->next)
    if (IsDav(c, "href")) return PathOf(Text(c));
  return {};
}

void ReadProp(const xmlNode* p, Resource& r) {
  if (IsDav(p, "resourcetype")) {
    for (const xmlNode* c = p->children; c; c = c->next) r.calendar = r.calendar || IsCalDav(c, "calendar");
  } else if (IsDav(p, "current-user-principal")) {
    r.principal = HrefIn(p);
  } else if (IsCalDav(p, "calendar-home-set")) {
    r.home = HrefIn(p);
  } else if (IsDav(p, "displayname")) {
    r.name = Shown(Text(p), 80);
  } else if (IsCalDav(p, "supported-calendar-component-set")) {
    // Once the server names its component set, the collection holds events only if a VEVENT comp
    // is listed: VTODO with VEVENT gives true, VTODO alone false.
    r.events = false;
    for (const xmlNode* c = p->children; c; c = c->next)
      if (IsCalDav(c, "comp") && Text(c).empty()) {
        xmlChar* name = xmlGetProp(c, reinterpret_cast<const xmlChar*>("name"));
        r.events = r.events || (name && std::strcmp(reinterpret_cast<const char*>(name), "VEVENT") == 0);
        xmlFree(name);
      }
  }
}

bool Parse(const std::string& xml, std::vector<Resource>& out, std::string& error) {
  std::string refused;
  xmlDoc* doc = ReadServerXml(xml, refused);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
  // A missing document, one ReadServerXml refused, or any root but DAV multistatus ends here, with
  // the refusal's reason appended when there is one.
  if (!IsDav(root, "multistatus")) {
    if (doc) xmlFreeDoc(doc);
    error = "ответ сервера — не WebDAV multistatus" + (refused.empty() ? "" : ": " + refused);
    return false;
  }
  for (const xmlNode* r = root->children; r; r = r->next) {
    if (!IsDav(r, "response")) continue;
    Resource res;
    for (const xmlNode* c = r->children; c; c = c->next) {
      if (IsDav(c, "href")) res.href = PathOf(Text(c));
      if (!IsDav(c, "propstat")) continue;
      const xmlNode* prop = nullptr;
      bool ok = false;
      for (const xmlNode* p = c->children; p; p = p->next) {
        if (IsDav(p, "prop")) prop = p;
        // A status line such as "HTTP/1.1 200 OK" contains " 200"; a propstat with any other
        // status, such as 404 for properties the server lacks, is not read.
        if (IsDav(p, "status")) ok = Text(p).find(" 200") != std::string::npos;
      }
      for (const xmlNode* p = ok && prop ? prop->children : nullptr; p; p = p->next) ReadProp(p, res);
    }
    // Only paths that may be kept: every URL is made from the address's origin.
    if (IsKeepableToken(res.href) && res.href[0] == '/') out.push_back(std::move(res));
  }
  xmlFreeDoc(doc);
  return true;
}

class Finder {
 public:
  Finder(HttpClient& http, const std::string& address) : http_(http), origin_(OriginOf(address)) {}

  // PROPFIND of a path, following redirections on this origin.
  bool ask(std::string path, int depth, std::vector<Resource>& out, std::string& error) {
    static const std::string kBody =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\" "
        "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:resourcetype/><d:displayname/>"
        "<d:current-user-principal/><c:calendar-home-set/><c:supported-calendar-component-set/>"
        "</d:prop></d:propfind>";
    // At most five requests are sent: each redirection within the origin uses one.
    for (int hops = 0; hops < 5; ++hops) {
      const HttpResponse r = http_.request(
          "PROPFIND", origin_ + path,
          {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}}, kBody);
      if (r.status == 0) return fail("сервер недоступен: " + r.error, error);
      if (r.status >= 300 && r.status < 400 && !r.location.empty()) {
        // The Location is resolved against the URL just asked, so "cal/" after "/dav/" leads to
        // "/dav/cal/"; only the path is kept, as every request is built from origin_.
        const std::string next = ResolveUrl(origin_ + path, r.location);
        if (OriginOf(next) != origin_)
          return fail("сервер отправляет на другой адрес (" + Shown(next) + "); укажите его сами", error);
        path = PathOf(next);
        continue;
      }
      if (r.status == 401) return fail("сервер не принял имя и пароль (401)", error);
      if (r.status != 207) return fail("сервер ответил " + std::to_string(r.status) + " на " + Shown(path), error);
      return Parse(r.body, out, error);
    }
    return fail("слишком много перенаправлений", error);
  }

  const std::string& origin() const { return origin_; }

 private:
  static bool fail(const std::string& why, std::string& error) {
    error = why;
    return false;
  }
  HttpClient& http_;
  std::string origin_;
};

// The principal's calendar home: from what the address said, else from the
// principal the address or its well-known place names.
bool FindHome(Finder& finder, const Resource& first, std::string& home, std::string& error) {
  home = first.home;
  std::string principal = first.principal;
  std::vector<Resource> found;
  // The well-known path is asked only when the address named neither a principal nor a home; its
  // first response supplies both.
  if (home.empty() && principal.empty() && finder.ask("/.well-known/caldav", 0, found, error) && !found.empty()) {
    principal = found.front().principal;
    home = found.front().home;
  }
  found.clear();
  if (home.empty() && !principal.empty() && finder.ask(principal, 0, found, error) && !found.empty())
    home = found.front().home;
  // A failed ask leaves its own error; this message is used only when every ask answered but none
  // named a home.
  if (home.empty() && error.empty()) error = "сервер не назвал папку календарей этого имени";
  return !home.empty();
}

}  // namespace

bool DiscoverCalendars(HttpClient& http, const std::string& address, std::vector<FoundCalendar>& found,
                       std::string& error) {
  found.clear();
  // Pinned first, so the client itself turns away any request to another origin, including URLs
  // made from hrefs the server sends.
  http.pinOrigin(address);
  Finder finder(http, address);
  if (finder.origin().empty()) {
    error = "адрес должен начинаться с http:// или https://";
    return false;
  }
  std::vector<Resource> here;
  if (!finder.ask(PathOf(address), 0, here, error)) return false;
  if (!here.empty() && here.front().calendar) {
    // Parse keeps only hrefs starting with "/", so back() has a character; the slash is added when
    // missing because FoundCalendar URLs end in "/".
    found.push_back(
        {finder.origin() + (here.front().href.back() == '/' ? here.front().href : here.front().href + "/"),
         here.front().name});
    return true;
  }
  std::string home;
  if (!FindHome(finder, here.empty() ? Resource() : here.front(), home, error)) return false;
  std::vector<Resource> inHome;
  if (!finder.ask(home, 1, inHome, error)) return false;
  for (const Resource& r : inHome)
    if (r.calendar && r.events)
      found.push_back({finder.origin() + (r.href.back() == '/' ? r.href : r.href + "/"), r.name});
  if (found.empty()) error = "в папке календарей " + Shown(home) + " нет календаря событий";
  return !found.empty();
}

}  // namespace krav::sync
