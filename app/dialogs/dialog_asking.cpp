/*
 * Turns the asking interface's request structs into calls on the program's message balloon, the
 * popup calendar and a Qt file dialog, and turns their results back into replies.
 */
#include "app/dialogs/dialog_asking.h"

#include <QApplication>
#include <QFileDialog>

#include "app/calendar/popup_calendar.h"
#include "app/dialogs/message_dialog.h"

namespace krav::app {

MessageReply DialogAsking::message(const MessageRequest& r) {
  TMdlg* dialog = TMdlg::instance();
  // Without the message dialog, the reply stays default-constructed.
  if (!dialog) return {};
  MessageReply reply;
  const int button = dialog->ShowMessageDialog(r.title, r.text, r.button1, static_cast<int>(r.picture), r.button4,
                                               r.button3, r.button2, r.defaultButton);
  reply.answer = r.answerOf(button);
  // Only the input kind reads the line back; for every other kind, reply.input keeps its default.
  if (r.picture == Picture::Input) reply.input = dialog->inputText();
  return reply;
}

std::string DialogAsking::pickDate(const DateRequest& r) { return PopupPickDate(r.x, r.y, r.text, r.title); }

std::optional<std::string> DialogAsking::pickFile(const FileRequest& r) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(r.title),
                     QString::fromStdString(r.folder),
                     QString::fromUtf8("Все файлы (*)"));  // every file, with or without a dot
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Cancel gives nullopt, and so does an accepted dialog with no selection.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace krav::app
