/*
 * A multi-page editor for one record: a stack of five pages (record kind, recurrence, simple
 * record, reminder, accounting operation) above back, next, done and close buttons. An EditorState
 * in state_ is the model. showState writes it into the widgets, collect reads them back in cp1251,
 * and present applies the page, panel visibility and button states the state carries. Back and
 * next run StepBack and StepForward on the collected state, and finish hands it to SaveRecord.
 * opened_, the state as first opened, is what reject compares with before asking about unsaved
 * input.
 */
#include "app/editor/record_editor_dialog.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounting/ledger_files.h"
#include "app/editor/editor_fields.h"
#include "app/editor/recurrence_page.h"
#include "app/kit/colours.h"
#include "app/kit/qt_text.h"
#include "app/kit/row_icons.h"
#include "app/logic/accounting_questions.h"
#include "app/logic/asking.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

// Literals in this file are UTF-8 source text and become Qt strings here, while the texts kept in
// state_ are cp1251.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The header's picture: a notebook with a pencil, drawn here.
QPixmap HeaderPicture() {
  // The ruled lines fall at y = 14, 20, 26 and 32, since the next step, 38, passes 36.
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colours::kBandBlue, 1.5));
  g.setBrush(Qt::white);
  g.drawRoundedRect(QRectF(8, 4, 30, 40), 3, 3);
  for (int y = 14; y <= 36; y += 6) g.drawLine(QPointF(13, y), QPointF(33, y));
  g.setPen(QPen(QColor(0xC0, 0x80, 0x20), 4, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(28, 36), QPointF(44, 12));
  return pm;
}

QLineEdit* TextField(const char* name, const char* label, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // The visible caption is a separate QLabel, so the accessible name carries the label text for
  // the field itself.
  e->setAccessibleName(U(label));
  return e;
}

QPushButton* BottomButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
  auto* b = new QPushButton(U(caption), parent);
  b->setObjectName(name);
  b->setAccessibleName(U(caption));
  if (hint) b->setToolTip(U(hint));
  // Auto-default off keeps a focused bottom button from taking Return, which keyPressEvent handles
  // instead.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TAddMessDlg::TAddMessDlg(const ProgramContext& context, const std::string& openedRecord, bool editable,
                         QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName("AddMessDlg");
  setFixedSize(511, 388);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // The command list must exist before the pages are built, since buildActionPanel fills its combo
  // box from commands_.
  commands_ = BuildCommandList(context_.root, context_.userSettings);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName("Notebook1");
  // The order of addWidget gives each page its index; setCurrentIndex(state_.page) and the page
  // constants in focusFirstField rely on this order.
  notebook_->addWidget(buildKindPage());
  notebook_->addWidget(buildRecurrencePage());
  notebook_->addWidget(buildSimplePage());
  notebook_->addWidget(buildReminderPage());
  notebook_->addWidget(buildOperationPage());
  layout->addWidget(notebook_, 1);
  layout->addWidget(buildBottom());
  // showState writes into every page's widgets, so the record is opened only after all pages
  // exist, and presented last.
  openState(openedRecord, editable);
  present();
}

QWidget* TAddMessDlg::buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName("Panel7");
  auto* h = new QGridLayout(header);
  h->setContentsMargins(10, 6, 10, 6);
  auto* title = new QLabel(U("Редактирование записей"), header);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* text = new QLabel(
      U("Этот мастер даст вам возможность создавать и редактировать записи, напоминания и бухгалтерские операции"),
      header);
  text->setWordWrap(true);
  auto* picture = new QLabel(header);
  picture->setPixmap(HeaderPicture());
  h->addWidget(title, 0, 0);
  h->addWidget(text, 1, 0);
  h->addWidget(picture, 0, 1, 2, 1);
  h->setColumnStretch(0, 1);
  return header;
}

QWidget* TAddMessDlg::buildRecurrencePage() {
  auto* page = new QWidget(notebook_);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(band("Caption20002", "Установка регулярности и числа повторений", page));
  recurrence_ = new RecurrencePage(page);
  v->addWidget(recurrence_, 1);
  // Each edit on the recurrence page refreshes its list of next occurrences.
  connect(recurrence_, &RecurrencePage::edited, this, &TAddMessDlg::showNextOccurrences);
  return page;
}

