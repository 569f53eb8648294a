/*
 * Holds the calendar synchronisation settings in a group box. The slow work (finding calendars,
 * checking the connection, running a pass, storing the password) each runs on a detached thread.
 * Each thread gets copies of what it needs and hands its result back through a queued call on the
 * application object, so the result lands on the main thread; there a QPointer check drops it if
 * the box is gone. Edits set changed_. save writes the address, login and interval, and writes the
 * password only once passwordFinished has marked it whole.
 */
#include "app/main_window/sync_settings_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <algorithm>
#include <thread>

#include "app/logic/asking.h"
#include "platform/encoding.h"
#include "shell/paths.h"
#include "sync/discovery.h"
#include "sync/secret.h"
#include "sync/settings.h"
#include "sync/undone.h"

namespace krav::app {
namespace {

// Converts a UTF-8 std::string to QString. Inside buildUndone and askAndRun the local alias U for
// PassOptions::Unmatched hides it.
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // The accessible name is the button text without its '&' mnemonic marker.
  b->setAccessibleName(QString(text).remove('&'));
  b->setAutoDefault(false);
  return b;
}

// True when at least one item has the given kind; false for an empty list.
bool Has(const std::vector<sync::UndoneItem>& items, sync::UndoneItem::Kind kind) {
  return std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.kind == kind; });
}

}  // namespace

SyncSettingsBox::SyncSettingsBox(std::string root, std::string user, QWidget* parent)
    : QGroupBox(QStringLiteral("Календарь на сервере (CalDAV)"), parent),
      root_(std::move(root)),
      user_(std::move(user)),
      dataDir_(shell::DataDir(root_, user_)) {
  setObjectName("SyncBox");
  auto* form = new QFormLayout(this);
  buildFields(form);
  buildCheckRow(form);
  buildUndone(form);
  connectFields();
}

// The calendar's address with the found calendars, the name, the password and the interval.
void SyncSettingsBox::buildFields(QFormLayout* form) {
  auto field = [&](QWidget* w, const QString& label, const QString& name) {
    w->setObjectName(name);
    w->setAccessibleName(label);
    auto* l = new QLabel(label + ":", this);
    l->setBuddy(w);
    form->addRow(l, w);
  };
  urlEdit_ = new QLineEdit(this);
  urlEdit_->setPlaceholderText(QStringLiteral("https://сервер/путь/к/календарю/"));
  // field sets the accessible name to the label including its '&', so the plain name is set again
  // after each call.
  field(urlEdit_, QStringLiteral("&Адрес календаря"), "SyncUrl");
  urlEdit_->setAccessibleName(QStringLiteral("Адрес календаря"));
  urlEdit_->setToolTip(
      QStringLiteral("Адрес календаря или сервера: «Найти календари» предложит календари сервера"));
  auto* found = new QHBoxLayout;
  findButton_ = Button(QStringLiteral("Найти календари"), "SyncFind", this);
  calendarCombo_ = new QComboBox(this);
  calendarCombo_->setObjectName("SyncCalendars");
  calendarCombo_->setAccessibleName(QStringLiteral("Календари сервера"));
  // Stays disabled until findCalendars has found at least one calendar.
  calendarCombo_->setEnabled(false);
  found->addWidget(findButton_);
  found->addWidget(calendarCombo_, 1);
  form->addRow(found);
  loginEdit_ = new QLineEdit(this);
  field(loginEdit_, QStringLiteral("&Имя"), "SyncLogin");
  loginEdit_->setAccessibleName(QStringLiteral("Имя"));
  passwordEdit_ = new QLineEdit(this);
  passwordEdit_->setEchoMode(QLineEdit::Password);
  field(passwordEdit_, QStringLiteral("&Пароль"), "SyncPassword");
  passwordEdit_->setAccessibleName(QStringLiteral("Пароль"));
  intervalSpin_ = new QSpinBox(this);
  // Ranges from 0 to 1440 minutes, one day. The value 0 shows the special text instead of a
  // number.
  intervalSpin_->setRange(0, 24 * 60);
  intervalSpin_->setSuffix(QStringLiteral(" мин"));
  intervalSpin_->setSpecialValueText(QStringLiteral("только вручную"));
  field(intervalSpin_, QStringLiteral("&Синхронизировать каждые"), "SyncInterval");
  intervalSpin_->setAccessibleName(QStringLiteral("Синхронизировать каждые, минут"));
}

