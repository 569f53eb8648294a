// Every caption and hint of the main window's pages and of the record
// editor, listed once against the texts the program has always shown. A
// hint may add its key after the text ("Удалить записи (Delete)"); the
// words stay as they are.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "app/accounting/accounting_page.h"
#include "app/editor/record_editor_dialog.h"
#include "app/frame/page_frame.h"
#include "app/logic/preset_asking.h"
#include "app/main_window/main_window.h"
#include "app/main_window/settings_page.h"
#include "app/planner/planner_page.h"
#include "app/planner/trash_page.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "qt_support.h"
#include "support.h"

namespace krav::app {
namespace {

// The text a control shows: a header's caption, a button's, a label's or a
// group's, without the "&" of a mnemonic.
QString ShownText(const QObject* o) {
  QString text;
  // PageHeader is tried first; an object of none of these kinds gives an empty text.
  if (const auto* h = qobject_cast<const PageHeader*>(o)) text = h->caption();
  else if (const auto* b = qobject_cast<const QAbstractButton*>(o)) text = b->text();
  else if (const auto* l = qobject_cast<const QLabel*>(o)) text = l->text();
  else if (const auto* g = qobject_cast<const QGroupBox*>(o)) text = g->title();
  // A mnemonic such as "&Готово" compares as "Готово".
  return text.remove(QLatin1Char('&'));
}

struct Expected {
  const char* object;
  // A null field means that text is not checked for this object.
  const char* caption;  // nullptr: not checked
  const char* hint;     // nullptr: not checked
};

void ExpectTexts(const QWidget& root, std::initializer_list<Expected> list) {
  for (const Expected& e : list) {
    // The search is recursive and by object name; a missing object ends this call through
    // ASSERT_NE, so the entries after it in the list are not checked.
    const QWidget* w = root.findChild<QWidget*>(QString::fromLatin1(e.object));
    ASSERT_NE(w, nullptr) << e.object;
    if (e.caption) {
      EXPECT_EQ(ShownText(w), QString::fromUtf8(e.caption)) << e.object;
    }
    if (!e.hint) continue;
    const QString hint = QString::fromUtf8(e.hint), tip = w->toolTip();
    // The hint must be the whole tooltip or be followed by " (", so a longer word that merely
    // starts with the hint fails.
    EXPECT_TRUE(tip == hint || tip.startsWith(hint + QStringLiteral(" (")))
        << e.object << ": " << tip.toStdString();
  }
}

std::vector<QString> MenuTexts(const QWidget& root, const char* menu) {
  const auto* m = root.findChild<QMenu*>(QString::fromLatin1(menu));
  std::vector<QString> texts;
  if (m)
    for (const QAction* a : m->actions()) texts.push_back(a->isSeparator() ? QStringLiteral("-") : a->text());
  return texts;
}

// Converts UTF-8 literals so the expected lists compare directly with the QString texts from
// MenuTexts.
std::vector<QString> U(std::initializer_list<const char*> texts) {
  std::vector<QString> out;
  for (const char* t : texts) out.push_back(QString::fromUtf8(t));
  return out;
}

class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    ::setenv("KRAV_RUNTIME_DIR", (t.root() + "run").c_str(), 1);
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", t.user()));
    context = ProgramContext::ForRoot(t.root());
  }
  void TearDown() override { ::unsetenv("KRAV_RUNTIME_DIR"); }
  test::TempRoot t;
  ProgramContext context;
  PresetAsking asked;
  // Must stay declared after asked: members are built in declaration order, and scope is built
  // from asked.
  ScopedAsking scope{asked};
};

