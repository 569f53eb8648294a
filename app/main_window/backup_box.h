// The backups' part of the settings page: the days kept, how many to keep,
// and «Восстановить…», which shows what differs between the chosen day and
// now, file by file, and restores after a question (the state of now is kept
// first, so a restore can itself be undone).
#pragma once

#include <QGroupBox>
#include <string>

class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QStringListModel;

namespace krav::app {

class BackupBox : public QGroupBox {
  Q_OBJECT
 public:
  BackupBox(std::string dataDir, QWidget* parent = nullptr);

  void load();
  // Asks about the chosen day and restores it on "Да".
  void restore();

  QListView* daysView() const { return daysView_; }
  QSpinBox* keepSpin() const { return keepSpin_; }
  QPushButton* restoreButton() const { return restoreButton_; }
  QLabel* answerLabel() const { return answerLabel_; }

 signals:
  void restored();

 private:
  std::string chosenDay() const;

  std::string dataDir_;
  QListView* daysView_;
  QStringListModel* daysModel_;
  QSpinBox* keepSpin_;
  QPushButton* restoreButton_;
  QLabel* answerLabel_;
};

// The question before a restore: what differs between the day and now (cp1251).
std::string RestoreQuestion(const std::string& day, const std::string& dataDir);

}  // namespace krav::app