// «Проверить» and the calendar's answer.
void SyncSettingsBox::buildCheckRow(QFormLayout* form) {
  auto* row = new QHBoxLayout;
  checkButton_ = new QPushButton(QStringLiteral("Проверить"), this);
  checkButton_->setObjectName("SyncCheck");
  checkButton_->setAccessibleName(QStringLiteral("Проверить"));
  checkButton_->setAutoDefault(false);
  row->addWidget(checkButton_);
  answerLabel_ = new QLabel(this);
  answerLabel_->setObjectName("SyncAnswer");
  answerLabel_->setWordWrap(true);
  answerLabel_->setAccessibleName(QStringLiteral("Ответ календаря"));
  answerLabel_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  row->addWidget(answerLabel_, 1);
  form->addRow(row);
}

// What the last pass left undone, and the choices about it.
void SyncSettingsBox::buildUndone(QFormLayout* form) {
  undoneLabel_ = new QLabel(QStringLiteral("Не сделано при последней синхронизации:"), this);
  undoneView_ = new QListView(this);
  undoneView_->setObjectName("SyncUndone");
  undoneView_->setAccessibleName(QStringLiteral("Не сделано при последней синхронизации"));
  undoneView_->setWordWrap(true);
  undoneView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  undoneView_->setMinimumHeight(72);
  undoneModel_ = new QStringListModel(this);
  undoneView_->setModel(undoneModel_);
  undoneLabel_->setBuddy(undoneView_);
  form->addRow(undoneLabel_);
  form->addRow(undoneView_);
  auto* choices = new QHBoxLayout;
  sendButton_ = Button(QStringLiteral("Отправить"), "SyncSendUnmatched", this);
  sendButton_->setToolTip(QStringLiteral("Отправить на сервер записи, которых там нет"));
  keepButton_ = Button(QStringLiteral("Оставить только здесь"), "SyncKeepUnmatched", this);
  trashButton_ = Button(QStringLiteral("В корзину"), "SyncTrashUnmatched", this);
  trashButton_->setToolTip(QStringLiteral("Переместить в корзину записи, которых нет на сервере"));
  confirmButton_ = Button(QStringLiteral("Подтвердить удаление"), "SyncConfirmDeletions", this);
  for (QPushButton* b : {sendButton_, keepButton_, trashButton_, confirmButton_}) choices->addWidget(b);
  choices->addStretch(1);
  form->addRow(choices);
  using U = sync::PassOptions::Unmatched;
  connect(sendButton_, &QPushButton::clicked, this, [this] { askAndRun(U::Send, false); });
  connect(keepButton_, &QPushButton::clicked, this, [this] { askAndRun(U::KeepHere, false); });
  connect(trashButton_, &QPushButton::clicked, this, [this] { askAndRun(U::Trash, false); });
  connect(confirmButton_, &QPushButton::clicked, this, [this] { askAndRun(U::Ask, true); });
}

void SyncSettingsBox::connectFields() {
  // Only user edits count: setText does not emit textEdited, so load does not mark the box.
  auto mark = [this] { changed_ = true; };
  connect(urlEdit_, &QLineEdit::textEdited, this, mark);
  connect(loginEdit_, &QLineEdit::textEdited, this, mark);
  // A password is saved once it is whole: not while it is being typed.
  connect(passwordEdit_, &QLineEdit::textEdited, this, [this] {
    passwordTyped_ = true;
    passwordReady_ = false;
  });
  // valueChanged also fires on setValue in load; load clears changed_ after the fields are filled,
  // which undoes this.
  connect(intervalSpin_, &QSpinBox::valueChanged, this, mark);
  connect(checkButton_, &QPushButton::clicked, this, &SyncSettingsBox::check);
  connect(findButton_, &QPushButton::clicked, this, &SyncSettingsBox::findCalendars);
  // Each item's data holds a calendar URL. Choosing one copies it into the address field and marks
  // the box changed, unless the URL is empty or already there.
  connect(calendarCombo_, &QComboBox::activated, this, [this](int index) {
    const QString url = calendarCombo_->itemData(index).toString();
    if (url.isEmpty() || url == urlEdit_->text()) return;
    urlEdit_->setText(url);
    changed_ = true;
  });

  connect(passwordEdit_, &QLineEdit::editingFinished, this, &SyncSettingsBox::passwordFinished);
}