TEST_F(Captions, TheMainWindowsPages) {
  TMessFrm w(context, "");
  ExpectTexts(w, {{"AboutBtn", nullptr, "О программе"},
                  {"HelpBtn", nullptr, "Помощь"},
                  {"minbtn", nullptr, "Свернуть"},
                  {"maxbtn", nullptr, "Развернуть"},
                  {"resbtn", nullptr, "Восстановить"},
                  {"closebtn", nullptr, "Закрыть"}});
  ExpectTexts(*w.plannerPage(), {{"Caption20001", "Планировщик : основная", nullptr},
                                 {"Label6", "Нет данных", nullptr},
                                 {"SpeedButton7", nullptr, "Добавить запись"},
                                 {"SpeedButton2", nullptr, "Удалить записи"},
                                 {"SpeedButton28", nullptr, "Сегодня"},
                                 {"SpeedButton27", nullptr, "Календарь"},
                                 {"SpeedButton26", nullptr, "Диапазон"}});
  EXPECT_EQ(MenuTexts(*w.plannerPage(), "PopupMenu1"),
            U({"1 день", "3 дня", "5 дней", "10 дней", "15 дней", "30 дней"}));
  ExpectTexts(*w.trashPage(),
              {{"Caption20009", "Планировщик : корзина", nullptr},
               {"Label48", "Список пуст", nullptr},
               {"Label43", "Здесь отображаются последние 100 удаленных записей (сообщений). ", nullptr}});
  ExpectTexts(*w.accountingPage(), {{"Caption20003", "Домашняя бухгалтерия", nullptr},
                                    {"SpeedButton19", nullptr, "Настройки ..."},
                                    {"SpeedButton3", nullptr, "Сегодня"},
                                    {"SpeedButton4", nullptr, "Календарь"},
                                    {"SpeedButton5", nullptr, "Диапазон"}});
  EXPECT_EQ(MenuTexts(*w.accountingPage(), "PopupMenu2"),
            U({"За последние 5 дней", "За последние 10 дней", "За последние 15 дней", "За этот месяц", "-",
               "Указать начальную дату ..."}));
  ExpectTexts(*w.settingsPage(),
              {{"Caption200010", "Планировщик : настройки", nullptr},
               {"Label24", "Проигрывать музыкальный файл", nullptr},
               {"SpeedButton42", nullptr, "Воспроизвести"},
               {"SpeedButton106", nullptr, "Стоп"},
               {"SpeedButton43", nullptr, "Обзор ..."},
               {"CheckBox2", "Выводить заставку при сообщении", nullptr},
               {"CheckBox1", "Автоматически удалять устаревшие напоминания", nullptr},
               {"CheckBox3", "Зачитывать сообщение", nullptr},
               {"Label35",
                "Ниже укажите действия, как Кравитор 2000  должен Вас оповещать о сообщении (если проигрывание "
                "музыкального файла не требуется, то просто оставьте поле пустым)",
                nullptr}});
}

TEST_F(Captions, TheRecordEditor) {
  TAddMessDlg d(context, "", true);
  // The trailing space in «Закрыть » on SpeedButton4 is checked exactly. SpeedButton24 and
  // SpeedButton26 have both a caption and a hint checked.
  ExpectTexts(d, {{"Caption20001", "Выбор типа записи", nullptr},
                  {"Caption20002", "Установка регулярности и числа повторений", nullptr},
                  {"Caption20003", "Описание простой записи", nullptr},
                  {"Caption20004", "Описание напоминания", nullptr},
                  {"Caption20005", "Бухгалтерская запись", nullptr},
                  {"RadioButton1", "Простая запись", nullptr},
                  {"RadioButton2", "Бухгалтерская запись", nullptr},
                  {"RadioButton3", "Напоминание", nullptr},
                  {"RadioButton4", "Комманда, автозапуск программы и т.д.", nullptr},
                  {"SpeedButton24", "Назад", "Предыдущий день"},
                  {"SpeedButton26", "Дальше", "Следующий день"},
                  {"SpeedButton1", "Готово", nullptr},
                  {"SpeedButton4", "Закрыть ", nullptr},
                  {"SpeedButton14", "Сегодня", nullptr},
                  {"SpeedButton15", "Календарь", nullptr},
                  {"SpeedButton21", "Сейчас", nullptr},
                  {"RadioButton14", "При запуске компьютера", nullptr},
                  {"RadioButton15", "В", nullptr},
                  {"RadioButton18", "Запустить программу", nullptr},
                  {"SpeedButton11", "Обзор ...", nullptr},
                  {"RadioButton19", "Выполнить комманду", nullptr}});
}

}  // namespace
}  // namespace krav::app
