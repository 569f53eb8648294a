// TAddMessDlg, the record editor: a wizard of five pages in which the user
// makes a diary note, an accounting entry, a reminder or an action, or looks
// at or changes one. Its state and rules are the EditorState of
// app/logic/record_editor; the dialog maps it to its controls.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "app/logic/program_context.h"
#include "app/logic/record_editor.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace krav::app {

class RecurrencePage;

class TAddMessDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kSaved = 200;  // the save mark

  // `openedRecord` empty: a new entry; else the stored line, editable or
  // only to be looked at.
  TAddMessDlg(const ProgramContext& context, const std::string& openedRecord, bool editable,
              QWidget* parent = nullptr);

  // 200 once an entry was saved; read after the modal run.
  int saveMark() const { return saveMark_; }
  // The line saved, once saveMark() says so.
  const std::string& savedLine() const { return savedLine_; }
  // The opened line the save replaces, in the same update as the save.
  void setReplacing(Replacing replacing) { replacing_ = std::move(replacing); }
  // The line it replaced had already gone when it was saved.
  bool replacedMissing() const { return replacedMissing_; }
  // The state the controls hold now.
  EditorState state();
  int page() const;

  void reject() override;  // Escape, "Закрыть", the window's close: asks when typed work would be lost

  void next();          // "Дальше"
  void back();          // "Назад"
  void finish();        // "Готово"
  void openSettings();  // "Настройки ..."
  void browse();        // "Обзор ..."
  void loadOperations();

  const std::vector<CommandItem>& commands() const { return commands_; }
  const Lines& operations() const { return operations_; }

 private:
  QWidget* buildHeader();
  QWidget* buildRecurrencePage();
  QWidget* buildBottom();
  void openState(const std::string& openedRecord, bool editable);
  QWidget* buildKindPage();
  QWidget* buildReminderTimePanel(QWidget* page);
  QWidget* buildActionPanel(QWidget* page);
  QWidget* buildSimplePage();
  QWidget* buildReminderPage();
  QWidget* buildOperationPage();
  QWidget* band(const char* name, const char* title, QWidget* page);
  void collect();                        // the controls into state_
  void showState(const EditorState& s);  // a state into the controls
  void present();                        // the page, the panels and the bottom buttons
  void report(const std::string& title, const std::string& message);
  void focusFirstField();  // the first field of the page shown
  void showNextOccurrences();
  void keyPressEvent(QKeyEvent* event) override;

  ProgramContext context_;
  EditorState state_;
  EditorState opened_;  // as the editor opened, to tell typed work
  std::vector<CommandItem> commands_;
  Lines operations_;
  int saveMark_ = 0;
  std::string savedLine_;
  std::optional<Replacing> replacing_;
  bool replacedMissing_ = false;

  QStackedWidget* notebook_ = nullptr;
  std::array<QRadioButton*, 4> kinds_{};
  RecurrencePage* recurrence_ = nullptr;
  QLineEdit* simpleTextEdit_ = nullptr;  // simple text
  QLineEdit* simpleDateEdit_ = nullptr;  // simple date
  QLineEdit* simpleTimeEdit_ = nullptr;  // simple time
  QWidget* reminderTextPanel_ = nullptr;
  QWidget* actionPanel_ = nullptr;
  QWidget* reminderTimePanel_ = nullptr;
  QLineEdit* reminderTextEdit_ = nullptr;  // reminder text
  QRadioButton* atStart_ = nullptr;
  QRadioButton* atTime_ = nullptr;
  QLineEdit* reminderTimeEdit_ = nullptr;  // time of day
  QRadioButton* program_ = nullptr;
  QRadioButton* command_ = nullptr;
  QLineEdit* programEdit_ = nullptr;  // program path
  QComboBox* commandList_ = nullptr;
  QComboBox* operationList_ = nullptr;
  QLineEdit* commentEdit_ = nullptr;        // comment
  QLineEdit* amountEdit_ = nullptr;         // amount
  QLineEdit* operationDateEdit_ = nullptr;  // operation date
  QLineEdit* operationTimeEdit_ = nullptr;  // operation time
  QPushButton* backButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* doneButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};

}  // namespace krav::app