void SyncSettingsBox::findCalendars() {
  sync::SyncSettings s;
  std::string error;
  (void)sync::ReadSyncSettings(dataDir_, s, error);  // AllowInsecure as set in the file
  s.url = urlEdit_->text().trimmed().toStdString();
  s.login = loginEdit_->text().trimmed().toStdString();
  // Treats a typed password as whole, so it is used here and is also saved on the next tick.
  passwordFinished();
  const bool typed = passwordTyped_;
  const std::string password = typed ? passwordEdit_->text().toStdString() : std::string();
  findButton_->setEnabled(false);
  answerLabel_->setText(QStringLiteral("Ищу календари…"));
  QPointer<SyncSettingsBox> self(this);
  // The worker gets copies of the settings, password and directory, and never touches the widgets.
  // self is dereferenced only back on the main thread.
  std::thread([self, s, password, typed, dir = dataDir_] {
    std::string kept = password, why;
    std::vector<sync::FoundCalendar> found;
    // When no password was typed and none can be read, discovery is skipped and why holds the
    // reason that is shown below.
    if (typed || sync::ReadSyncPassword(dir, s, kept, why)) {
      sync::HttpClient http(s.login, kept, s.allowInsecure);
      (void)sync::DiscoverCalendars(http, s.url, found, why);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, found, why] {
          // The box may have been destroyed while the worker ran; in that case the result is
          // dropped.
          if (!self) return;
          self->findButton_->setEnabled(true);
          self->calendarCombo_->clear();
          for (const auto& c : found)
            self->calendarCombo_->addItem(U(c.name.empty() ? c.url : c.name + " — " + c.url), U(c.url));
          self->calendarCombo_->setEnabled(!found.empty());
          self->answerLabel_->setText(
              found.empty() ? U("Календари не найдены: " + why)
                            : QStringLiteral("Календарей событий: %1; выберите один.").arg(found.size()));
          emit self->calendarsFound(static_cast<int>(found.size()));
        },
        Qt::QueuedConnection);
  }).detach();
}

void SyncSettingsBox::passwordFinished() {
  // Nothing has been typed since load or the last save, so the kept password stays and nothing is
  // marked.
  if (!passwordTyped_) return;
  passwordReady_ = true;
  changed_ = true;
}

SyncSettingsBox::~SyncSettingsBox() = default;

void SyncSettingsBox::load() {
  sync::SyncSettings s;
  std::string error;
  // On a failed read the error is shown and the fields are filled from s's defaults.
  if (!sync::ReadSyncSettings(dataDir_, s, error)) answerLabel_->setText(U(error));
  urlEdit_->setText(U(s.url));
  loginEdit_->setText(U(s.login));
  intervalSpin_->setValue(s.interval);
  // The password is not shown, nor asked of the keyring here: the field says
  // whether one is kept.
  passwordEdit_->clear();
  passwordEdit_->setPlaceholderText(sync::PasswordKept(dataDir_) ? QStringLiteral("сохранён") : QString());
  // Cleared last, after setValue above has marked the box through valueChanged.
  changed_ = passwordTyped_ = passwordReady_ = false;
  loadUndone();
}

void SyncSettingsBox::loadUndone() {
  std::vector<sync::UndoneItem> items;
  std::string error;
  QStringList texts;
  // A failed load shows its error as the list's only line, so the label then reads as if something
  // was left undone.
  if (!sync::LoadUndone(dataDir_, items, error)) texts << U(error);
  for (const auto& item : items) texts << U(item.text);
  undoneModel_->setStringList(texts);
  const bool unmatched = Has(items, sync::UndoneItem::Kind::Unmatched);
  // Buttons are enabled only when a matching kind of item exists, and never while a pass runs.
  // runPass calls this before and after the pass, so the buttons follow passRunning_.
  for (QPushButton* b : {sendButton_, keepButton_, trashButton_}) b->setEnabled(unmatched && !passRunning_);
  confirmButton_->setEnabled(Has(items, sync::UndoneItem::Kind::MassDeletion) && !passRunning_);
  undoneLabel_->setText(texts.isEmpty() ? QStringLiteral("Последняя синхронизация сделала всё.")
                                        : QStringLiteral("Не сделано при последней синхронизации:"));
}

void SyncSettingsBox::askAndRun(sync::PassOptions::Unmatched unmatched, bool confirmDeletions) {
  using U = sync::PassOptions::Unmatched;
  // Moving records to the trash is asked first; "Нет" is the default.
  const std::string question = confirmDeletions ? "Переместить в корзину записи, которых больше нет на сервере?"
                               : unmatched == U::Trash ? "Переместить в корзину записи, которых нет на сервере?"
                                                       : std::string();
  // Any answer but Yes cancels. Send and KeepHere ask no question and run at once.
  if (!question.empty() && AskYesNo(Ru("Синхронизация с календарём"), Ru(question), Answer::No) != Answer::Yes)
    return;
  sync::PassOptions options;
  options.unmatched = unmatched;
  options.confirmDeletions = confirmDeletions;
  runPass(options);
}

