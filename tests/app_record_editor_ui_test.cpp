// The record editor on the offscreen screen: the pages of every kind, the
// modes, the messages and the saves, with the asking service answering.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/editor/record_editor_dialog.h"
#include "app/editor/recurrence_page.h"
#include "app/kit/qt_text.h"
#include "app/logic/preset_asking.h"
#include "engine/dates.h"
#include "engine/money.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "qt_support.h"
#include "support.h"

namespace krav::app {
namespace {

// Drives the record editor dialog TAddMessDlg on the offscreen screen, finding its widgets by
// object name and clicking, typing or sending keys to them. The fixture builds a temporary root
// with an active user and a programs.ini that holds two commands, then a ProgramContext for that
// root. A PresetAsking stays in scope for each test, so every message, date pick or setup request
// the dialog raises is recorded there and answered from what the test queued with answerNext or
// pickNextDate. Results are read back from the dialog's page, its saveMark, the recorded messages
// and the lines written to mess.dat under the user's data folder.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Members are built in declaration order, so asked exists before scope takes it, and context is
// only assigned in SetUp after both ini files are written.
class EditorUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object has to exist before any dialog or widget is made.
    test::TestApp();
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", t.user()));
    // The Term command is the second of the two entries, so TheOtherKindsOnScreen expects two
    // items in ComboBox20003 and "Term" in the saved line after picking index 1.
    EXPECT_TRUE(SaveLines(t.root() + "programs.ini", {"[Tree]", Ru("Планировщик") + "=mess", "[HotKeys]",
                                                      "mess=Calc,calc,1,xcalc;Term,term,2,xterm"}));
    context = ProgramContext::ForRoot(t.root());
  }
  template <class W>
  W* find(TAddMessDlg& d, const char* name) {
    // A missing name fails the test here with the name in the message, and null is returned to the
    // caller.
    W* w = d.findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  // QAbstractButton covers push, radio and tool buttons alike, so one helper clicks all of them.
  void click(TAddMessDlg& d, const char* name) { find<QAbstractButton>(d, name)->click(); }
  // setText sets the text directly without key events; the UTF-8 literal goes through U so
  // Cyrillic survives.
  void type(TAddMessDlg& d, const char* name, const char* text) { find<QLineEdit>(d, name)->setText(U(text)); }

  test::TempRoot t;
  ProgramContext context;
  PresetAsking asked;
  // Holds the preset as the answering service for the fixture's lifetime, so nothing the dialog
  // asks opens a real window.
  ScopedAsking scope{asked};
};

// Checks every visible control a user could operate: it must have a name a screen reader can say
// and must be able to take focus.
void ExpectOperable(TAddMessDlg& d) {
  for (QWidget* c : d.findChildren<QWidget*>()) {
    // isVisibleTo the dialog skips widgets on hidden pages, so only the page on screen is checked.
    if (!c->isVisibleTo(&d)) continue;
    const auto* button = qobject_cast<QAbstractButton*>(c);
    const bool operated =
        button || qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QSpinBox*>(c);
    // A spin box and a combo box keep their own inner widgets as children; these are skipped
    // because the outer control is already checked.
    if (!operated || c->parentWidget()->inherits("QSpinBox") || c->parentWidget()->inherits("QComboBox")) continue;
    // Button text is trimmed, so a caption such as "Закрыть " with a trailing space still counts,
    // while a caption of only spaces does not.
    const bool named = !c->accessibleName().isEmpty() || (button && !button->text().trimmed().isEmpty());
    EXPECT_TRUE(named) << c->metaObject()->className() << " " << c->objectName().toStdString();
    EXPECT_NE(c->focusPolicy(), Qt::NoFocus) << c->objectName().toStdString();
  }
}

TEST_F(EditorUi, ANewReminderFromStartToSaveWithEveryPageOnScreen) {
  TAddMessDlg d(context, "", true);
  d.show();
  EXPECT_EQ(d.windowTitle(), U("Новая запись"));
  // The dialog opens at a fixed size of 511 by 388.
  EXPECT_EQ(d.size(), QSize(511, 388));
  // On the first page SpeedButton24 is off while SpeedButton26, the button that steps to the next
  // page below, is on.
  EXPECT_FALSE(find<QPushButton>(d, "SpeedButton24")->isEnabled());
  EXPECT_TRUE(find<QPushButton>(d, "SpeedButton26")->isEnabled());
  EXPECT_FALSE(find<QPushButton>(d, "SpeedButton1")->isEnabled());
  EXPECT_EQ(find<QPushButton>(d, "SpeedButton4")->text(), U("Закрыть "));
  test::SaveScreenshot(d.grab().toImage(), "editor-page-0");
  ExpectOperable(d);

  click(d, "RadioButton3");
  click(d, "SpeedButton26");
  EXPECT_EQ(d.page(), kRecurrencePage);
  // With the reminder kind, stepping on lands on the recurrence page before the reminder page.
  EXPECT_EQ(find<QComboBox>(d, "ComboBox20001")->currentIndex(), 0);  // the weekday default
  test::SaveScreenshot(d.grab().toImage(), "editor-recurrence-once");
  // A recurrence message keeps the page and everything typed.
  click(d, "SpeedButton26");
  // Exactly one message has been asked at this point, the refusal above.
  ASSERT_EQ(asked.messages().size(), 1u);
  EXPECT_EQ(asked.messages()[0].title, Ru("События"));
  EXPECT_EQ(asked.messages()[0].button4, Ru("Понял"));
  EXPECT_EQ(d.page(), kRecurrencePage);
  // Daily: the staircase on its picture with the range panel.
  click(d, "RadioButton7");
  EXPECT_TRUE(find<QWidget>(d, "Panel2")->isVisible());
  // RadioButton10 lies to the right of RadioButton7, which is the staircase layout.
  EXPECT_GT(find<QRadioButton>(d, "RadioButton10")->x(), find<QRadioButton>(d, "RadioButton7")->x());
  click(d, "RadioButton12");
  find<QSpinBox>(d, "SpinEdit20005")->setValue(3);
  test::SaveScreenshot(d.grab().toImage(), "editor-recurrence-daily");
  click(d, "RadioButton6");
  find<QSpinBox>(d, "SpinEdit20003")->setValue(2);
  test::SaveScreenshot(d.grab().toImage(), "editor-recurrence-interval");
  // Back to one-time with a date typed, so the next click passes the recurrence page.
  click(d, "RadioButton5");
  type(d, "MaskEdit5", "10.12.2026");
  click(d, "SpeedButton26");
  EXPECT_EQ(d.page(), kReminderPage);
  EXPECT_TRUE(find<QWidget>(d, "Panel3")->isVisible());
  EXPECT_TRUE(find<QWidget>(d, "Panel5")->isVisible());
  // Panel4 stays hidden for a reminder; the action kind in the next test shows it and hides
  // Panel3.
  EXPECT_FALSE(find<QWidget>(d, "Panel4")->isVisible());
  test::SaveScreenshot(d.grab().toImage(), "editor-reminder");
  ExpectOperable(d);

  // An hour of 25 fails the time check and the save stops with the message below.
  type(d, "maskedit3", "25:00");
  click(d, "SpeedButton1");
  EXPECT_EQ(asked.messages().back().title, Ru("Добавление записи"));
  EXPECT_EQ(asked.messages().back().text, Ru("Вы неправильно указали время !"));
  type(d, "maskedit3", "09:30");
  click(d, "SpeedButton1");  // no text yet
  EXPECT_EQ(asked.messages().back().text, Ru("Вы не указали текст сообщение напоминания !"));
  type(d, "maskedit3", "09:30");
  type(d, "Edit2", "Позвонить");
  click(d, "SpeedButton1");
  EXPECT_EQ(d.saveMark(), TAddMessDlg::kSaved);
  // The store holds one line: kind "3", then the schedule parts joined by kSep1 with an empty
  // middle part, then the text, all joined by kSep3.
  const Lines store = t.read(t.data("mess.dat"));
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0],
            test::Join({"3", test::Sub("1|10.12.2026") + kSep1 + kSep1 + test::Sub("22|09:30"), Ru("Позвонить")},
                       kSep3));
}

