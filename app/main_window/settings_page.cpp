/*
 * Builds the notification settings page and keeps an editable copy of the stored notification
 * settings in settings_, together with a changed_ flag. load fills the widgets from storage and
 * clears the flag. A click on a switch, or leaving the sound field, updates settings_ and sets the
 * flag. tick, called by the page's owner, calls save while the flag is set; save writes the
 * settings, posts a message to the shell window, and saves the synchronisation box if it has
 * changes too. Play, stop and browse act at once and do not go through the flag.
 */
#include "app/main_window/settings_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frame/page_frame.h"
#include "app/kit/qt_text.h"
#include "app/logic/asking.h"
#include "app/main_window/backup_box.h"
#include "app/main_window/sync_settings_box.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace krav::app {
// A fixed header sits above a scroll area. The body holds, from top to bottom: the sound row,
// three switches, the synchronisation box, the backup box, the log button, a stretch, and the
// wrapped explanation label at the bottom.
SettingsPage::SettingsPage(const ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new PageHeader(QString::fromUtf8("Планировщик : настройки"), this);
  header->setObjectName("Caption200010");
  layout->addWidget(header);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 8, 12, 8);
  body->addLayout(buildSoundRow());
  body->addSpacing(8);
  addNotificationBoxes(body);
  body->addSpacing(8);
  // sync_ and backups_ are kept as members so that load can pass on to them; save and tick also
  // save sync_.
  sync_ = new SyncSettingsBox(context_.root, context_.user, this);
  body->addWidget(sync_);
  backups_ = new BackupBox(context_.dataDir, this);
  body->addWidget(backups_);
  body->addWidget(buildHostLogRow());
  // When the scroll area is taller than the content, the stretch pushes the explanation label down
  // to the bottom.
  body->addStretch(1);
  auto* label35 = new QLabel(
      QString::fromUtf8("Ниже укажите действия, как Кравитор 2000  должен Вас оповещать о сообщении (если "
                        "проигрывание музыкального файла не требуется, то просто оставьте поле пустым)"),
      this);
  label35->setObjectName("Label35");
  label35->setWordWrap(true);
  body->addWidget(label35);
  // The calendar's part makes the page taller than the smallest window: it scrolls.
  auto* content = new QWidget(this);
  content->setLayout(body);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("SettingsScroll");
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  layout->addWidget(scroll, 1);
}

// What the background program of reminders (shellhost) says: a skipped
// calendar event, a failed synchronisation, a missing sound file.
QWidget* SettingsPage::buildHostLogRow() {
  auto* open = new QPushButton(QString::fromUtf8("Протокол программы напоминаний…"), this);
  open->setObjectName("HostLog");
  open->setAccessibleName(QString::fromUtf8("Открыть протокол программы напоминаний"));
  open->setToolTip(QString::fromUtf8("Что сообщала фоновая программа напоминаний: файл ") +
                   QString::fromStdString(FsPath(shell::HostLogFile(context_.root))));
  open->setAutoDefault(false);
  connect(open, &QPushButton::clicked, this, &SettingsPage::openHostLog);
  auto* row = new QWidget(this);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->addWidget(open);
  line->addStretch(1);
  return row;
}

void SettingsPage::openHostLog() {
  const std::string log = shell::HostLogFile(context_.root);
  // A missing log gets an explanation, so no missing path is ever handed to the opener.
  if (!FileExists(log)) {
    Tell(Ru("Протокол"), Ru("Фоновая программа напоминаний ещё ничего не записала: файла ") + log + Ru(" нет."));
    return;
  }
  if (!StartProgram(log, ""))
    Tell(Ru("Протокол"),
         Ru("Файл ") + log + Ru(" не удалось открыть: на этом рабочем столе нет программы для него."));
}

// The sound file's caption, field and buttons.
QLayout* SettingsPage::buildSoundRow() {
  auto* column = new QVBoxLayout;
  auto* label24 = new QLabel(QString::fromUtf8("Проигрывать музыкальный файл"), this);
  label24->setObjectName("Label24");
  column->addWidget(label24);
  auto* soundRow = new QHBoxLayout;
  soundFileEdit_ = new QLineEdit(this);
  soundFileEdit_->setObjectName("Edit14");
  soundFileEdit_->setAccessibleName(QString::fromUtf8("Музыкальный файл"));
  label24->setBuddy(soundFileEdit_);
  // The page filters this field's events. eventFilter copies the text into settings_ on focus-out,
  // so typing alone marks nothing as changed.
  soundFileEdit_->installEventFilter(this);
  soundRow->addWidget(soundFileEdit_, 1);
  // The lambda captures soundRow by reference and is only called below, while soundRow is alive.
  // Each button is 22 by 22 pixels, with its hint as both tooltip and accessible name.
  auto tool = [&](const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAccessibleName(QString::fromUtf8(hint));
    b->setFixedSize(22, 22);
    soundRow->addWidget(b);
    return b;
  };
  connect(tool("SpeedButton42", "▶", "Воспроизвести"), &QToolButton::clicked, this, &SettingsPage::play);
  connect(tool("SpeedButton106", "■", "Стоп"), &QToolButton::clicked, this, &SettingsPage::stop);
  connect(tool("SpeedButton43", "…", "Обзор ..."), &QToolButton::clicked, this, &SettingsPage::browse);

  column->addLayout(soundRow);
  return column;
}