void SyncSettingsBox::runPass(const sync::PassOptions& options) {
  sync::SyncSettings s;
  std::string error;
  // The pass uses the saved settings, not the fields, so unsaved edits are not used. Without a
  // saved address nothing runs, and the label says why.
  if (!sync::ReadSyncSettings(dataDir_, s, error) || s.url.empty()) {
    answerLabel_->setText(U(error.empty() ? "не задан адрес календаря" : error));
    return;
  }
  passRunning_ = true;
  // Called after passRunning_ is set, so the choice buttons are disabled for the duration of the
  // pass.
  loadUndone();
  answerLabel_->setText(QStringLiteral("Синхронизирую…"));
  QPointer<SyncSettingsBox> self(this);
  std::thread([self, root = root_, user = user_, s, options, dir = dataDir_] {
    std::string password, why;
    sync::PassResult r;
    // The password always comes from the keyring here, never from the field.
    if (!sync::ReadSyncPassword(dir, s, password, why)) r.error = why;
    else r = sync::RunPass(root, user, s, password, options);
    // Done counts only when there is no error; any other status, or any error, gives the failure
    // line with r.error.
    const std::string message = r.status == sync::PassResult::Done && r.error.empty()
                                    ? "Готово: " + sync::SummaryLine(r.counts)
                                    : "Синхронизация не удалась: " + r.error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, message] {
          if (!self) return;
          // Cleared before loadUndone so the buttons return for whatever the pass left undone.
          self->passRunning_ = false;
          self->answerLabel_->setText(U(message));
          self->loadUndone();
          emit self->undoneChanged();
        },
        Qt::QueuedConnection);
  }).detach();
}

bool SyncSettingsBox::save() {
  sync::SyncSettings s;
  s.url = urlEdit_->text().trimmed().toStdString();
  s.login = loginEdit_->text().trimmed().toStdString();
  s.interval = intervalSpin_->value();
  std::string error;
  // On failure changed_ stays set, so the next tick tries again, and the password is not touched.
  if (!sync::SaveSyncSettings(dataDir_, s, error)) {
    answerLabel_->setText(U(error));
    return false;
  }
  if (passwordTyped_ && passwordReady_) {
    // The keyring may ask the person to unlock it: kept off the window's thread.
    ++passwordSaves_;
    QPointer<SyncSettingsBox> self(this);
    // The password is copied from the field now, on the main thread; the worker never reads the
    // widget.
    std::thread([self, dir = dataDir_, s, password = passwordEdit_->text().toStdString()] {
      // When a keyring is still to be created, the person is told about it before SaveSyncPassword
      // runs.
      if (sync::KeyringMustBeCreated())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
              if (self)
                self->answerLabel_->setText(QStringLiteral(
                    "Пароль хранится в связке ключей системы. Её ещё нет: сейчас откроется окно, в котором "
                    "нужно придумать пароль для новой связки."));
            },
            Qt::QueuedConnection);
      std::string why;
      const bool ok = sync::SaveSyncPassword(dir, s, password, why);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, ok, why] {
            if (!self) return;
            --self->passwordSaves_;
            if (!ok) self->answerLabel_->setText(U(why));
            // Emitted after the counter is decremented, so listeners see savingPassword without
            // this save counted.
            emit self->passwordSaved(ok);
          },
          Qt::QueuedConnection);
    }).detach();
  }
  // Clears both flags unless a password is typed but not yet whole. Example: typed but not ready
  // keeps both, so a later editingFinished makes it ready and marks the box again. Typed and ready
  // clears both, because the password went to the worker.
  if (!passwordTyped_ || passwordReady_) passwordTyped_ = passwordReady_ = false;
  changed_ = false;
  return true;
}

void SyncSettingsBox::check() {
  sync::SyncSettings s;
  std::string error, password;
  (void)sync::ReadSyncSettings(dataDir_, s, error);  // AllowInsecure as set in the file
  s.url = urlEdit_->text().trimmed().toStdString();
  s.login = loginEdit_->text().trimmed().toStdString();
  passwordFinished();  // «Проверить» takes the password as typed: it is whole
  const bool typed = passwordTyped_;
  if (typed) password = passwordEdit_->text().toStdString();
  checkButton_->setEnabled(false);
  answerLabel_->setText(QStringLiteral("Проверяю…"));
  // The network and the keyring may keep it waiting: the window does not.
  QPointer<SyncSettingsBox> self(this);
  std::thread([self, s, password, typed, dir = dataDir_] {
    std::string kept = password, why;
    sync::CheckResult r;
    // With no typed password and none kept, the check is skipped and the reason becomes the
    // message.
    if (!typed && !sync::ReadSyncPassword(dir, s, kept, why)) r.message = why;
    else r = sync::CheckCalendar(s, kept);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, r] {
          if (!self) return;
          self->checkButton_->setEnabled(true);
          self->answerLabel_->setText(U(r.message));
          // r.ok and the message go to listeners after the label has been updated.
          emit self->checked(r.ok, U(r.message));
        },
        Qt::QueuedConnection);
  }).detach();
}

}  // namespace krav::app