TEST_F(EditorUi, TheOtherKindsOnScreen) {
  TAddMessDlg d(context, "", true);
  d.show();
  click(d, "RadioButton1");
  click(d, "SpeedButton26");
  EXPECT_EQ(d.page(), kSimplePage);
  EXPECT_TRUE(find<QPushButton>(d, "SpeedButton1")->isEnabled());
  test::SaveScreenshot(d.grab().toImage(), "editor-simple");
  ExpectOperable(d);
  click(d, "SpeedButton24");
  // Queued before the clicks, because stepping onto the operation page is what asks the question.
  asked.answerNext(Answer::Yes);  // the example operations
  click(d, "RadioButton2");
  click(d, "SpeedButton26");
  EXPECT_EQ(d.page(), kOperationPage);
  EXPECT_EQ(find<QComboBox>(d, "ComboBox20002")->count(), 6);
  // Six example operations are loaded after the Yes answer, and none is selected.
  EXPECT_EQ(find<QComboBox>(d, "ComboBox20002")->currentIndex(), -1);
  test::SaveScreenshot(d.grab().toImage(), "editor-accounting");
  ExpectOperable(d);
  click(d, "SpeedButton24");
  click(d, "RadioButton4");
  click(d, "SpeedButton26");
  type(d, "MaskEdit5", "10.12.2026");
  click(d, "SpeedButton26");
  EXPECT_FALSE(find<QWidget>(d, "Panel3")->isVisible());
  EXPECT_TRUE(find<QWidget>(d, "Panel4")->isVisible());
  EXPECT_EQ(find<QComboBox>(d, "ComboBox20003")->count(), 2);
  test::SaveScreenshot(d.grab().toImage(), "editor-action");
  ExpectOperable(d);
  // Choosing a command selects "Выполнить комманду".
  QComboBox* commands = find<QComboBox>(d, "ComboBox20003");
  commands->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
  // signal is emitted by hand to act like one.
  emit commands->activated(1);
  EXPECT_TRUE(find<QRadioButton>(d, "RadioButton19")->isChecked());
  type(d, "maskedit3", "09:00");
  click(d, "SpeedButton1");
  EXPECT_EQ(d.saveMark(), TAddMessDlg::kSaved);
  // The command picked at index 1 is written into field 3 of the newest line.
  EXPECT_EQ(GetField(t.read(t.data("mess.dat")).back(), kSep3, 3), "Term");
}