// How a reminder is told: the screen, the clean-up, the voice.
void SettingsPage::addNotificationBoxes(QVBoxLayout* body) {
  // Each switch is bound to one bool member of shell::NotificationSettings through a pointer to
  // member. A click copies the box's state into that member of settings_ and marks the page
  // changed. clicked comes only from the person, not from setChecked, so load filling the boxes
  // marks nothing.
  auto box = [&](const char* name, const char* text, bool shell::NotificationSettings::*field) {
    auto* c = new QCheckBox(QString::fromUtf8(text), this);
    c->setObjectName(name);
    connect(c, &QCheckBox::clicked, this, [this, c, field] {
      settings_.*field = c->isChecked();
      changed_ = true;
    });
    body->addWidget(c);
    return c;
  };
  showDialogBox_ = box("CheckBox2", "Выводить заставку при сообщении", &shell::NotificationSettings::showDialog);
  autoDeleteBox_ =
      box("CheckBox1", "Автоматически удалять устаревшие напоминания", &shell::NotificationSettings::autoDelete);
  speakBox_ = box("CheckBox3", "Зачитывать сообщение", &shell::NotificationSettings::speak);
}

void SettingsPage::load() {
  settings_ = shell::LoadNotificationSettings(context_.userSettings);
  soundFileEdit_->setText(FromCp1251(settings_.soundFile));
  showDialogBox_->setChecked(settings_.showDialog);
  autoDeleteBox_->setChecked(settings_.autoDelete);
  speakBox_->setChecked(settings_.speak);
  // Cleared after the widgets are filled. None of these setters emits clicked or a focus-out, so a
  // fresh load starts unchanged.
  changed_ = false;
  sync_->load();
  backups_->load();
}

bool SettingsPage::save() {
  // Makes sure the data directory exists before the notification settings are written.
  ForceDir(context_.dataDir);
  const bool ok = shell::SaveNotificationSettings(context_.userSettings, settings_);
  // Posted, never sent: the host may be inside the plug-in (a due check, a
  // snooze that sends to this very window), and the window must not wait on it.
  PostWindowMessage(context_.shellWindow(), shell::kMsgRecordsChanged, 0, 0);
  // On a failed write changed_ stays set, so the next tick tries again.
  if (ok) changed_ = false;
  // The box is saved only when it has changes; with none, syncOk is true. Example: settings
  // written and box unchanged gives true; settings written but the box save fails gives false.
  const bool syncOk = !sync_->changed() || sync_->save();
  return ok && syncOk;
}

void SettingsPage::tick() {
  // When both have changes, save covers the box as well, so the else branch handles only box-only
  // changes.
  if (changed_) save();
  else if (sync_->changed()) sync_->save();
}

// Uses the field's text as it stands, even before a focus-out has copied it into settings_. The
// play message is posted only when the write returned true.
void SettingsPage::play() {
  // The host plays the file the settings name: not written, it would play another.
  if (WriteIniString(context_.shellSettings, shell::kMediaFile.section, shell::kMediaFile.key,
                     ToCp1251(soundFileEdit_->text())))
    PostWindowMessage(context_.shellWindow(), shell::kMsgPlaySound, 0, 0);
}

void SettingsPage::stop() { PostWindowMessage(context_.shellWindow(), shell::kMsgStopSound, 0, 0); }

void SettingsPage::browse() {
  // The field's text is resolved against the program root, and the folder of the result is where
  // the picker opens.
  const std::string current = shell::ResolveShellPath(context_.root, ToCp1251(soundFileEdit_->text()));
  const auto file = Ask().pickFile({"", QFileInfo(QString::fromStdString(FsPath(current))).path().toStdString()});
  if (!file) return;
  soundFileEdit_->setText(QString::fromStdString(*file));
  // Moving focus into the field means the next focus-out copies the picked path into settings_ and
  // marks the page changed; setText alone does neither.
  soundFileEdit_->setFocus();
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* e) {
  // Every focus-out marks the page changed, even when the text is unchanged, so the next tick
  // saves.
  if (watched == soundFileEdit_ && e->type() == QEvent::FocusOut) {
    settings_.soundFile = ToCp1251(soundFileEdit_->text());
    changed_ = true;
  }
  // The event is never consumed, so the field still receives it.
  return QWidget::eventFilter(watched, e);
}

}  // namespace krav::app
