#include "sync/pass.h"

#include <map>
#include <memory>
#include <set>
#include <thread>

#include "engine/dates.h"
#include "engine/line_views.h"
#include "engine/schedule.h"
#include "engine/store.h"
#include "engine/text.h"
#include "exchange/ics.h"
#include "platform/encoding.h"
#include "platform/file_lock.h"
#include "shell/paths.h"
#include "sync/caldav.h"
#include "sync/event_patch.h"
#include "sync/events.h"
#include "sync/server_text.h"
#include "sync/state.h"

namespace krav::sync {
namespace {

// Whether a record still had an occurrence on `today` or later: one that
// leaves the store then was deleted by a person; one that leaves it after
// its last occurrence is outdated.
bool HasOccurrenceFrom(const std::string& record, DayNumber today) {
  const auto s = ParseSchedule(ViewRecord(record).schedule);
  if (!s) return false;
  if (s->repetition == Repetition::Once) return s->onceDay >= today;
  const bool interval = s->repetition == Repetition::Interval;
  if (s->limit == Limit::EndDate) return s->endDay >= today;
  if (s->limit == Limit::Count) {
    const std::int64_t from = interval ? today * 1440 : today;
    return LastOccurrence(*s, from) >= from;
  }
  return true;
}

bool IsReminder(const std::string& line) { return LineKind(line) == "3"; }

// The store's reminders not yet linked to an event, by line.
struct FreeLines {
  std::map<std::string, int> count;
  std::vector<std::string> order;  // first appearance, for sending in the store's order
  bool take(const std::string& line) {
    auto it = count.find(line);
    if (it == count.end() || it->second == 0) return false;
    --it->second;
    return true;
  }
};

enum class Side { Same, Changed, Gone };

// Requests at once when a pass writes to the server, and the tries of one
// the server answers with 429 or 503.
constexpr std::size_t kParallelRequests = 4;
constexpr int kThrottledTries = 3;

// How a write went.
struct Sent {
  bool attempted = false;
  Outcome outcome = Outcome::Failed;
  std::string etag, error;
};

// A write to the server planned by the pass.
struct ServerOp {
  enum Kind { Update, Create, Delete } kind;
  std::size_t entry;  // in the new entries
  std::string line;   // the record sent
};

// An event as the person is told of it: its UID and title, as they may be shown.
// A server's event text as the state keeps it: whole, or not at all.
std::string Kept(const std::string& text) { return text.size() <= kMaxKeptEventText ? text : std::string(); }

std::string Summary(const EventRecord& r) { return Shown(r.uid, 80) + " «" + Shown(r.summary, 80) + "»"; }

class Pass {
 public:
  Pass(const std::string& root, const std::string& user, const SyncSettings& settings, const std::string& password)
      : dir_(shell::DataDir(root, user)),
        root_(root),
        user_(user),
        settings_(settings),
        password_(password),
        http_(settings.login, password, settings.allowInsecure),
        calendar_(http_, settings.url) {}

  PassResult run(const PassOptions& options);
  void setCancel(const std::atomic<bool>* cancel) {
    cancel_ = cancel;
    http_.setCancel(cancel);
  }
  void setDeadline(std::chrono::steady_clock::time_point t) {
    deadline_ = t;
    http_.setDeadline(t);
  }

 private:
  bool read();
  bool fetchRemote();
  bool listRemote(std::vector<RemoteItem>& listing);
  bool fetchKnown(const std::vector<RemoteItem>& listing, std::set<std::string>& known);
  bool fetchNew(const std::vector<RemoteItem>& listing, const std::set<std::string>& known);
  void decide();
  void decideEntry(std::size_t i);
  void serverDeleted(SyncEntry& e, const std::string& cur, Side local);
  void serverChanged(SyncEntry& e, const std::string& cur, Side local, std::size_t i);
  void serverSame(SyncEntry& e, const std::string& cur, Side local);
  void bringDown(SyncEntry& e, const EventRecord& event, int& counter);
  void decideNewRemote();
  void decideNewLocal();
  void decideUnlinked();
  void note(const std::string& text);
  std::size_t keep(SyncEntry e);
  void create(const std::string& line);
  void holdMassDeletion();
  void listUndone();
  void undo(UndoneItem::Kind kind, const std::string& key, const std::string& text) {
    result_.undone.push_back({kind, key, Shown(text, 1000)});
  }
  bool applyLocal();
  bool applyServer();
  std::vector<Sent> sendAll(const std::vector<std::string>& texts);
  Sent sendOne(CalendarCollection& calendar, const ServerOp& op, const std::string& text);
  void merge(const ServerOp& op, const Sent& s, const std::string& text, std::vector<bool>& dropped,
             bool& editsSettled);
  void catchUpToken(const std::vector<bool>& dropped);
  std::string freshUid(const std::string& line);
  bool fail(PassResult::Status status, const std::string& error) {
    result_.status = status;
    result_.error = Shown(error, 1000);
    return false;
  }