TEST_F(EditorUi, ViewModeCanLookButNeverSave) {
  // A simple record: kind "1", date, time and text joined by kSep3.
  const std::string line = test::Join({"1", "09.12.2026", "07:05", Ru("Запись")}, kSep3);
  // The false argument opens the dialog for viewing only.
  TAddMessDlg d(context, line, false);
  d.show();
  EXPECT_EQ(d.windowTitle(), U("Просмотр записи"));
  EXPECT_EQ(d.page(), kSimplePage);
  EXPECT_EQ(find<QLineEdit>(d, "Edit1")->text(), U("Запись"));
  EXPECT_FALSE(find<QPushButton>(d, "SpeedButton1")->isEnabled());
  EXPECT_TRUE(find<QPushButton>(d, "SpeedButton24")->isEnabled());
  EXPECT_TRUE(find<QPushButton>(d, "SpeedButton4")->isEnabled());
  EXPECT_FALSE(find<QRadioButton>(d, "RadioButton1")->isEnabled());
  EXPECT_FALSE(find<QToolButton>(d, "SpeedButton14")->isEnabled());
  d.finish();
  // finish in view mode leaves saveMark at 0.
  EXPECT_EQ(d.saveMark(), 0);
  click(d, "SpeedButton24");
  EXPECT_EQ(d.page(), kKindPage);
  click(d, "SpeedButton26");
  EXPECT_FALSE(find<QPushButton>(d, "SpeedButton1")->isEnabled());
  // Walking through the pages and trying to save writes no file.
  EXPECT_FALSE(FileExists(t.data("Plan/nb202612.dat")));
}