QWidget* TAddMessDlg::buildBottom() {
  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel1");
  auto* b = new QHBoxLayout(bottom);
  b->setContentsMargins(8, 4, 8, 6);
  backButton_ = BottomButton("SpeedButton24", "Назад", "Предыдущий день", bottom);
  nextButton_ = BottomButton("SpeedButton26", "Дальше", "Следующий день", bottom);
  doneButton_ = BottomButton("SpeedButton1", "Готово", nullptr, bottom);
  closeButton_ = BottomButton("SpeedButton4", "Закрыть ", nullptr, bottom);
  b->addWidget(backButton_);
  b->addWidget(nextButton_);
  b->addStretch();
  b->addWidget(doneButton_);
  b->addWidget(closeButton_);
  connect(backButton_, &QPushButton::clicked, this, &TAddMessDlg::back);
  connect(nextButton_, &QPushButton::clicked, this, &TAddMessDlg::next);
  connect(doneButton_, &QPushButton::clicked, this, &TAddMessDlg::finish);
  // Close goes through the overridden reject, which may ask about unsaved input first.
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  return bottom;
}

// The editor's state of the opened record (none: a new one), shown.
void TAddMessDlg::openState(const std::string& openedRecord, bool editable) {
  state_ = OpenRecord(openedRecord, editable, commands_);
  // The untouched copy that reject compares with the current input.
  opened_ = state_;
  setWindowTitle(U(state_.mode == EditorMode::New    ? "Новая запись"
                   : state_.mode == EditorMode::Edit ? "Редактирование записи"
                                                     : "Просмотр записи"));
  showState(state_);
  // The operation list is filled only on demand, so opening straight onto that page needs it
  // loaded here.
  if (state_.page == kOperationPage) loadOperations();
  if (state_.mode == EditorMode::View) {
    // Looking only: every choice and button off; the fields stay readable.
    for (QWidget* w : findChildren<QRadioButton*>()) w->setEnabled(false);
    // QAbstractButton covers push, tool and radio buttons, so the bottom buttons go off too;
    // present() afterwards sets back and next from the state again, while done stays off through
    // its own View check.
    for (QWidget* w : findChildren<QAbstractButton*>()) w->setEnabled(false);
    for (QWidget* w : findChildren<QSpinBox*>()) w->setEnabled(false);
    for (QWidget* w : findChildren<QComboBox*>()) w->setEnabled(false);
    closeButton_->setEnabled(true);
  }
}

QWidget* TAddMessDlg::band(const char* name, const char* title, QWidget* page) {
  auto* l = new QLabel(U(title), page);
  l->setObjectName(name);
  l->setStyleSheet("background: " + colours::Css(colours::kBandBlue) +
                   "; color: white; font-weight: bold; padding: 2px 6px;");
  return l;
}

QWidget* TAddMessDlg::buildKindPage() {
  auto* page = new QWidget(notebook_);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(band("Caption20001", "Выбор типа записи", page));
  const char* const captions[] = {"Простая запись", "Бухгалтерская запись", "Напоминание",
                                  "Комманда, автозапуск программы и т.д."};
  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(30, 16, 10, 10);
  inner->setSpacing(12);
  // Kinds are numbered 1 to 4, and kinds_[k - 1] holds kind k, as showState and collect index it.
  for (int k = 1; k <= 4; ++k) {
    auto* r = new QRadioButton(U(captions[k - 1]), page);
    r->setObjectName(QString("RadioButton%1").arg(k));
    r->setIcon(QIcon(KindPicture(k)));
    kinds_[k - 1] = r;
    inner->addWidget(r);
  }
  inner->addStretch();
  v->addLayout(inner, 1);
  return page;
}