  std::string dir_, root_, user_;
  SyncSettings settings_;
  std::string password_;
  const std::atomic<bool>* cancel_ = nullptr;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  std::atomic<int> allowedSenders_{1};  // requests at once; fewer once the server asks for it
  HttpClient http_;
  CalendarCollection calendar_;
  PassResult result_;

  PassOptions options_;
  SyncState state_;
  bool firstPass_ = false;  // nothing known yet of this calendar
  std::vector<UndoneItem> lastUndone_;
  std::map<std::string, std::string> toldNow_;  // what this pass told of an href or a record
  std::string savedState_;  // the state as loaded, to write only a changed one  // the state as loaded, to write
                            // only a changed one
  std::vector<Edit> edits_;
  FreeLines free_;
  std::vector<std::string> current_;  // per entry: its record after the editor's replacements
  std::vector<Side> local_, remote_;
  std::vector<std::string> remoteEtag_;
  std::vector<EventRecord> fetched_;
  std::vector<std::string> fetchedText_;
  std::set<std::string> listedHrefs_;
  std::string token_;  // the calendar's sync token after this pass's reading
  struct NewRemote {
    std::string href, etag;
    EventRecord event;
    std::string text;
  };
  std::vector<NewRemote> newRemote_;

  std::vector<SyncEntry> next_;
  std::vector<SyncEntry> unlinked_;  // records kept off the server by the person's choice, or waiting for it
  std::set<std::string> nextUids_;   // the UIDs of next_
  std::vector<ServerOp> ops_;
  Lines adds_;
  std::vector<std::string> removals_;
  std::vector<std::pair<std::string, std::string>> replacements_;
};

bool Pass::read() {
  std::string error;
  if (!LoadState(dir_, state_, error)) return fail(PassResult::LocalFailed, error);
  if (!LoadUndone(dir_, lastUndone_, error)) return fail(PassResult::LocalFailed, error);
  savedState_ = StateText(state_);
  // Another calendar: what was known of the old one says nothing of it, and
  // the first pass merges by equality.
  firstPass_ = state_.url != settings_.url;
  if (firstPass_) state_ = SyncState{settings_.url, {}, {}};
  Lines store;
  if (!LoadLinesForUpdate(shell::StoreFile(dir_), store))
    return fail(PassResult::LocalFailed, "файл записей " + Cp1251ToUtf8(shell::StoreFile(dir_)) + " не читается");
  if (!LoadEdits(dir_, edits_))
    return fail(PassResult::LocalFailed, "файл " + Cp1251ToUtf8(EditsFile(dir_)) + " не читается");
  for (const auto& line : store) {
    if (!IsReminder(line)) continue;
    if (free_.count[line]++ == 0) free_.order.push_back(line);
  }
  const std::size_t n = state_.entries.size();
  current_.resize(n);
  local_.resize(n);
  for (std::size_t i = 0; i < n; ++i) current_[i] = state_.entries[i].record;
  // Each replacement moves the first entry still at its old text.
  for (const Edit& edit : edits_)
    for (std::size_t i = 0; i < n; ++i)
      if (current_[i] == edit.before) {
        current_[i] = edit.after;
        break;
      }
  for (std::size_t i = 0; i < n; ++i) {
    SyncEntry& e = state_.entries[i];
    if (free_.take(current_[i])) {
      local_[i] = current_[i] == e.record ? Side::Same : Side::Changed;
      e.outdated = false;
    } else if (current_[i] != e.record && free_.take(e.record)) {
      current_[i] = e.record;
      local_[i] = Side::Same;
      e.outdated = false;
    } else {
      local_[i] = Side::Gone;
    }
  }
  return true;
}

bool Pass::fetchRemote() {
  std::vector<RemoteItem> listing;
  std::set<std::string> known;
  return listRemote(listing) && fetchKnown(listing, known) && fetchNew(listing, known);
}

// What the calendar holds now, by href: from the changes since the last
// pass where the server keeps them, else from its whole listing.
bool Pass::listRemote(std::vector<RemoteItem>& listing) {
  std::string error;
  std::map<std::string, std::string> etags;
  bool incremental = false;
  if (!state_.token.empty()) {
    std::vector<RemoteItem> written;
    std::vector<std::string> removed;
    switch (calendar_.changes(state_.token, written, removed, token_, error)) {
      case CalendarCollection::Since::Failed: return fail(PassResult::ServerFailed, error);
      case CalendarCollection::Since::Unsupported: break;
      case CalendarCollection::Since::Done:
        incremental = result_.incremental = true;
        for (const auto& e : state_.entries)
          if (!e.offServer()) etags[e.href] = e.etag;
        for (const auto& href : removed) etags.erase(href);
        for (const auto& item : written) etags[item.href] = item.etag;
        break;
    }
  }
  if (!incremental) return calendar_.list(listing, error, &token_) || fail(PassResult::ServerFailed, error);
  for (const auto& [href, etag] : etags) listing.push_back({href, etag});
  return true;
}

// The events the state knows: each one asked for that the listing does
// not show unchanged.
bool Pass::fetchKnown(const std::vector<RemoteItem>& listing, std::set<std::string>& known) {
  std::map<std::string, std::string> etags;
  for (const auto& item : listing) etags[item.href] = item.etag;
  const std::size_t n = state_.entries.size();
  remote_.assign(n, Side::Same);
  remoteEtag_.assign(n, {});
  fetched_.assign(n, {});
  fetchedText_.assign(n, {});
  std::string error;
  for (std::size_t i = 0; i < n; ++i) {
    const SyncEntry& e = state_.entries[i];
    if (e.offServer()) continue;  // nothing of it is on the server
    known.insert(e.href);
    const auto it = etags.find(e.href);
    remoteEtag_[i] = it == etags.end() ? std::string() : it->second;
    // A pending event is asked for whatever the listing says: whether its
    // write got through decides between linking it and sending it again.
    if (it != etags.end() && it->second == e.etag && !e.pending) continue;
    // Absent from the listing or changed: what the server says of the item
    // itself decides, so that only a 404 removes a record.
    std::string body, etag;
    switch (calendar_.get(e.href, body, etag, error)) {
      case Outcome::Gone: remote_[i] = Side::Gone; break;
      case Outcome::Done:
        remoteEtag_[i] = etag.empty() ? remoteEtag_[i] : etag;
        remote_[i] = remoteEtag_[i] == e.etag ? Side::Same : Side::Changed;
        if (remote_[i] == Side::Changed) {
          fetched_[i] = RecordOfEvent(body);
          fetchedText_[i] = Kept(body);
        }
        break;
      default: return fail(PassResult::ServerFailed, error);
    }
  }
  return true;
}

// The events new to the state.
bool Pass::fetchNew(const std::vector<RemoteItem>& listing, const std::set<std::string>& known) {
  std::string error;
  for (const auto& item : listing) {
    listedHrefs_.insert(item.href);
    if (known.count(item.href)) continue;
    std::string body, etag;
    switch (calendar_.get(item.href, body, etag, error)) {
      case Outcome::Gone: break;
      case Outcome::Done:
        newRemote_.push_back({item.href, etag.empty() ? item.etag : etag, RecordOfEvent(body), Kept(body)});
        break;
      default: return fail(PassResult::ServerFailed, error);
    }
  }
  return true;
}

std::string Pass::freshUid(const std::string& line) {
  const std::string base = ics::RecordUid(line);
  std::string uid = base;
  for (int n = 2; nextUids_.count(uid) || listedHrefs_.count(calendar_.hrefFor(uid)); ++n)
    uid = base.substr(0, base.find('@')) + "-" + std::to_string(n) + base.substr(base.find('@'));
  return uid;
}

void Pass::note(const std::string& text) { result_.notes.push_back(Shown(text, 1000)); }

std::size_t Pass::keep(SyncEntry e) {
  if (!e.uid.empty()) nextUids_.insert(e.uid);
  next_.push_back(std::move(e));
  return next_.size() - 1;
}

void Pass::create(const std::string& line) {
  std::string why;
  if (EventText(line, "x", why).empty()) {
    // No event form: kept here and told once.
    note("запись «" + Cp1251ToUtf8(ViewRecord(line).text) + "» не отправляется: " + why);
    toldNow_[line] = result_.notes.back();
    SyncEntry e;
    e.record = line;
    e.unsendable = true;
    keep(e);
    return;
  }
  SyncEntry e;
  e.uid = freshUid(line);
  e.href = calendar_.hrefFor(e.uid);
  e.record = line;
  e.pending = true;
  ops_.push_back({ServerOp::Create, keep(e), line});
}

void Pass::decide() {
  for (std::size_t i = 0; i < state_.entries.size(); ++i) decideEntry(i);
  decideNewRemote();
  decideNewLocal();
  decideUnlinked();
}

// A version from the server taken in as a record of its own, or linked to
// an equal one that is already here.
void Pass::bringDown(SyncEntry& e, const EventRecord& event, int& counter) {
  e.record = event.record;
  if (!free_.take(event.record)) {
    adds_.push_back(event.record);
    ++counter;
  }
}

// An event the state knows, by what happened to it here and there.
void Pass::decideEntry(std::size_t i) {
  SyncEntry e = state_.entries[i];
  const std::string& cur = current_[i];
  const Side local = local_[i], remote = remote_[i];
  if (e.unsendable) {
    // Kept while its record is here; an edit makes it a record to send.
    if (local == Side::Same) keep(e);
    else if (local == Side::Changed) create(cur);
    return;
  }
  if (e.unmatched || e.localOnly) {
    // Kept while its record is here, as the person chose.
    if (local == Side::Gone) return;
    e.record = cur;
    unlinked_.push_back(e);
    return;
  }
  if (remote == Side::Gone && e.pending) {
    // Never reached the server: sent again, unless deleted here meanwhile.
    if (local != Side::Gone) {
      e.record = cur;
      ops_.push_back({ServerOp::Create, keep(e), cur});
    }
    return;
  }
  if (remote == Side::Gone) serverDeleted(e, cur, local);
  else if (remote == Side::Changed) serverChanged(e, cur, local, i);
  else serverSame(e, cur, local);
}

void Pass::serverDeleted(SyncEntry& e, const std::string& cur, Side local) {
  if (local == Side::Same && !e.outdated) {
    removals_.push_back(cur);
    ++result_.counts.gotDeleted;
  } else if (local == Side::Changed && !e.foreign) {
    // Deleted there, changed here: the change wins.
    e.record = cur;
    ops_.push_back({ServerOp::Create, keep(e), cur});
  }
  // Otherwise the entry goes.
}

void Pass::serverChanged(SyncEntry& e, const std::string& cur, Side local, std::size_t i) {
  PassCounts& c = result_.counts;
  const EventRecord& event = fetched_[i];
  e.etag = remoteEtag_[i];
  e.text = fetchedText_[i];
  e.outdated = false;
  e.pending = false;  // the server has it
  if (event.record.empty()) {
    // Left alone on the server and told once, for this version.
    if (!e.foreign) {
      note("событие " + Summary(event) +
           " не ложится точно на запись; оставлено на сервере: " + Shown(event.why, 200));
      toldNow_[e.href] = result_.notes.back();
    }
    e.foreign = true;
    e.record = local == Side::Gone ? std::string() : cur;
    keep(e);
    return;
  }
  e.foreign = false;
  if (local == Side::Gone) {
    // Deleted here, changed there: the change wins.
    bringDown(e, event, c.gotChanged);
  } else if (event.record == cur) {
    e.record = cur;
  } else if (local == Side::Same) {
    replacements_.push_back({cur, event.record});
    e.record = event.record;
    ++c.gotChanged;
  } else {
    // Changed on both sides: both stay, the server's version here as a
    // record of its own and this one there as an event of its own.
    adds_.push_back(event.record);
    e.record = event.record;
    ++c.conflicts;
    note("запись изменена и здесь, и на сервере: сохранены обе («" + Cp1251ToUtf8(ViewRecord(cur).text) + "» и «" +
         Shown(event.summary, 80) + "»)");
    undo(UndoneItem::Kind::Conflict, cur, result_.notes.back());
    keep(e);
    create(cur);
    return;
  }
  keep(e);
}

// The server's event is as it was.
void Pass::serverSame(SyncEntry& e, const std::string& cur, Side local) {
  if (e.foreign || local == Side::Same) {
    keep(e);
  } else if (local == Side::Changed) {
    ops_.push_back({ServerOp::Update, keep(e), cur});
  } else if (!e.outdated && HasOccurrenceFrom(e.record, Today())) {
    ops_.push_back({ServerOp::Delete, keep(e), {}});
  } else {
    e.outdated = true;
    keep(e);
  }
}

// Events new to this directory: linked to an equal record (the first pass
// against a calendar that holds them already), else brought down.
void Pass::decideNewRemote() {
  for (const NewRemote& r : newRemote_) {
    SyncEntry e;
    e.uid = r.event.uid;
    e.href = r.href;
    e.etag = r.etag;
    e.text = r.text;
    if (!IsKeepableToken(r.event.uid)) {
      note("событие " + Summary(r.event) + " не принято: у него нет UID или в UID управляющие символы");
      toldNow_[r.href] = result_.notes.back();
      e.uid.clear();
      e.foreign = true;
    } else if (r.event.record.empty()) {
      note("событие " + Summary(r.event) +
           " не ложится точно на запись; оставлено на сервере: " + Shown(r.event.why, 200));
      toldNow_[r.href] = result_.notes.back();
      e.foreign = true;
    } else {
      bringDown(e, r.event, result_.counts.gotNew);
    }
    keep(e);
  }
}

// Records new to the calendar.
void Pass::decideNewLocal() {
  for (const auto& line : free_.order)
    for (int& left = free_.count[line]; left > 0; --left) {
      if (!firstPass_ || listedHrefs_.empty()) {
        create(line);
        continue;
      }
      // A first pass against a calendar that has events: a record that
      // matches none may be one deleted or edited elsewhere meanwhile.
      SyncEntry e;
      e.record = line;
      e.unmatched = true;
      unlinked_.push_back(e);
    }
}

void Pass::decideUnlinked() {
  using U = PassOptions::Unmatched;
  for (SyncEntry& e : unlinked_) {
    if (e.localOnly || options_.unmatched == U::Ask) {
      keep(e);
    } else if (options_.unmatched == U::Send) {
      create(e.record);
    } else if (options_.unmatched == U::Trash) {
      removals_.push_back(e.record);
    } else {
      e.unmatched = false;
      e.localOnly = true;
      keep(e);
    }
  }
}

bool Pass::applyLocal() {
  if (adds_.empty() && removals_.empty() && replacements_.empty()) return true;
  const bool ok =
      UpdateFiles(dir_, {{shell::TrashFile(dir_)}, {shell::StoreFile(dir_)}}, [&](std::vector<Lines>& files) {
        Lines& store = files[1];
        auto find = [&](const std::string& line) { return std::find(store.begin(), store.end(), line); };
        Lines trashed;
        for (const auto& line : removals_)
          if (auto it = find(line); it != store.end()) {
            trashed.push_back(*it);
            store.erase(it);
          }
        for (const auto& [before, after] : replacements_) {
          // A record changed meanwhile by someone else stays, and the
          // server's version comes beside it.
          if (auto it = find(before); it != store.end()) *it = after;
          else store.push_back(after);
        }
        store.insert(store.end(), adds_.begin(), adds_.end());
        if (!trashed.empty()) AddToTrash(files[0], trashed);
        return true;
      });
  if (!ok)
    return fail(PassResult::LocalFailed, "файл записей " + Cp1251ToUtf8(shell::StoreFile(dir_)) + " не записан");
  result_.storeWritten = true;
  return true;
}

void Pass::catchUpToken(const std::vector<bool>& dropped) {
  // The token read before this pass's own writes would show them as news to
  // the next pass. The calendar's changes since are asked for: when they are
  // exactly this pass's writes, the newer token is kept; anything else (a
  // change from elsewhere meanwhile) keeps the older one, so the next pass
  // sees it.
  if (token_.empty() || result_.counts.puts + result_.counts.deletes == 0) return;
  std::vector<RemoteItem> written;
  std::vector<std::string> removed;
  std::string newToken, error;
  if (calendar_.changes(token_, written, removed, newToken, error) != CalendarCollection::Since::Done) return;
  std::map<std::string, std::string> ours;  // href to ETag, as this pass left them
  std::set<std::string> gone;
  for (std::size_t i = 0; i < next_.size(); ++i) {
    if (dropped[i]) gone.insert(next_[i].href);
    else ours[next_[i].href] = next_[i].etag;
  }
  for (const auto& item : written)
    if (!ours.count(item.href) || ours[item.href] != item.etag) return;
  for (const auto& href : removed)
    if (!gone.count(href)) return;
  token_ = newToken;
}

Sent Pass::sendOne(CalendarCollection& calendar, const ServerOp& op, const std::string& text) {
  const SyncEntry& e = next_[op.entry];
  Sent s;
  s.attempted = true;
  for (int tries = 0;; ++tries) {
    s.outcome =
        op.kind == ServerOp::Delete
            ? calendar.remove(e.href, e.etag, s.error)
            : calendar.put(e.href, text, op.kind == ServerOp::Update ? e.etag : std::string(), s.etag, s.error);
    if (s.outcome != Outcome::Throttled || tries == kThrottledTries) break;
    // The server asks for fewer requests: one at a time from now on, after a pause.
    allowedSenders_ = 1;
    for (int waited = 0; waited < 500 * (tries + 1) && !calendar.stopped(); waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (s.outcome == Outcome::Throttled) {
    s.outcome = Outcome::Failed;
    s.error = "сервер просит подождать (429 или 503) и после " + std::to_string(kThrottledTries + 1) + " попыток";
  }
  return s;
}

std::vector<Sent> Pass::sendAll(const std::vector<std::string>& texts) {
  std::vector<Sent> sent(ops_.size());
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < ops_.size(); ++i)
    if (ops_[i].kind == ServerOp::Delete || !texts[i].empty()) todo.push_back(i);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&](int id, CalendarCollection& calendar) {
    while (!failed && id < allowedSenders_) {
      const std::size_t k = next++;
      if (k >= todo.size()) return;
      sent[todo[k]] = sendOne(calendar, ops_[todo[k]], texts[todo[k]]);
      if (sent[todo[k]].outcome == Outcome::Failed) failed = true;
    }
  };
  // A few requests at once: a server's time per write, not the network, is what a first pass waits on.
  const int senders = static_cast<int>(std::min<std::size_t>(kParallelRequests, todo.size()));
  allowedSenders_ = std::max(senders, 1);
  std::vector<std::unique_ptr<HttpClient>> clients;
  std::vector<std::unique_ptr<CalendarCollection>> calendars;
  std::vector<std::thread> threads;
  for (int id = 1; id < senders; ++id) {
    clients.push_back(std::make_unique<HttpClient>(settings_.login, password_, settings_.allowInsecure));
    clients.back()->setCancel(cancel_);
    clients.back()->setDeadline(deadline_);
    calendars.push_back(std::make_unique<CalendarCollection>(*clients.back(), settings_.url));
    threads.emplace_back(work, id, std::ref(*calendars.back()));
  }
  work(0, calendar_);
  for (auto& t : threads) t.join();
  return sent;
}

bool Pass::applyServer() {
  PassCounts& c = result_.counts;
  std::vector<bool> dropped(next_.size(), false);
  auto save = [&] {
    SyncState s{settings_.url, token_, {}};
    for (std::size_t i = 0; i < next_.size(); ++i)
      if (!dropped[i]) s.entries.push_back(next_[i]);
    if (StateText(s) == savedState_) return true;
    if (!SaveState(dir_, s))
      return fail(PassResult::LocalFailed, "файл " + Cp1251ToUtf8(StateFile(dir_)) + " не записан");
    savedState_ = StateText(s);
    result_.stateWritten = true;
    return true;
  };
  // What the store now holds is known before the server is written to.
  if (!save()) return false;
  std::vector<std::string> texts(ops_.size());
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const ServerOp& op = ops_[i];
    if (op.kind == ServerOp::Delete) continue;
    const SyncEntry& e = next_[op.entry];
    std::string why;
    // An edit goes into the server's last text of the event where one is kept.
    texts[i] = op.kind == ServerOp::Update && !e.text.empty() ? PatchedEventText(e.text, op.line, e.uid, why)
                                                              : EventText(op.line, e.uid, why);
    if (texts[i].empty()) {
      note("запись «" + Cp1251ToUtf8(ViewRecord(op.line).text) + "» не отправлена: " + why);
      dropped[op.entry] = op.kind == ServerOp::Create;
    }
  }
  const std::vector<Sent> sent = sendAll(texts);
  // The editor's replacements are let go once every update they led to is
  // on the server; until then they keep the edits' events their identity.
  bool editsSettled = true, failed = false;
  std::string failure;
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const ServerOp& op = ops_[i];
    const Sent& s = sent[i];
    if (!s.attempted) {
      editsSettled = editsSettled && op.kind != ServerOp::Update;
      continue;  // after a failure: a new event stays pending, the rest is done again next time
    }
    ++(op.kind == ServerOp::Delete ? c.deletes : c.puts);
    if (s.outcome == Outcome::Failed) {
      if (!failed) failure = s.error;
      failed = true;
      editsSettled = false;
      continue;
    }
    merge(op, s, texts[i], dropped, editsSettled);
  }
  if (failed) return save() && fail(PassResult::ServerFailed, failure);
  catchUpToken(dropped);
  if (!save()) return false;
  if (editsSettled && !edits_.empty()) (void)DropEdits(dir_, edits_.size());
  return true;
}