TEST_F(EditorUi, AnEditedReminderOpensOnItsRecurrenceAndSavesTheSameLine) {
  // A weekly schedule on "средам", from 01.12.2026 until 31.12.2027, at 08:30.
  const std::string line = test::Join({"3",
                                       test::Sub("3|" + Ru("средам")) + kSep1 +
                                           test::Sub("13|01.12.2026||31.12.2027") + kSep1 + test::Sub("22|08:30"),
                                       Ru("Планёрка")},
                                      kSep3);
  TAddMessDlg d(context, line, true);
  d.show();
  EXPECT_EQ(d.windowTitle(), U("Редактирование записи"));
  EXPECT_EQ(d.page(), kRecurrencePage);
  EXPECT_TRUE(find<QRadioButton>(d, "RadioButton8")->isChecked());
  EXPECT_EQ(find<QComboBox>(d, "ComboBox20001")->currentText(), U("средам"));
  EXPECT_TRUE(find<QRadioButton>(d, "RadioButton13")->isChecked());
  EXPECT_EQ(find<QLineEdit>(d, "maskedit2")->text(), "31.12.2027");
  click(d, "SpeedButton26");
  ASSERT_EQ(d.page(), kReminderPage);
  click(d, "SpeedButton1");
  EXPECT_EQ(d.saveMark(), TAddMessDlg::kSaved);
  // Saving without changes writes back exactly the line that was opened.
  EXPECT_EQ(t.read(t.data("mess.dat")), Lines{line});
}

// Forms the engine reads but the page did not offer: a weekday in capitals
// and the nominative, a count above 370. Opened and saved unchanged through
// the windows, the line stays as it was.
TEST_F(EditorUi, AnOpenedScheduleTheEngineReadsIsSavedAsItStood) {
  for (const char* day : {"СРЕДА", "пятница"}) {
    const std::string line = test::Join(
        {"3", test::Sub("3|" + Ru(day)) + kSep1 + test::Sub("12|01.12.2026||500") + kSep1 + test::Sub("22|7:05"),
         Ru("Планёрка")},
        kSep3);
    // The store is emptied each pass, so the comparison sees only this pass's line.
    t.write(t.data("mess.dat"), {});
    TAddMessDlg d(context, line, true);
    d.show();
    EXPECT_EQ(find<QSpinBox>(d, "SpinEdit20005")->value(), 500) << "shown as it is, not cut to 370";
    click(d, "SpeedButton26");
    ASSERT_EQ(d.page(), kReminderPage);
    click(d, "SpeedButton1");
    ASSERT_EQ(d.saveMark(), TAddMessDlg::kSaved);
    // The single-digit hour "7:05" and the count 500 come back unchanged as well.
    EXPECT_EQ(t.read(t.data("mess.dat")), Lines{line}) << day;
  }
}

// A thin space between digit groups, as some keyboards type it, is a blank.
TEST_F(EditorUi, AThinSpaceInAnAmountGroupsDigits) {
  // An operation line whose last field holds the amount 5.00.
  const std::string op = test::Join({"2", "01.12.2026", "10:00", "x", "op", "", "5.00"}, kSep3);
  TAddMessDlg d(context, op, true);
  d.show();
  // U+2009 is the thin space between the thousands group and the rest.
  find<QLineEdit>(d, "Edit6")->setText(QString::fromUtf8("1\u2009500,50"));
  const Reading<Kopecks> amount = ReadMoney(d.state().amount.text());
  ASSERT_TRUE(amount);
  // "1 500,50" reads as 1500 × 100 + 50 = 150050 kopecks.
  EXPECT_EQ(*amount, 150050);
}