QWidget* TAddMessDlg::buildSimplePage() {
  auto* page = new QWidget(notebook_);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(band("Caption20003", "Описание простой записи", page));
  auto* g = new QGridLayout;
  g->setContentsMargins(12, 10, 12, 10);
  simpleTextEdit_ = TextField("Edit1", "Текст", page);
  simpleDateEdit_ = DateField("maskedit1", U("Дата"), page);
  simpleTimeEdit_ = TimeField("maskedit12", U("Время"), page);
  g->addWidget(new QLabel(U("Текст"), page), 0, 0);
  g->addWidget(simpleTextEdit_, 0, 1, 1, 3);
  g->addWidget(new QLabel(U("Дата"), page), 1, 0);
  g->addWidget(simpleDateEdit_, 1, 1);
  g->addWidget(TodayButton("SpeedButton14", simpleDateEdit_, page, true), 1, 2);
  g->addWidget(CalendarButton("SpeedButton15", simpleDateEdit_, page, false), 1, 3);
  g->addWidget(new QLabel(U("Время"), page), 2, 0);
  g->addWidget(simpleTimeEdit_, 2, 1);
  g->addWidget(NowButton("SpeedButton21", simpleTimeEdit_, page, true), 2, 2);
  // The stretch column after the buttons keeps the fields and buttons packed to the left.
  g->setColumnStretch(4, 1);
  g->setRowStretch(3, 1);
  v->addLayout(g, 1);
  return page;
}

QWidget* TAddMessDlg::buildReminderPage() {
  auto* page = new QWidget(notebook_);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(band("Caption20004", "Описание напоминания", page));

  reminderTextPanel_ = new QWidget(page);
  reminderTextPanel_->setObjectName("Panel3");
  auto* p3 = new QVBoxLayout(reminderTextPanel_);
  p3->setContentsMargins(12, 6, 12, 2);
  p3->addWidget(new QLabel(U("Текст напоминания"), reminderTextPanel_));
  reminderTextEdit_ = TextField("Edit2", "Текст напоминания", reminderTextPanel_);
  p3->addWidget(reminderTextEdit_);
  v->addWidget(reminderTextPanel_);

  // present() shows or hides the text, time and action panels separately, according to the state.
  v->addWidget(buildReminderTimePanel(page));
  v->addWidget(buildActionPanel(page));
  v->addStretch();
  return page;
}

// At the computer's start, or at a time.
QWidget* TAddMessDlg::buildReminderTimePanel(QWidget* page) {
  reminderTimePanel_ = new QWidget(page);
  reminderTimePanel_->setObjectName("Panel5");
  auto* p5 = new QHBoxLayout(reminderTimePanel_);
  p5->setContentsMargins(12, 4, 12, 4);
  atStart_ = new QRadioButton(U("При запуске компьютера"), reminderTimePanel_);
  atStart_->setObjectName("RadioButton14");
  atTime_ = new QRadioButton(U("В"), reminderTimePanel_);
  atTime_->setObjectName("RadioButton15");
  atTime_->setAccessibleName(U("В указанное время"));
  // Radio buttons are exclusive within their parent widget, so atStart_ and atTime_ form one
  // group, apart from the action panel's pair and the kind page.
  atTime_->setChecked(true);
  reminderTimeEdit_ = TimeField("maskedit3", U("Время напоминания"), reminderTimePanel_);
  p5->addWidget(atStart_);
  p5->addSpacing(16);
  p5->addWidget(atTime_);
  p5->addWidget(reminderTimeEdit_);
  p5->addWidget(NowButton("SpeedButton7", reminderTimeEdit_, reminderTimePanel_, true));
  p5->addStretch();
  return reminderTimePanel_;
}

