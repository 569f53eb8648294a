// The notification settings page: the sound file with play, stop and
// browse, the three switches, and the calendar synchronisation. Changes are saved on the next tick of the
// main window's one-second timer, once per change, and at close.
#pragma once

#include <QWidget>

#include "app/logic/program_context.h"
#include "shell/notification_settings.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

class QLayout;

class QVBoxLayout;

namespace krav::app {

class BackupBox;
class SyncSettingsBox;

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  SettingsPage(const ProgramContext& context, QWidget* parent = nullptr);

  void load();
  // Writes the settings and posts 3034 to the shell; clears the changed
  // flag when the write succeeded.
  bool save();
  // The one-second tick: saves when something changed.
  void tick();
  void play();
  void stop();
  void browse();

  const shell::NotificationSettings& settings() const { return settings_; }
  bool changed() const { return changed_; }
  QLineEdit* soundEdit() const { return soundFileEdit_; }
  QCheckBox* showDialogBox() const { return showDialogBox_; }
  QCheckBox* autoDeleteBox() const { return autoDeleteBox_; }
  QCheckBox* speakBox() const { return speakBox_; }
  SyncSettingsBox* syncBox() const { return sync_; }
  // Opens the host's log (shellhost.log of the root) with the desktop's
  // opener; says so when there is none yet or it cannot be opened.
  void openHostLog();

 protected:
  bool eventFilter(QObject*, QEvent*) override;

 private:
  QLayout* buildSoundRow();
  void addNotificationBoxes(QVBoxLayout* body);
  QWidget* buildHostLogRow();
  const ProgramContext& context_;
  shell::NotificationSettings settings_;
  bool changed_ = false;
  QLineEdit* soundFileEdit_;
  QCheckBox* showDialogBox_;
  QCheckBox* autoDeleteBox_;
  QCheckBox* speakBox_;
  SyncSettingsBox* sync_;
  BackupBox* backups_;
};

}  // namespace krav::app