TEST_F(EditorUi, AFailedSaveKeepsTheDialogOpenWithEverythingTyped) {
  // A folder at the store's path makes the write fail.
  ForceDir(t.data("mess.dat"));  // a folder where the store should be
  TAddMessDlg d(context, "", true);
  d.show();
  click(d, "RadioButton3");
  click(d, "SpeedButton26");
  type(d, "MaskEdit5", "10.12.2026");
  click(d, "SpeedButton26");
  type(d, "maskedit3", "09:30");
  type(d, "Edit2", "Чай");
  click(d, "SpeedButton1");
  // saveMark stays 0 and the dialog stays open; the Notice message names the store's path.
  EXPECT_EQ(d.saveMark(), 0);
  EXPECT_TRUE(d.isVisible());
  ASSERT_FALSE(asked.messages().empty());
  EXPECT_EQ(asked.messages().back().picture, Picture::Notice);
  EXPECT_NE(asked.messages().back().text.find(t.data("mess.dat")), std::string::npos);
  EXPECT_EQ(find<QLineEdit>(d, "Edit2")->text(), U("Чай"));
}

TEST_F(EditorUi, QuickFillsAndTheCalendar) {
  // Now is pinned to 9 December 2026, 14:35, for the quick fills below.
  test::FixedClock clock(MakeDateTime(2026, 12, 9, 14, 35));
  TAddMessDlg d(context, "", true);
  d.show();
  // With no kind chosen, stepping on goes to the first kind's page.
  click(d, "SpeedButton26");
  click(d, "SpeedButton14");
  EXPECT_EQ(find<QLineEdit>(d, "maskedit1")->text(), "09.12.2026");
  click(d, "SpeedButton21");
  EXPECT_EQ(find<QLineEdit>(d, "maskedit12")->text(), "14:35");
  // The preset answers the next calendar request with this date.
  asked.pickNextDate("24.12.2026");
  click(d, "SpeedButton15");
  EXPECT_EQ(find<QLineEdit>(d, "maskedit1")->text(), "24.12.2026");
  ASSERT_EQ(asked.dateRequests().size(), 1u);
  // The calendar is asked with the field's current text as its start date.
  EXPECT_EQ(asked.dateRequests()[0].text, "09.12.2026");
  EXPECT_EQ(asked.dateRequests()[0].title, Ru("Календарь"));
}