// A program with its path, or one of the shell's commands.
QWidget* TAddMessDlg::buildActionPanel(QWidget* page) {
  actionPanel_ = new QWidget(page);
  actionPanel_->setObjectName("Panel4");
  auto* p4 = new QGridLayout(actionPanel_);
  p4->setContentsMargins(12, 4, 12, 4);
  program_ = new QRadioButton(U("Запустить программу"), actionPanel_);
  program_->setObjectName("RadioButton18");
  program_->setChecked(true);
  programEdit_ = TextField("Edit3", "Программа", actionPanel_);
  auto* browseButton = new QToolButton(actionPanel_);
  browseButton->setObjectName("SpeedButton11");
  browseButton->setText(U("Обзор ..."));
  browseButton->setAccessibleName(U("Обзор ..."));
  browseButton->setFocusPolicy(Qt::StrongFocus);
  connect(browseButton, &QToolButton::clicked, this, &TAddMessDlg::browse);
  command_ = new QRadioButton(U("Выполнить комманду"), actionPanel_);
  command_->setObjectName("RadioButton19");
  commandList_ = new QComboBox(actionPanel_);
  commandList_->setObjectName("ComboBox20003");
  commandList_->setAccessibleName(U("Комманда"));
  commandList_->setIconSize(QSize(16, 16));
  for (const CommandItem& c : commands_)
    commandList_->addItem(c.iconFile.empty() ? QIcon() : QIcon(QString::fromStdString(FsPath(c.iconFile))),
                          FromCp1251(c.title()));
  // No command is preselected; showState later sets the stored index, where -1 clears it.
  commandList_->setCurrentIndex(-1);
  // activated fires only on a user's choice, so picking a command checks the command radio button,
  // while setCurrentIndex from showState leaves the radios alone.
  connect(commandList_, &QComboBox::activated, this, [this] { command_->setChecked(true); });
  p4->addWidget(program_, 0, 0, 1, 2);
  p4->addWidget(programEdit_, 1, 0);
  p4->addWidget(browseButton, 1, 1);
  p4->addWidget(command_, 2, 0, 1, 2);
  p4->addWidget(commandList_, 3, 0, 1, 2);
  return actionPanel_;
}

QWidget* TAddMessDlg::buildOperationPage() {
  auto* page = new QWidget(notebook_);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(band("Caption20005", "Бухгалтерская запись", page));
  auto* g = new QGridLayout;
  g->setContentsMargins(12, 8, 12, 8);
  operationList_ = new QComboBox(page);
  operationList_->setObjectName("ComboBox20002");
  operationList_->setAccessibleName(U("Операция"));
  auto* settings = new QToolButton(page);
  settings->setObjectName("SpeedButton19");
  settings->setText(U("Настройки ..."));
  settings->setAccessibleName(U("Настройки ..."));
  settings->setFocusPolicy(Qt::StrongFocus);
  connect(settings, &QToolButton::clicked, this, &TAddMessDlg::openSettings);
  commentEdit_ = TextField("Edit5", "Комментарий", page);
  amountEdit_ = TextField("Edit6", "Сумма", page);
  // Accepts up to 20 digits, blanks, dots and commas, the empty text included; other characters
  // cannot be typed.
  amountEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 .,]{0,20}"), amountEdit_));
  operationDateEdit_ = DateField("maskedit8", U("Дата"), page);
  operationTimeEdit_ = TimeField("maskedit10", U("Время"), page);
  g->addWidget(new QLabel(U("Операция"), page), 0, 0);
  g->addWidget(operationList_, 0, 1, 1, 2);
  g->addWidget(settings, 0, 3);
  g->addWidget(new QLabel(U("Комментарий"), page), 1, 0);
  g->addWidget(commentEdit_, 1, 1, 1, 3);
  g->addWidget(new QLabel(U("Сумма"), page), 2, 0);
  g->addWidget(amountEdit_, 2, 1);
  g->addWidget(new QLabel(U("Дата"), page), 3, 0);
  g->addWidget(operationDateEdit_, 3, 1);
  g->addWidget(TodayButton("SpeedButton16", operationDateEdit_, page, true), 3, 2);
  g->addWidget(CalendarButton("SpeedButton17", operationDateEdit_, page, true), 3, 3);
  g->addWidget(new QLabel(U("Время"), page), 4, 0);
  g->addWidget(operationTimeEdit_, 4, 1);
  g->addWidget(NowButton("SpeedButton18", operationTimeEdit_, page, true), 4, 2);
  g->setRowStretch(5, 1);
  g->setColumnStretch(1, 1);
  v->addLayout(g, 1);
  return page;
}

void TAddMessDlg::showState(const EditorState& s) {
  // s.kind must be 1 to 4; checking one kind's radio unchecks the others.
  kinds_[s.kind - 1]->setChecked(true);
  simpleTextEdit_->setText(FromCp1251(s.text));
  simpleDateEdit_->setText(FromCp1251(s.date.text()));
  simpleTimeEdit_->setText(FromCp1251(s.time.text()));
  recurrence_->load(s.recurrence);
  reminderTextEdit_->setText(FromCp1251(s.reminderText));
  (s.recurrence.timeKind == kAtStart ? atStart_ : atTime_)->setChecked(true);
  reminderTimeEdit_->setText(FromCp1251(s.recurrence.time.text()));
  (s.runProgram ? program_ : command_)->setChecked(true);
  programEdit_->setText(FromCp1251(s.programPath));
  // The operation list is not set here; loadOperations selects the operation once the operations
  // are read.
  commandList_->setCurrentIndex(s.command);
  commentEdit_->setText(FromCp1251(s.comment));
  amountEdit_->setText(FromCp1251(s.amount.text()));
  operationDateEdit_->setText(FromCp1251(s.operationDate.text()));
  operationTimeEdit_->setText(FromCp1251(s.operationTime.text()));
}

