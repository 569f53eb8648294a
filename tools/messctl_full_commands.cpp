/*
 * Implements the messctl commands that write the accounting report, export and import the store as
 * an iCalendar file, and run a calendar synchronisation pass. Each command reads its inputs from a
 * parsed Command, calls into the accounting, ics or sync modules, prints results to standard
 * output and notes or errors to standard error, and returns an exit code. Exit code 3 marks work
 * that finished incomplete, such as a missing currency rate or sync items left undone. Import does
 * its duplicate check and append inside one locked update of the store.
 */
#include "tools/messctl_full_commands.h"

#include <QGuiApplication>
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "accounting/report.h"
#include "chart/pie_chart.h"
#include "engine/store.h"
#include "engine/text.h"
#include "exchange/ics.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "shell/paths.h"
#include "sync/discovery.h"
#include "sync/pass.h"
#include "sync/server_text.h"
#include "sync/settings.h"

namespace krav::messctl {
namespace {

// Rates given on the command line; any other question is cancelled.
struct PresetRates : accounting::Questions {
  // Held by reference, so the map passed in must outlive this object.
  const std::map<std::string, std::string>& rates;
  explicit PresetRates(const std::map<std::string, std::string>& r) : rates(r) {}
  bool createExampleData() override { return false; }
  std::optional<std::string> askRate(const std::string& currency, const std::string&,
                                     const std::string&) override {
    // Only the currency is looked up and the other two arguments are ignored; an unlisted currency
    // yields nullopt.
    auto it = rates.find(currency);
    if (it == rates.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace

int WriteReport(const Command& c) {
  using namespace accounting;
  const Ledger ledger{c.root, c.user};
  PresetRates questions(c.rates);
  // The chart's labels need a font: a QGuiApplication, offscreen, no widgets.
  std::unique_ptr<QGuiApplication> app;
  // The QGuiApplication is created only on the first chart and only if no Qt application exists
  // yet; app keeps it alive until WriteReport returns, past every SavePieChart call.
  auto chart = [&](const std::vector<PieSlice>& slices, const std::string& path) {
    if (!QCoreApplication::instance()) {
      // The offscreen platform is set only when the variable is unset, so a platform the user
      // chose is kept.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      // These are static because QGuiApplication keeps references to argc and argv, which must
      // stay valid while it lives.
      static int argc = 1;
      static char name[] = "messctl";
      static char* argv[] = {name, nullptr};
      app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return app::SavePieChart(slices, path);
  };
  // The result maps to exit code 0 when written, 3 when cancelled for a missing rate, and 1 when
  // it failed.
  switch (BuildAccountingReport(ledger, c.first, c.last, questions, chart)) {
    case ReportResult::Written: std::cout << FsPath(shell::ReportFile(ledger.root)) << "\n"; return 0;
    case ReportResult::Cancelled: std::cerr << "messctl: курс валюты не задан; отчёт неполный\n"; return 3;
    case ReportResult::Failed: break;
  }
  std::cerr << "messctl: отчёт не записан\n";
  return 1;
}

int ExportIcs(const Command& c) {
  const std::string dataDir = shell::DataDir(c.root, c.user);
  Lines store;
  std::string bytes;
  if (!LoadBytesForUpdate(shell::StoreFile(dataDir), bytes)) {
    std::cerr << "messctl: " << FsPath(shell::StoreFile(dataDir)) << " не читается\n";
    return 1;
  }
  // Each line of the store file becomes one record in store.
  ForEachLine(bytes, [&](std::string_view l) { store.emplace_back(l); });
  std::vector<std::string> notes;
  const std::string calendar = ics::ExportCalendar(store, notes);
  for (const auto& n : notes) std::cerr << "messctl: " << n << "\n";
  return PrintOrSave(c.output, calendar);
}

int ImportIcs(const Command& c) {
  if (c.input.empty()) return Fail("import-ics нужен файл календаря");
  const std::string dataDir = shell::DataDir(c.root, c.user);
  const std::string& file = c.input;
  const bool dryRun = c.dryRun;
  std::string text;
  // The path goes through Utf8ToCp1251 before LoadBytes.
  if (!LoadBytes(Utf8ToCp1251(file), text)) return Fail("не читается «" + file + "»");
  ics::Imported imported;
  std::string error;
  if (!ics::ImportCalendar(text, c.withActions, imported, error)) return Fail(file + ": " + error);
  // A calendar file's texts reach the terminal with their control characters escaped.
  for (const auto& s : imported.skipped) std::cerr << "messctl: пропущено " << sync::Shown(s, 400) << "\n";
  // Records already in the store are not added twice: the check and the
  // append are one locked update, so imports at once add each record once.
  Lines added;
  int already = 0;
  // added and already are reset at the start, so after UpdateLines they hold the counts from the
  // last run of merge.
  auto merge = [&](Lines& store) {
    std::set<std::string> present(store.begin(), store.end());
    added.clear();
    already = 0;
    for (const auto& r : imported.records) {
      // Duplicates inside the calendar count as already present too: with store {A} and records
      // {A, B, B}, added is {B} and already is 2.
      if (present.insert(r).second) added.push_back(r);
      else ++already;
    }
    // A false return writes nothing, so a dry run reports the same counts while leaving the store
    // unchanged.
    if (dryRun || added.empty()) return false;
    store.insert(store.end(), added.begin(), added.end());
    return true;
  };
  if (!UpdateLines(dataDir, shell::StoreFile(dataDir), merge)) {
    std::cerr << "messctl: " << FsPath(shell::StoreFile(dataDir)) << " не прочитан или не записан\n";
    return 1;
  }
  // Each action added names the program and arguments it will start.
  for (const auto& a : imported.actions)
    if (std::find(added.begin(), added.end(), a.record) != added.end())
      std::cout << (dryRun ? "запускало бы: " : "будет запускать: ") << sync::Shown(a.description, 400) << "\n";
  std::cout << (dryRun ? "добавилось бы " : "добавлено ") << added.size() << ", пропущено "
            << imported.skipped.size() << ", уже были " << already << "\n";
  return 0;
}

namespace {

int ListCalendars(const sync::SyncSettings& settings, const std::string& password) {
  sync::HttpClient http(settings.login, password, settings.allowInsecure);
  std::vector<sync::FoundCalendar> found;
  std::string error;
  if (!sync::DiscoverCalendars(http, settings.url, found, error)) {
    std::cerr << "messctl: календари не найдены: " << error << "\n";
    return 1;
  }
  for (const auto& calendar : found) std::cout << calendar.url << "\t" << calendar.name << "\n";
  return 0;
}

}  // namespace

int Synchronise(const Command& c) {
  const std::string dir = shell::DataDir(c.root, c.user);
  sync::SyncSettings settings;
  std::string error, password;
  if (!sync::ReadSyncSettings(dir, settings, error)) return Fail(error);
  if (settings.url.empty())
    return Fail("не задан календарь: [Sync] Url в " + FsPath(shell::UserSettingsFile(dir)));
  if (!sync::ReadSyncPassword(dir, settings, password, error)) return Fail(error);
  // Listing calendars needs the settings and password but runs no pass.
  if (c.listCalendars) return ListCalendars(settings, password);
  sync::PassOptions options;
  options.dryRun = c.dryRun;
  options.confirmDeletions = c.confirmDeletions;
  using U = sync::PassOptions::Unmatched;
  // Any other value, including an empty one, falls back to Ask.
  options.unmatched = c.unmatched == "send"    ? U::Send
                      : c.unmatched == "keep"  ? U::KeepHere
                      : c.unmatched == "trash" ? U::Trash
                                               : U::Ask;
  const sync::PassResult r = sync::RunPass(c.root, c.user, settings, password, options);
  for (const auto& note : r.notes) std::cerr << "messctl: " << note << "\n";
  if (r.status != sync::PassResult::Done) {
    std::cerr << "messctl: синхронизация не завершена: " << r.error << "\n";
    return 1;
  }
  std::cout << (c.dryRun ? "было бы " : "") << sync::SummaryLine(r.counts) << "\n";
  // Items the pass could not do are listed, and the exit code 3 tells them apart from a clean run.
  if (r.undone.empty()) return 0;
  std::cout << "не сделано (" << r.undone.size() << "):\n";
  for (const auto& item : r.undone) std::cout << "  " << item.text << "\n";
  return 3;
}

}  // namespace krav::messctl