void Pass::merge(const ServerOp& op, const Sent& s, const std::string& text, std::vector<bool>& dropped,
                 bool& editsSettled) {
  PassCounts& c = result_.counts;
  SyncEntry& e = next_[op.entry];
  if (op.kind == ServerOp::Delete) {
    // Changed there meanwhile: the next pass brings the change down.
    if (s.outcome == Outcome::Changed) return;
    dropped[op.entry] = true;
    ++c.sentDeleted;
    return;
  }
  if (s.outcome == Outcome::Changed) {
    if (op.kind == ServerOp::Update) editsSettled = false;
    undo(UndoneItem::Kind::Refused, op.line,
         "сервер не принял " + std::string(op.kind == ServerOp::Create ? "новое" : "изменённое") + " событие «" +
             Cp1251ToUtf8(ViewRecord(op.line).text) +
             "» (412: там уже другое); следующая синхронизация сверит его с сервером");
    // Changed there meanwhile (or, for a new event, written by a pass that
    // was cut short): the next pass sorts it out from what is there.
    if (op.kind == ServerOp::Create) dropped[op.entry] = true;
    return;
  }
  e.record = op.line;
  e.etag = s.etag;
  e.pending = false;
  if (!e.text.empty()) e.text = Kept(text);
  if (op.kind == ServerOp::Create) ++c.sentNew;
  else ++c.sentChanged;
}