void TAddMessDlg::collect() {
  // With no kind checked, state_.kind keeps its previous value.
  for (int k = 1; k <= 4; ++k)
    if (kinds_[k - 1]->isChecked()) state_.kind = k;
  state_.text = ToCp1251(simpleTextEdit_->text());
  state_.date = ToCp1251(simpleDateEdit_->text());
  state_.time = ToCp1251(simpleTimeEdit_->text());
  // The time kind and time are written after store, from the reminder page's widgets, which live
  // outside the recurrence page.
  recurrence_->store(state_.recurrence);
  state_.reminderText = ToCp1251(reminderTextEdit_->text());
  state_.recurrence.timeKind = atStart_->isChecked() ? kAtStart : kAtTime;
  state_.recurrence.time = ToCp1251(reminderTimeEdit_->text());
  state_.runProgram = program_->isChecked();
  state_.programPath = ToCp1251(programEdit_->text());
  state_.command = commandList_->currentIndex();
  state_.operation = operationList_->currentIndex();
  state_.comment = ToCp1251(commentEdit_->text());
  // A thin or narrow no-break space between digit groups (cp1251 has none) is a blank.
  state_.amount = ToCp1251(QString(amountEdit_->text()).replace(QChar(0x2009), ' ').replace(QChar(0x202F), ' '));
  state_.operationDate = ToCp1251(operationDateEdit_->text());
  state_.operationTime = ToCp1251(operationTimeEdit_->text());
}

EditorState TAddMessDlg::state() {
  // Collects first, so the returned state reflects the widgets at this moment.
  collect();
  return state_;
}

int TAddMessDlg::page() const { return notebook_->currentIndex(); }

void TAddMessDlg::present() {
  notebook_->setCurrentIndex(state_.page);
  reminderTextPanel_->setVisible(ReminderTextShown(state_));
  reminderTimePanel_->setVisible(TimePanelShown(state_.recurrence));
  actionPanel_->setVisible(ActionShown(state_));
  backButton_->setEnabled(state_.backEnabled);
  nextButton_->setEnabled(state_.nextEnabled);
  // Done stays off in View mode whatever the state says.
  doneButton_->setEnabled(state_.doneEnabled && state_.mode != EditorMode::View);
  recurrence_->applyLayout();
  showNextOccurrences();
  focusFirstField();
}

void TAddMessDlg::showNextOccurrences() {
  // Works on a copy, so the preview does not change state_ until collect runs; the time kind and
  // time come from the reminder page's widgets.
  RecurrenceState r = state_.recurrence;
  recurrence_->store(r);
  r.timeKind = atStart_->isChecked() ? kAtStart : kAtTime;
  r.time = ToCp1251(reminderTimeEdit_->text());
  recurrence_->showNext(FromCp1251(NextOccurrencesText(r, Now())));
}

