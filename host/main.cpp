// shellhost: stands in for the hosting shell. Loads root + "libdorvik.so",
// polls it once a second, and presents due reminders, plays and speaks.
#include <QApplication>
#include <QCommandLineParser>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>
#include <variant>

#include "app/kit/translations.h"
#include "engine/text.h"
#include "host/desktop.h"
#include "host/headless.h"
#include "host/host_thread.h"
#include "host/shell_host.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace {

bool HasArgument(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == name) return true;
  return false;
}

// What the command line asks for.
struct Options {
  QString root;
  bool headless = false;
  bool quit = false;  // ask the host of the root to end instead
  std::optional<krav::host::PostponeRequest> postpone;
  int exitAfterSeconds = -1;
};

// The options, or the exit status of a command line that is refused.
std::variant<Options, int> ReadOptions(QCoreApplication& app) {
  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral("The stand-in shell of the planner: reminders, sound and speech."));
  cli.addHelpOption();
  const QCommandLineOption headless(
      QStringLiteral("headless"),
      QStringLiteral("No windows: report on standard output, read commands from standard input."));
  const QCommandLineOption root(QStringLiteral("root"),
                                QStringLiteral("The root directory (default: this program's folder)."),
                                QStringLiteral("dir"));
  const QCommandLineOption postpone(
      QStringLiteral("postpone"),
      QStringLiteral("Headless: postpone reminder I by H hours and M minutes at the first presentation."),
      QStringLiteral("I:H:M"));
  const QCommandLineOption exitAfter(QStringLiteral("exit-after"), QStringLiteral("Quit after that many seconds."),
                                     QStringLiteral("seconds"));
  const QCommandLineOption quit(
      QStringLiteral("quit"), QStringLiteral("Ask the host running on the root to quit, and wait until it has."));
  cli.addOptions({headless, root, postpone, exitAfter, quit});
  cli.process(app);
  Options o;
  o.root = cli.isSet(root) ? cli.value(root) : QCoreApplication::applicationDirPath();
  o.headless = cli.isSet(headless);
  o.quit = cli.isSet(quit);
  if (cli.isSet(exitAfter)) o.exitAfterSeconds = cli.value(exitAfter).toInt();
  if (cli.isSet(postpone)) {
    const QStringList p = cli.value(postpone).split(':');
    if (p.size() != 3) {
      std::fprintf(stderr, "shellhost: --postpone takes I:H:M\n");
      return 2;
    }
    o.postpone = krav::host::PostponeRequest{p[0].toUInt(), p[1].toInt(), p[2].toInt()};
  }
  // The settings and records name the root in cp1251: a letter it lacks
  // would lead to another folder, so such a root is refused before anything
  // is made there.
  if (const std::string letter = krav::FirstCharOutsideCp1251(o.root.toStdString()); !letter.empty()) {
    std::fprintf(stderr,
                 "shellhost: the root directory %s has the letter \"%s\", which code page 1251 lacks; "
                 "use a folder whose path has only Latin and Russian letters\n",
                 o.root.toUtf8().constData(), letter.c_str());
    return 2;
  }
  return o;
}

// Asks the host that owns the root's shell window to end and waits, at most
// ten seconds, for its window to go. 0 when it went, 1 when none runs or it stays.
int QuitRunningHost(const Options& o) {
  const std::string root = krav::shell::NormalizeRoot(krav::Utf8ToCp1251(o.root.toStdString()));
  const krav::WindowHandle shell =
      krav::TextToInt(krav::ReadIniString(krav::shell::ShellSettingsFile(root), krav::shell::kShellWindow.section,
                                          krav::shell::kShellWindow.key, "0"));
  if (shell == 0 || !krav::WindowExists(shell)) {
    std::fprintf(stderr, "shellhost: no host runs on %s\n", o.root.toUtf8().constData());
    return 1;
  }
  krav::PostWindowMessage(shell, krav::shell::kMsgClose, 0, 0);
  for (int waited = 0; waited < 10000; waited += 50) {
    if (!krav::WindowExists(shell)) return 0;
    QThread::msleep(50);
  }
  std::fprintf(stderr, "shellhost: the host on %s did not quit within 10 s\n", o.root.toUtf8().constData());
  return 1;
}

// Runs the host with its front (windows, or standard input and output) until the application quits.
int Run(QCoreApplication& app, const Options& o) {
  using namespace krav::host;
  ShellHost host(krav::Utf8ToCp1251(o.root.toStdString()));
  std::unique_ptr<QObject> front;
  // At a desktop the host runs on a thread of its own, the windows on this one.
  std::unique_ptr<HostThread> hostThread;
  if (o.headless) {
    front = std::make_unique<Headless>(host, o.postpone);
  } else {
    front = std::make_unique<Desktop>(host);
    hostThread = std::make_unique<HostThread>(host);
  }
  QObject::connect(&host, &ShellHost::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  bool started = false;
  const auto start = [&] { started = host.start(); };
  if (hostThread) hostThread->call(start);
  else start();
  // A second start (the autostart entry while one runs) ends quietly.
  if (!started) return host.alreadyRunning() ? 0 : 1;
  if (o.exitAfterSeconds >= 0) QTimer::singleShot(o.exitAfterSeconds * 1000, &app, &QCoreApplication::quit);
  const int rc = app.exec();
  if (hostThread) hostThread.reset();  // stops the host on its thread
  else host.stop();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (HasArgument(argc, argv, "--probe-sound")) return krav::host::ProbeSound(argc, argv);
  std::unique_ptr<QCoreApplication> app =
      HasArgument(argc, argv, "--headless") || HasArgument(argc, argv, "--quit")
          ? std::make_unique<QCoreApplication>(argc, argv)
          : std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("shellhost"));
  krav::app::LoadQtTranslations(*app);
  QCoreApplication::setOrganizationName(QStringLiteral("krav"));
  const std::variant<Options, int> options = ReadOptions(*app);
  if (const int* refused = std::get_if<int>(&options)) return *refused;
  if (std::get<Options>(options).quit) return QuitRunningHost(std::get<Options>(options));
  return Run(*app, std::get<Options>(options));
}