void Pass::holdMassDeletion() {
  int synced = 0;
  for (const SyncEntry& e : state_.entries) synced += !e.foreign && !e.offServer() && !e.outdated;
  const int deleted = result_.counts.gotDeleted;
  if (options_.confirmDeletions || deleted <= kDeletionsToConfirm || deleted * 2 <= synced) return;
  // As after a calendar emptied or replaced on the server: nothing changes
  // until the person confirms.
  result_.held = true;
  result_.counts = PassCounts();
  ops_.clear();
  adds_.clear();
  removals_.clear();
  replacements_.clear();
  undo(UndoneItem::Kind::MassDeletion, {},
       "на сервере нет " + std::to_string(deleted) + " из " + std::to_string(synced) +
           " синхронизированных записей; они будут перемещены в корзину только после подтверждения, "
           "до него синхронизация ничего не меняет");
}

void Pass::listUndone() {
  std::map<std::pair<char, std::string>, std::string> before;
  for (const auto& item : lastUndone_) before[{static_cast<char>(item.kind), item.key}] = item.text;
  auto textOf = [&](UndoneItem::Kind kind, const std::string& key, const std::string& otherwise) {
    if (const auto it = toldNow_.find(key); it != toldNow_.end()) return it->second;
    const auto it = before.find({static_cast<char>(kind), key});
    return it != before.end() ? it->second : otherwise;
  };
  for (const SyncEntry& e : next_) {
    const std::string title = Cp1251ToUtf8(ViewRecord(e.record).text);
    if (e.foreign) {
      undo(UndoneItem::Kind::EventNotTaken, e.href,
           textOf(UndoneItem::Kind::EventNotTaken, e.href,
                  "событие " + Shown(e.href) + " не ложится точно на запись; оставлено на сервере"));
    } else if (e.unsendable) {
      undo(UndoneItem::Kind::RecordNotSent, e.record,
           textOf(UndoneItem::Kind::RecordNotSent, e.record, "запись «" + title + "» не отправляется"));
    } else if (e.unmatched) {
      undo(UndoneItem::Kind::Unmatched, e.record,
           "запись «" + title +
               "» есть только здесь, а в календаре уже были события: она не отправлена, пока вы не решите — "
               "отправить, оставить только здесь или переместить в корзину");
    }
  }
}