// From the keyboard alone: the arrow keys choose the kind, Space steps on.
TEST_F(EditorUi, TheKeyboardAloneChoosesAndSteps) {
  TAddMessDlg d(context, "", true);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QRadioButton* first = find<QRadioButton>(d, "RadioButton1");
  first->setFocus();
  // An arrow key in an auto-exclusive radio group moves both focus and the check to the next
  // button; two presses reach RadioButton3.
  QTest::keyClick(first, Qt::Key_Down);
  // Focus must have moved before the second key is sent to it.
  ASSERT_TRUE(d.focusWidget());
  QTest::keyClick(d.focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(find<QRadioButton>(d, "RadioButton3")->isChecked());
  QPushButton* next = find<QPushButton>(d, "SpeedButton26");
  next->setFocus();
  QTest::keyClick(next, Qt::Key_Space);
  EXPECT_EQ(d.page(), kRecurrencePage);
  QLineEdit* date = find<QLineEdit>(d, "MaskEdit5");
  date->setFocus();
  QTest::keyClicks(date, "10.12.2026");
  // keyClick sends the key to the button itself, so focus can stay in the date field.
  QTest::keyClick(next, Qt::Key_Space);
  EXPECT_EQ(d.page(), kReminderPage);
}

// Typing goes where the page asks for it, Return goes on and finally saves,
// and closing with typed work asks first; "Отмена" keeps everything.
TEST_F(EditorUi, ReturnGoesOnAndClosingAsksBeforeTypedWorkIsLost) {
  TAddMessDlg d(context, "", true);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  find<QRadioButton>(d, "RadioButton3")->setChecked(true);
  // Return on the focused control steps on just as the next button does.
  QTest::keyClick(d.focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d.page(), kRecurrencePage);
  EXPECT_EQ(d.focusWidget(), find<QLineEdit>(d, "MaskEdit5"));  // the date is typed where it goes
  type(d, "MaskEdit5", "10.12.2026");
  QTest::keyClick(d.focusWidget(), Qt::Key_Return);
  ASSERT_EQ(d.page(), kReminderPage);
  EXPECT_EQ(d.focusWidget(), find<QLineEdit>(d, "Edit2"));  // the reminder's text
  test::TypeText(d.focusWidget(), U("Позвонить маме"));
  EXPECT_EQ(find<QLineEdit>(d, "Edit2")->text(), U("Позвонить маме"));

  // Escape with typed work: asked; "Отмена" (and a dialog closed without an
  // answer) keeps the editor open with everything typed.
  asked.answerNext(Answer::Cancel);
  QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(asked.messages().back().text, Ru("Сохранить изменения?"));
  EXPECT_EQ(asked.messages().back().button2, Ru("Да"));
  EXPECT_EQ(asked.messages().back().button3, Ru("Нет"));
  EXPECT_EQ(asked.messages().back().button4, Ru("Отмена"));
  // A question closed without an answer acts like "Отмена".
  asked.answerNext(Answer::Closed);
  find<QPushButton>(d, "SpeedButton4")->click();  // "Закрыть"
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(find<QLineEdit>(d, "Edit2")->text(), U("Позвонить маме"));
  // "Да" saves, the same as "Готово".
  type(d, "maskedit3", "09:00");
  asked.answerNext(Answer::Yes);
  QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(d.saveMark(), TAddMessDlg::kSaved);
  EXPECT_FALSE(d.isVisible());
  ASSERT_EQ(t.read(t.data("mess.dat")).size(), 1u);
  EXPECT_EQ(GetField(t.read(t.data("mess.dat"))[0], kSep3, 3), Ru("Позвонить маме"));

  // Return on the last page saves; an untouched editor closes without a question.
  TAddMessDlg second(context, "", true);
  second.show();
  const std::size_t asks = asked.messages().size();
  // An untouched editor closes at once: no message is added.
  second.reject();
  EXPECT_EQ(asked.messages().size(), asks);
  TAddMessDlg third(context, "", true);
  third.show();
  third.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&third));
  // With no kind changed, Return steps onto the first kind's page.
  QTest::keyClick(third.focusWidget(), Qt::Key_Return);  // a diary note, the first kind
  ASSERT_EQ(third.page(), kSimplePage);
  EXPECT_EQ(third.focusWidget(), find<QLineEdit>(third, "Edit1"));
  test::TypeText(third.focusWidget(), U("Заметка"));
  type(third, "maskedit1", "09.12.2026");
  type(third, "maskedit12", "10:00");
  // Return on the last page saves.
  QTest::keyClick(third.focusWidget(), Qt::Key_Return);
  EXPECT_EQ(third.saveMark(), TAddMessDlg::kSaved);
  // "Нет" throws the typed work away.
  TAddMessDlg fourth(context, "", true);
  fourth.show();
  find<QRadioButton>(fourth, "RadioButton1")->setChecked(true);
  // next steps on from code, as SpeedButton26 does.
  fourth.next();
  type(fourth, "Edit1", "x");
  asked.answerNext(Answer::No);
  fourth.reject();
  EXPECT_FALSE(fourth.isVisible());
  // After "Нет" the dialog closes and saveMark is anything but kSaved.
  EXPECT_NE(fourth.saveMark(), TAddMessDlg::kSaved);
}