void TAddMessDlg::focusFirstField() {
  QWidget* first = nullptr;
  switch (state_.page) {
    case kKindPage: first = kinds_[static_cast<std::size_t>(state_.kind - 1)]; break;
    case kRecurrencePage: recurrence_->focusParameter(); return;
    case kSimplePage: first = simpleTextEdit_; break;
    case kReminderPage:
      // A reminder page without the text panel starts at the program path.
      first = ReminderTextShown(state_) ? static_cast<QWidget*>(reminderTextEdit_) : programEdit_;
      break;
    case kOperationPage: first = operationList_; break;
    default: break;
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
}

void TAddMessDlg::keyPressEvent(QKeyEvent* event) {
  // Return goes on to the next page, and on the last one saves.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Done wins over Next, so Return saves on any page where saving is already possible.
    if (doneButton_->isEnabled()) finish();
    else if (nextButton_->isEnabled()) next();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAddMessDlg::reject() {
  // Asks only when nothing has been saved and HasUnsavedInput finds the freshly collected input
  // different from the opened state.
  if (saveMark_ != kSaved && HasUnsavedInput(opened_, state())) {
    switch (CloseChoiceOf(Ask().message(UnsavedQuestion()).answer)) {
      case CloseChoice::Save:
        finish();  // closes only when it saved; else the editor stays with its message
        return;
      case CloseChoice::Stay: return;
      // Discard falls through to the plain close.
      case CloseChoice::Discard: break;
    }
  }
  QDialog::reject();
}

void TAddMessDlg::report(const std::string& title, const std::string& message) { Tell(title, message); }

void TAddMessDlg::next() {
  // Collecting first lets StepForward judge what is on screen now.
  collect();
  const int from = state_.page;
  const std::string message = StepForward(state_);
  // A message from StepForward is shown, and the state is presented afterwards whatever
  // StepForward decided.
  if (!message.empty()) report(Ru("События"), message);
  if (from == kKindPage) recurrence_->load(state_.recurrence);  // the weekday default
  // Operations are read on entering the operation page, not on every step within it, so a
  // selection made there is not reset.
  if (state_.page == kOperationPage && from != kOperationPage) loadOperations();
  present();
}

void TAddMessDlg::back() {
  collect();
  // Collecting first keeps what was typed on the page being left.
  StepBack(state_);
  present();
}

void TAddMessDlg::finish() {
  collect();
  // The indices in state_.operation and state_.command refer to operations_ and commands_, the
  // lists the combo boxes were filled from, which are passed along.
  const SaveResult r = SaveRecord(state_, operations_, commands_, context_.root, context_.user,
                                  replacing_ ? &*replacing_ : nullptr);
  if (!r.saved) {
    if (!r.message.empty()) report(r.title, r.message);
    return;  // the dialog stays open with everything typed
  }
  if (!r.message.empty()) report(r.title, r.message);  // saved, with a warning
  // With this mark set, reject no longer asks about unsaved input.
  saveMark_ = kSaved;
  savedLine_ = r.line;
  replacedMissing_ = r.replacedMissing;
  accept();
}

void TAddMessDlg::loadOperations() {
  const accounting::Ledger ledger{context_.root, context_.user};
  // The questions object is handed to EnsureDefaultAccounting; a failure is reported only when an
  // error text came back.
  AccountingQuestions questions;
  // An operations list that cannot be read is said so; it is never offered as empty.
  if (std::string error; !accounting::EnsureDefaultAccounting(ledger, questions, &error) && !error.empty())
    report(Ru("Бухгалтерия"), error);
  // Edit and View reselect the operation the record was opened with; New keeps the operation
  // chosen before reloading, so returning from the settings keeps the user's choice.
  const std::string remembered = state_.mode != EditorMode::New
                                     ? state_.openedOperation
                                     : (operationList_->currentIndex() >= 0
                                            ? operations_[static_cast<std::size_t>(operationList_->currentIndex())]
                                            : std::string());
  // Cleared before reading, so the combo box and operations_ keep the same indices.
  operations_.clear();
  LoadLines(ledger.operationsFile(), operations_);
  operationList_->clear();
  for (const auto& op : operations_)
    operationList_->addItem(OperationIcon(), FromCp1251(accounting::ParseOperationLine(op).name));
  // ReselectOperation finds the remembered line in the fresh list, and state_.operation then
  // follows the combo box.
  operationList_->setCurrentIndex(ReselectOperation(operations_, remembered));
  state_.operation = operationList_->currentIndex();
}

void TAddMessDlg::openSettings() {
  Ask().openAccountingSetup(context_.root, context_.user);
  // Reloaded after the setup dialog so that changed operations show at once.
  loadOperations();
}

void TAddMessDlg::browse() {
  // The picker opens in the folder of the path already typed.
  const QString folder = QFileInfo(programEdit_->text()).path();
  // An empty title is passed, and a cancelled picker leaves the field as it was.
  if (const auto file = Ask().pickFile({"", folder.toStdString()}))
    programEdit_->setText(QString::fromStdString(*file));
}

}  // namespace krav::app