PassResult Pass::run(const PassOptions& options) {
  options_ = options;
  TryFileLock passLock(PassLockFile(dir_));
  if (!passLock.held()) {
    fail(PassResult::Busy, "синхронизация этой папки уже идёт");
    return result_;
  }
  if (!read() || !fetchRemote()) return result_;
  decide();
  holdMassDeletion();
  listUndone();
  if (options.dryRun) {
    for (const ServerOp& op : ops_) {
      if (op.kind == ServerOp::Create) ++result_.counts.sentNew;
      else if (op.kind == ServerOp::Update) ++result_.counts.sentChanged;
      else ++result_.counts.sentDeleted;
    }
    return result_;
  }
  if (!result_.held && applyLocal()) applyServer();
  if (result_.status != PassResult::Done) return result_;
  result_.fresh = NewItems(lastUndone_, result_.undone);
  if (!SaveUndone(dir_, result_.undone))
    note("файл " + Cp1251ToUtf8(UndoneFile(dir_)) + " не записан: список несделанного не сохранён");
  return result_;
}

}  // namespace

PassResult RunPass(const std::string& root, const std::string& user, const SyncSettings& settings,
                   const std::string& password, const PassOptions& options, const std::atomic<bool>* cancel) {
  Pass pass(root, user, settings, password);
  pass.setCancel(cancel);
  pass.setDeadline(std::chrono::steady_clock::now() + kMaxPassTime);
  return pass.run(options);
}

PassResult RunPass(const std::string& root, const std::string& user, const SyncSettings& settings,
                   const std::string& password, bool dryRun, const std::atomic<bool>* cancel) {
  PassOptions options;
  options.dryRun = dryRun;
  return RunPass(root, user, settings, password, options, cancel);
}

std::string SummaryLine(const PassCounts& c) {
  return "отправлено: новых " + std::to_string(c.sentNew) + ", изменённых " + std::to_string(c.sentChanged) +
         ", удалённых " + std::to_string(c.sentDeleted) + "; получено: новых " + std::to_string(c.gotNew) +
         ", изменённых " + std::to_string(c.gotChanged) + ", удалённых " + std::to_string(c.gotDeleted) +
         "; конфликтов " + std::to_string(c.conflicts);
}

}  // namespace krav::sync
