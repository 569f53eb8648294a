// The host's desktop notifications, against a notification service of the
// test's own on a private session bus: what a due reminder's notification
// carries, and its two actions carried out as the reminders window does.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <functional>
#include <mutex>

#include "engine/text.h"
#include "host/desktop.h"
#include "platform/ini.h"
#include "qt_support.h"
#include "support.h"

namespace krav::host {
namespace {

// The fake claims this well-known bus name on the private bus and serves its object at kPath, so
// the host's notification calls reach the fake instead of a desktop daemon.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Answers Notify with ids 1, 2, ... and keeps the arguments of every call.
class FakeNotifications : public QDBusVirtualObject {
 public:
  // Describes Notify with its eight inputs in the freedesktop order (app name, replaces id, icon,
  // summary, body, actions, hints, timeout) and one uint output, plus the ActionInvoked signal of
  // (id, action key); the tests read summary, body and actions at indices 3, 4 and 5.
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Notifications\"><method name=\"Notify\">"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/></method>"
        "<signal name=\"ActionInvoked\"><arg type=\"u\"/><arg type=\"s\"/></signal></interface>");
  }
  // Runs on the fake's own thread, so the list is locked against calls() from the test thread. The
  // id is the count after the push: the first Notify gets 1 and the second gets 2, which is what
  // lastNotification() is waited for. Any other member returns false and is left unhandled.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Notify")) return false;
    uint id;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(message.arguments());
      id = static_cast<uint>(calls_.size());
    }
    // The reply carries a uint, matching the "u" output that introspect declares.
    connection.send(message.createReply(QVariant::fromValue(id)));
    return true;
  }
  QList<QVariantList> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  // Declared mutable so that the const calls() can still take the lock.
  mutable std::mutex mutex_;
  QList<QVariantList> calls_;
};

// Polls for up to 5 s, handing events to the test thread in 20 ms slices so that D-Bus replies and
// signals get delivered. It returns a final check, so a condition met in the last slice still
// counts.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts a throwaway session bus that writes its address as the first line on stdout. That
    // address goes into DBUS_SESSION_BUS_ADDRESS before the application object is made, so the
    // host's session bus is this one.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForReadyRead(5000)) << "dbus-daemon did not start";
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);
    test::TestApp();
    ::setenv("KRAV_RUNTIME_DIR", (t.root() + "run").c_str(), 1);
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", t.user()));
    // The built plug-in is copied under the test root next to the ini that names the active user.
    std::filesystem::copy_file(std::string(KRAV_BUILD_DIR) + "/plugin/libdorvik.so", t.root() + "libdorvik.so");
  }
  void TearDown() override {
    // The bus name and object are released and the connection dropped before the thread stops. The
    // fake is deleted only after thread.wait(), so no handleMessage can still be running on it.
    if (serviceUp) {
      service.unregisterObject(kPath);
      service.unregisterService(kService);
      QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    thread.quit();
    thread.wait();
    delete fake;
    daemon.kill();
    daemon.waitForFinished();
    ::unsetenv("KRAV_RUNTIME_DIR");
  }
  // The service runs in a thread of its own: the host waits for its answer.
  void startService() {
    // The object is moved to the thread before it is registered, so incoming Notify calls are
    // handled there. A separate named connection makes the fake a bus client apart from the host.
    // A failed ASSERT here returns only from this helper.
    fake = new FakeNotifications;
    fake->moveToThread(&thread);
    thread.start();
    service = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerService(kService));
    ASSERT_TRUE(service.registerVirtualObject(kPath, fake));
    serviceUp = true;
  }
  void invoke(uint id, const QString& action) {
    // Emits the signal a notification daemon sends when an action button is pressed. It goes out
    // on the fake's connection with the notification id and the action key.
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    ASSERT_TRUE(service.send(signal));
  }

  QProcess daemon;
  QString address;
  QThread thread;
  FakeNotifications* fake = nullptr;
  // Default-constructed and unconnected until startService. serviceUp keeps TearDown from
  // unregistering anything in a test that never started the service.
  QDBusConnection service{QString()};
  bool serviceUp = false;
  test::TempRoot t;
};

// Builds one line of mess-now.dat. The first part is "3" and the date-time joined by kSep3; then
// come the text, "0" and "/p", all joined by kSep4.
std::string Due(const std::string& text) {
  return test::Join({test::Join({"3", "08.12.2026 14:35"}, kSep3), text, "0", "/p"}, kSep4);
}

TEST_F(Notifications, ADueReminderOffersBothActionsAndEachIsCarriedOut) {
  startService();
  ShellHost host(t.root());
  ASSERT_TRUE(host.start());
  Desktop desktop(host);
  t.write(t.data("mess.dat"), {});
  t.write(t.data("mess-now.dat"), {Due("tea")});
  host.handleMessage(1034, 0, 513);
  ASSERT_TRUE(WaitFor([&] { return desktop.lastNotification() == 1; }));  // the service's answer is in
  // The first Notify's arguments. The body is the date-time, two spaces, then the text. The
  // actions list alternates key and label: ack/Понял, then snooze/Отложить на 5 минут.
  const QVariantList call = fake->calls()[0];
  ASSERT_EQ(call.size(), 8);
  EXPECT_EQ(call[3].toString(), "Напоминание");
  EXPECT_EQ(call[4].toString(), "08.12.2026 14:35  tea");
  EXPECT_EQ(call[5].toStringList(), (QStringList{"ack", "Понял", "snooze", "Отложить на 5 минут"}));

  // "Отложить на 5 минут": the reminder goes back into the store, five minutes on.
  invoke(1, "snooze");
  ASSERT_TRUE(WaitFor([&] { return host.reminders().empty(); }));
  const Lines store = t.read(t.data("mess.dat"));
  ASSERT_EQ(store.size(), 1u);
  // Field 3 of the stored record, split on kSep3, is the reminder's text.
  EXPECT_EQ(GetField(store[0], kSep3, 3), "tea");
  EXPECT_EQ(ReadIniString(t.root() + "krav2000.ini", "Voza", "Min", ""), "5");

  // "Понял" of an older notification changes nothing; of the latest, it acknowledges.
  t.write(t.data("mess-now.dat"), {Due("call")});
  host.handleMessage(1034, 0, 513);
  ASSERT_TRUE(WaitFor([&] { return desktop.lastNotification() == 2; }));
  // Id 1 is no longer the latest notification, so a single event pass after it must leave the one
  // pending reminder in place.
  invoke(1, "ack");
  QApplication::processEvents();
  EXPECT_EQ(host.reminders().size(), 1u);
  invoke(2, "ack");
  // Acknowledging the latest id clears the due store, which the test sees as mess-now.dat being
  // removed.
  ASSERT_TRUE(WaitFor([&] { return !FileExists(t.data("mess-now.dat")); }));
  host.stop();
}

// No one owns the notification name here, so the bus answers the host's call with an error at
// once. The 1500 ms bound checks that the reminder list is filled without waiting out a call
// timeout.
TEST_F(Notifications, WithoutAServiceTheReminderIsStillShownAtOnce) {
  ShellHost host(t.root());
  ASSERT_TRUE(host.start());
  Desktop desktop(host);
  t.write(t.data("mess-now.dat"), {Due("tea")});
  QElapsedTimer timer;
  timer.start();
  host.handleMessage(1034, 0, 513);
  EXPECT_LT(timer.elapsed(), 1500);
  EXPECT_EQ(host.reminders().size(), 1u);
  host.stop();
}

}  // namespace
}  // namespace krav::host
