// The settings page's calendar part: what is typed reaches [Sync] and the
// password file (never the settings file), the password is not shown again,
// and «Проверить» tries a real server with what is typed and says what
// happened, without holding the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <QComboBox>
#include <QListView>
#include <QStringListModel>

#include "app/logic/preset_asking.h"
#include "app/main_window/backup_box.h"
#include "app/main_window/sync_settings_box.h"
#include "calendar_server.h"
#include "engine/backup.h"
#include "engine/store.h"
#include "misbehaving_server.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "qt_support.h"
#include "shell/paths.h"
#include "support.h"
#include "sync/events.h"
#include "sync/http.h"
#include "sync/settings.h"
#include "sync/undone.h"

namespace krav {
namespace {

// Pumps the Qt event loop in 20 ms slices until the box stops saving the password or 30 seconds
// pass. It returns false on timeout, so a save that never finishes fails an assertion instead of
// hanging the test.
bool WaitForPassword(app::SyncSettingsBox& box) {
  QElapsedTimer t;
  t.start();
  while (box.savingPassword() && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return !box.savingPassword();
}

// Uses the same loop, keyed on the check button. The button is disabled while a check runs, and
// its being enabled again marks that the answer label has been filled in.
bool WaitForAnswer(app::SyncSettingsBox& box) {
  QElapsedTimer t;
  t.start();
  while (!box.checkButton()->isEnabled() && t.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return box.checkButton()->isEnabled();
}

TEST(SyncSettings, TypedSettingsAreSavedThePasswordApartAndTheCheckSaysWhatHappened) {
  // No keyring in this session: the password goes to the file.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
  // The test application must exist before any widget is built. The server is a real one, and its
  // failure text is printed if it could not start.
  test::TestApp();
  test::CalendarServer server("radicale");
  ASSERT_TRUE(server.failure().empty()) << server.failure();
  test::TempRoot t;
  app::SyncSettingsBox box(t.root(), t.user());
  box.load();
  // Each control must have an accessible name and take Tab focus. The object name in the message
  // tells which one failed.
  for (QWidget* w : std::initializer_list<QWidget*>{box.urlEdit(), box.loginEdit(), box.passwordEdit(),
                                                    box.intervalSpin(), box.checkButton()}) {
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->objectName().toStdString();
  }
  // A fresh data root starts with an interval of 15.
  EXPECT_EQ(box.intervalSpin()->value(), 15);

  box.urlEdit()->setText(QString::fromStdString(server.url()));
  box.loginEdit()->setText(QString::fromStdString(server.login()));
  // The password is typed key by key, as a person would. The wrong one makes the server refuse,
  // and its 401 must show in the answer label.
  test::TypeText(box.passwordEdit(), "wrong");
  box.checkButton()->click();
  // This is read right after the click, before any events are processed. The button is already
  // disabled, so the check has not run on this thread.
  EXPECT_FALSE(box.checkButton()->isEnabled()) << "the check runs off the window's thread";
  ASSERT_TRUE(WaitForAnswer(box));
  EXPECT_NE(box.answerLabel()->text().indexOf("401"), -1) << box.answerLabel()->text().toStdString();

  box.passwordEdit()->clear();
  test::TypeText(box.passwordEdit(), QString::fromStdString(server.password()));
  // The interval is changed between the two checks so the later save shows that 30 reaches [Sync].
  box.intervalSpin()->setValue(30);
  box.checkButton()->click();
  ASSERT_TRUE(WaitForAnswer(box));
  // With the right login the fresh server holds no events, hence the count of 0 in the answer.
  EXPECT_EQ(box.answerLabel()->text(), QStringLiteral("Календарь отвечает: событий в нём 0."));

  // changed() must be true before saving. The password is written apart from the rest, so the test
  // waits for it before reading the files back.
  ASSERT_TRUE(box.changed());
  ASSERT_TRUE(box.save());
  ASSERT_TRUE(WaitForPassword(box));
  sync::SyncSettings s;
  std::string error, password;
  ASSERT_TRUE(sync::ReadSyncSettings(t.dataDir(), s, error)) << error;
  EXPECT_EQ(s.url, server.url());
  EXPECT_EQ(s.login, server.login());
  EXPECT_EQ(s.interval, 30);
  ASSERT_TRUE(sync::ReadPasswordFile(t.dataDir(), password, error)) << error;
  EXPECT_EQ(password, server.password());
  // After masking the permission bits, the password file must be readable and writable by its
  // owner only (0600).
  struct stat st {};
  ASSERT_EQ(::stat(sync::PasswordFile(t.dataDir()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // Every line of the user settings file is searched so the password cannot appear there.
  const Lines ini = t.read(shell::UserSettingsFile(t.dataDir()));
  for (const auto& line : ini) EXPECT_EQ(line.find(server.password()), std::string::npos) << line;

  // Loaded again: the password is kept but not shown; saving without typing
  // it leaves it as it is.
  app::SyncSettingsBox again(t.root(), t.user());
  again.load();
  EXPECT_TRUE(again.passwordEdit()->text().isEmpty());
  EXPECT_FALSE(again.passwordEdit()->placeholderText().isEmpty());
  // Setting the interval to 0 gives this save something to write while the password field stays
  // empty. No password save starts, and the file still holds the first password.
  again.intervalSpin()->setValue(0);
  ASSERT_TRUE(again.save());
  EXPECT_FALSE(again.savingPassword());
  ASSERT_TRUE(sync::ReadPasswordFile(t.dataDir(), password, error));
  EXPECT_EQ(password, server.password());
  again.resize(520, 220);
  again.show();
  test::SaveScreenshot(again.grab().toImage(), "settings-sync-box");
}

// A server's address is enough: «Найти календари» offers the calendars of
// events, and the chosen one becomes the address.
TEST(SyncSettings, TheServersCalendarsAreOfferedAndTheChosenOneKept) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
  test::TestApp();
  test::CalendarServer server("radicale");
  ASSERT_TRUE(server.failure().empty()) << server.failure();
  test::TempRoot t;
  app::SyncSettingsBox box(t.root(), t.user());
  box.load();
  // The combo stays disabled until a search has offered calendars.
  EXPECT_FALSE(box.calendarCombo()->isEnabled());
  EXPECT_FALSE(box.calendarCombo()->accessibleName().isEmpty());
  // Only the server's origin with a trailing slash is typed. The search must find the calendar's
  // path itself, and the calendar chosen equals the server's full URL.
  box.urlEdit()->setText(QString::fromStdString(sync::OriginOf(server.url()) + "/"));
  box.loginEdit()->setText(QString::fromStdString(server.login()));
  test::TypeText(box.passwordEdit(), QString::fromStdString(server.password()));
  int found = -1;
  // calendarsFound carries the number of calendars found. While found is still -1 no signal has
  // come, and the loop below waits on that.
  QObject::connect(&box, &app::SyncSettingsBox::calendarsFound, [&](int n) { found = n; });
  box.findButton()->click();
  QElapsedTimer timer;
  timer.start();
  while (found < 0 && timer.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // This server offers exactly one calendar. If the search fails, the answer label says why.
  ASSERT_EQ(found, 1) << box.answerLabel()->text().toStdString();
  ASSERT_TRUE(box.calendarCombo()->isEnabled());
  emit box.calendarCombo()->activated(0);  // the person's choice of the one offered
  EXPECT_EQ(box.urlEdit()->text().toStdString(), server.url());
  ASSERT_TRUE(box.changed());
  ASSERT_TRUE(box.save());
  ASSERT_TRUE(WaitForPassword(box));
  sync::SyncSettings s;
  std::string error;
  ASSERT_TRUE(sync::ReadSyncSettings(t.dataDir(), s, error)) << error;
  EXPECT_EQ(s.url, server.url());
}

// A password is saved only once it is whole: when the person leaves its
// field, not at the page's tick while it is being typed.
TEST(SyncSettings, AHalfTypedPasswordIsNeverSaved) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
  test::TestApp();
  test::TempRoot t;
  app::SyncSettingsBox box(t.root(), t.user());
  box.load();
  // An address is set so the page has settings besides the password.
  box.urlEdit()->setText(QStringLiteral("https://cal.example.org/c/"));
  box.passwordEdit()->setFocus();
  test::TypeText(box.passwordEdit(), QStringLiteral("half"));
  // While the field has focus and editingFinished has not been emitted, the half-typed text is not
  // a change. So this save writes no password file.
  EXPECT_FALSE(box.changed()) << "nothing to save while the password is typed";
  ASSERT_TRUE(box.save());
  EXPECT_FALSE(FileExists(sync::PasswordFile(t.dataDir())));
  // TypeText adds to the text already there, so the field now holds "half-typed". Emitting
  // editingFinished is what leaving the field does.
  test::TypeText(box.passwordEdit(), QStringLiteral("-typed"));
  emit box.passwordEdit()->editingFinished();
  ASSERT_TRUE(box.changed());
  ASSERT_TRUE(box.save());
  ASSERT_TRUE(WaitForPassword(box));
  std::string password, error;
  ASSERT_TRUE(sync::ReadPasswordFile(t.dataDir(), password, error)) << error;
  EXPECT_EQ(password, "half-typed");
}

// What the last pass left undone is listed; the records that matched no
// event are sent, kept or trashed by the person's choice (the trash asked
// first), on a worker.
TEST(SyncSettings, TheUndoneListOffersThePersonsChoices) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
  test::TestApp();
  test::MisbehavingServer server;
  ASSERT_TRUE(server.failure().empty());
  std::string why;
  // The two records share a day but differ in time and text. Only the first is put on the server,
  // so the second matches no event and is left undone after a pass.
  const std::string known = test::Record("3", "2", "11|01.12.2026|00:00", "22|09:00", Ru("Зарядка"));
  const std::string onlyHere = test::Record("3", "2", "11|01.12.2026|00:00", "22|10:00", Ru("Только здесь"));
  server.putEvent("/cal/known.ics", sync::EventText(known, "known-1", why));
  test::TempRoot t;
  // Both records are written to mess.dat locally, and the sync settings name only the server's
  // URL.
  t.write(t.data("mess.dat"), {known, onlyHere});
  sync::SyncSettings s;
  s.url = server.url();
  std::string error;
  ASSERT_TRUE(sync::SaveSyncSettings(t.dataDir(), s, error)) << error;

  // The preset answers are queued on this object and the messages asked are recorded. It is in
  // effect for this scope through ScopedAsking.
  app::PresetAsking asking;
  app::ScopedAsking scope(asking);
  app::SyncSettingsBox box(t.root(), t.user());
  box.load();
  // Before any pass nothing is listed as undone, and sending is disabled.
  EXPECT_EQ(box.undoneView()->model()->rowCount(), 0);
  EXPECT_FALSE(box.sendButton()->isEnabled());
  // Pumps events until the pass on the worker ends or 30 seconds pass, and returns whether it
  // ended.
  auto waitForPass = [&] {
    QElapsedTimer timer;
    timer.start();
    while (box.passRunning() && timer.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !box.passRunning();
  };
  box.runPass({});
  ASSERT_TRUE(waitForPass());
  ASSERT_EQ(box.undoneView()->model()->rowCount(), 1) << box.answerLabel()->text().toStdString();
  EXPECT_NE(box.undoneView()->model()->index(0, 0).data().toString().indexOf(QStringLiteral("Только здесь")), -1);
  for (QPushButton* b : {box.sendButton(), box.keepButton(), box.trashButton()}) {
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(b->accessibleName().isEmpty());
  }
  // The confirm button stays disabled even while the three choices are enabled.
  EXPECT_FALSE(box.confirmButton()->isEnabled());
  box.resize(560, 420);
  box.show();
  test::SaveScreenshot(box.grab().toImage(), "settings-sync-undone");

  // The trash asks first. Answering No starts no pass, exactly one message is recorded, and
  // mess.dat keeps both lines.
  asking.answerNext(app::Answer::No);  // «Нет»
  box.trashButton()->click();
  EXPECT_FALSE(box.passRunning());
  ASSERT_EQ(asking.messages().size(), 1u);
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 2u);

  // Sending puts the record that was only local on the server, giving two events, and empties the
  // undone list. Every preset answer has then been used.
  box.sendButton()->click();
  ASSERT_TRUE(waitForPass());
  EXPECT_EQ(server.events().size(), 2u);
  EXPECT_EQ(box.undoneView()->model()->rowCount(), 0);
  EXPECT_FALSE(box.sendButton()->isEnabled());
  EXPECT_EQ(asking.unusedAnswers(), 0u);
}

// The backups' part: the days kept, how many to keep, and a restore that
// says what differs and asks first ("Нет" changes nothing).
TEST(BackupSettings, TheDaysAreShownAndARestoreAsksFirst) {
  test::TestApp();
  test::TempRoot t;
  // The clock is fixed so every backup falls on one day. Replacing "a" with "b" and "c" through
  // UpdateLines leaves a single backup day that holds the earlier state.
  test::FixedClock clock(MakeDateTime(2026, 12, 9, 10, 0));
  t.write(t.data("mess.dat"), {"a"});
  ASSERT_TRUE(UpdateLines(t.dataDir(), t.data("mess.dat"), [](Lines& l) {
    l = {"b", "c"};
    return true;
  }));
  app::PresetAsking asking;
  app::ScopedAsking scope(asking);
  app::BackupBox box(t.dataDir());
  box.load();
  ASSERT_EQ(box.daysView()->model()->rowCount(), 1);
  // The default is 14 days kept. Setting the spin to 5 takes effect at once, with no save call, as
  // BackupDaysKept reads back.
  EXPECT_EQ(box.keepSpin()->value(), 14);
  for (QWidget* w : std::initializer_list<QWidget*>{box.daysView(), box.keepSpin(), box.restoreButton()})
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  box.keepSpin()->setValue(5);
  EXPECT_EQ(BackupDaysKept(t.dataDir()), 5);

  // The question counts the differences between the file and the backup: two lines added and one
  // removed. Answering No leaves the file as "b", "c".
  asking.answerNext(app::Answer::No);  // «Нет»
  box.restoreButton()->click();
  ASSERT_EQ(asking.messages().size(), 1u);
  EXPECT_NE(asking.messages()[0].text.find(Ru("mess.dat: добавлено строк 2, удалено 1")), std::string::npos)
      << Cp1251ToUtf8(asking.messages()[0].text);
  EXPECT_EQ(t.read(t.data("mess.dat")), (Lines{"b", "c"}));
  asking.answerNext(app::Answer::Yes);  // «Да»
  // Answering Yes brings back "a". The state just before the restore is backed up as well, so at
  // least two days are then listed.
  box.restoreButton()->click();
  EXPECT_EQ(t.read(t.data("mess.dat")), Lines{"a"});
  EXPECT_GE(box.daysView()->model()->rowCount(), 2) << "the state before the restore is a copy of its own";
  box.resize(520, 260);
  box.show();
  test::SaveScreenshot(box.grab().toImage(), "settings-backups");
}

}  // namespace
}  // namespace krav
