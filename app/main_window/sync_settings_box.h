// The calendar synchronisation's part of the settings page: the calendar's
// address, the login, the password, the interval between the host's passes,
// and «Проверить», which tries the connection with what is typed and says
// what happened. Saved with the page's tick, once per change; the password
// only once the person leaves its field or presses «Проверить», never half
// typed. Below, what the last pass left undone, with the person's choices
// for records that matched no event and for deletions waiting to be confirmed.
#pragma once

#include <QGroupBox>
#include <string>

#include "sync/pass.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QStringListModel;

class QFormLayout;

namespace krav::app {

class SyncSettingsBox : public QGroupBox {
  Q_OBJECT
 public:
  SyncSettingsBox(std::string root, std::string user, QWidget* parent = nullptr);
  ~SyncSettingsBox() override;

  void load();
  // Writes what changed; the password only when one was typed, on a worker
  // (passwordSaved tells when it is kept).
  bool save();
  bool savingPassword() const { return passwordSaves_ > 0; }
  bool changed() const { return changed_; }
  // Tries the calendar on a worker; the answer shows when it comes.
  void check();
  // Shows what the last pass left undone ("sync.undone").
  void loadUndone();
  // A pass with the person's choice, on a worker; `undoneChanged` follows.
  void runPass(const sync::PassOptions& options);
  bool passRunning() const { return passRunning_; }
  // Asks the server at the typed address for its calendars of events, on a
  // worker; the drop-down offers them and the chosen one becomes the address.
  void findCalendars();

  QLineEdit* urlEdit() const { return urlEdit_; }
  QLineEdit* loginEdit() const { return loginEdit_; }
  QLineEdit* passwordEdit() const { return passwordEdit_; }
  QSpinBox* intervalSpin() const { return intervalSpin_; }
  QPushButton* checkButton() const { return checkButton_; }
  QLabel* answerLabel() const { return answerLabel_; }
  QListView* undoneView() const { return undoneView_; }
  QPushButton* sendButton() const { return sendButton_; }
  QPushButton* keepButton() const { return keepButton_; }
  QPushButton* trashButton() const { return trashButton_; }
  QPushButton* confirmButton() const { return confirmButton_; }
  QPushButton* findButton() const { return findButton_; }
  QComboBox* calendarCombo() const { return calendarCombo_; }

 signals:
  void checked(bool ok, const QString& message);
  void passwordSaved(bool ok);
  void undoneChanged();
  void calendarsFound(int count);

 private:
  void buildFields(QFormLayout* form);
  void buildCheckRow(QFormLayout* form);
  void buildUndone(QFormLayout* form);
  void connectFields();
  void passwordFinished();
  void askAndRun(sync::PassOptions::Unmatched unmatched, bool confirmDeletions);

  std::string root_, user_, dataDir_;
  bool changed_ = false;
  bool passwordTyped_ = false, passwordReady_ = false;
  bool passRunning_ = false;
  int passwordSaves_ = 0;
  QLineEdit* urlEdit_;
  QLineEdit* loginEdit_;
  QLineEdit* passwordEdit_;
  QSpinBox* intervalSpin_;
  QPushButton* checkButton_;
  QPushButton* findButton_;
  QComboBox* calendarCombo_;
  QLabel* answerLabel_;
  QLabel* undoneLabel_;
  QListView* undoneView_;
  QStringListModel* undoneModel_;
  QPushButton* sendButton_;
  QPushButton* keepButton_;
  QPushButton* trashButton_;
  QPushButton* confirmButton_;
};

}  // namespace krav::app