// The recurrence page tells the next five occurrences as the schedule is
// changed, computed by the engine, or why there is none.
TEST_F(EditorUi, TheRecurrencePageShowsTheNextOccurrences) {
  // Now is pinned to 9 December 2026, 10:00, so the occurrences listed below are fixed.
  test::FixedClock clock(MakeDateTime(2026, 12, 9, 10, 0));
  TAddMessDlg d(context, "", true);
  d.show();
  click(d, "RadioButton3");
  click(d, "SpeedButton26");
  QLabel* next = find<QLabel>(d, "NextOccurrences");
  EXPECT_EQ(next->text(), U("Вы не указали дату для одноразового события !"));
  type(d, "MaskEdit5", "10.12.2026");
  // The time is empty on the next page, so the single occurrence is listed at 00:00.
  EXPECT_EQ(next->text(), U("Ближайшие, в 00:00: 10.12.2026"));  // the time, on the next page, is empty: 00:00
  click(d, "RadioButton8");                                      // weekly
  type(d, "maskedit4", "01.12.2026");
  const RecurrenceState r = d.state().recurrence;
  // The label must match the engine's own text for the same recurrence state, converted from
  // CP1251.
  EXPECT_EQ(next->text(), FromCp1251(NextOccurrencesText(r, Now())));
  // Five commas mean five dates: one after "Ближайшие" and four between the dates, while the
  // one-time line above had only one.
  EXPECT_EQ(next->text().count(','), 5) << next->text().toStdString();
  test::SaveScreenshot(d.grab().toImage(), "editor-next-five");
  click(d, "RadioButton13");  // until
  // Until 05.12.2026 ends before the pinned 09.12.2026, so nothing is left to show.
  type(d, "maskedit2", "05.12.2026");
  EXPECT_EQ(next->text(), U("Нет ни одного повторения"));
  EXPECT_TRUE(next->isVisible());
  const QRect label = next->geometry();
  // The label must sit clear of Panel2, not under it.
  EXPECT_FALSE(label.intersects(find<QWidget>(d, "Panel2")->geometry())) << "the line is under the range panel";
  test::SaveScreenshot(d.grab().toImage(), "editor-next-occurrences");
}

// "Настройки ..." of the operation page opens the accounting setup through
// the asking seam (the editor does not link the accounting windows), then
// reads the operations again.
TEST_F(EditorUi, TheSetupDialogIsOpenedThroughTheSeam) {
  TAddMessDlg d(context, "", true);
  d.show();
  asked.answerNext(Answer::Yes);  // the example operations
  click(d, "RadioButton2");
  click(d, "SpeedButton26");
  ASSERT_EQ(d.page(), kOperationPage);
  // The six example operations loaded after the Yes answer.
  const Lines before = d.operations();
  // Only the first one is left in the file, standing for what the setup would save.
  t.write(t.data("mess-op.dat"), {before[0]});
  click(d, "SpeedButton19");
  ASSERT_EQ(asked.setupRequests().size(), 1u);
  // The request carries the root joined with the user name.
  EXPECT_EQ(asked.setupRequests()[0], t.root() + t.user());
  // After the request the list is read again from the file, so it now holds one operation.
  EXPECT_EQ(d.operations(), Lines{before[0]});  // read again after the dialog
}

// The root template's commands come with pictures the dialog can show.
TEST_F(EditorUi, TheTemplatesCommandsHaveTheirIcons) {
  const std::string source = std::string(KRAV_SOURCE_DIR) + "/data/root/";
  std::string programs;
  ASSERT_TRUE(LoadBytes(source + "programs.ini", programs));
  // The template is stored in the root as CP1251.
  EXPECT_TRUE(SaveBytes(t.root() + "programs.ini", Utf8ToCp1251(programs)));
  ForceDir(t.root() + "Icons");
  for (const char* icon : {"calc.ico", "term.ico"}) {
    std::string bytes;
    ASSERT_TRUE(LoadBytes(source + "Icons/" + icon, bytes));
    EXPECT_TRUE(SaveBytes(t.root() + "Icons/" + icon, bytes));
  }
  TAddMessDlg d(context, "", true);
  // Commands are read when the dialog is built; showing it is not needed.
  ASSERT_EQ(d.commands().size(), 2u);
  QComboBox* list = find<QComboBox>(d, "ComboBox20003");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(d.commands()[static_cast<std::size_t>(i)].iconIndex, i);
    EXPECT_FALSE(list->itemIcon(i).isNull());
    // A 16 by 16 pixmap can be drawn from each icon, so the icon files were loaded and not just
    // named.
    EXPECT_FALSE(list->itemIcon(i).pixmap(16, 16).isNull());
  }
  EXPECT_EQ(list->itemText(0), U("Калькулятор"));
}

}  // namespace
}  // namespace krav::app
