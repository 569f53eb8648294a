// The one seam through which the windows ask the user: questions and error
// reports (the message dialog), dates (the pop-up calendar) and files (the
// file dialog). The program answers with its dialogs; tests install a
// PresetAsking that answers from queues and records every request.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace krav::app {

// The message dialog's pictures; Input is the question's picture with an input line.
enum class Picture { Question = 2, Notice = 3, About = 4, Input = 7 };
// What a button of a message stands for; Closed: the dialog went away
// without a button (Esc, the window manager), which callers take as a "no".
enum class Answer { Closed, Yes, No, Cancel, Ok };

// A message as ShowMessageDialog takes it (cp1251 texts). Button texts may
// carry "@" and a number after the caption; an empty text hides the button.
struct MessageRequest {
  std::string title, text;
  Picture picture = Picture::Notice;
  std::string button1, button2, button3, button4;
  // The button Enter presses, 1-4; 0: the single button, else "Да". A
  // question whose "Да" destroys data for good names its "Нет".
  int defaultButton = 0;
  std::array<Answer, 4> answers{};  // what buttons 1-4 stand for
  bool operator==(const MessageRequest&) const = default;
  // The answer of the button numbered 1-4; Closed for any other number.
  Answer answerOf(int button) const;
};

struct MessageReply {
  Answer answer = Answer::Closed;
  std::string input;  // Picture::Input: the input line's text (the line keeps it between questions)
};

// A message with no buttons yet.
MessageRequest Message(const std::string& title, const std::string& text, Picture picture);
// A notice with the single button "Понял" at the right.
MessageRequest Notice(const std::string& title, const std::string& text);
// A question with "Да" left of "Нет"; Enter presses the button of onEnter.
MessageRequest YesNoQuestion(const std::string& title, const std::string& text, Answer onEnter = Answer::Yes);

// The pop-up calendar: where it opens, the date text it starts from and its title.
struct DateRequest {
  int x = 0, y = 0;
  std::string text, title;
  bool operator==(const DateRequest&) const = default;
};

// The file dialog: the folder it opens in and its title (filesystem UTF-8).
struct FileRequest {
  std::string title, folder;
  bool operator==(const FileRequest&) const = default;
};

class Asking {
 public:
  virtual ~Asking() = default;
  virtual MessageReply message(const MessageRequest& request) = 0;
  // The picked date as dd.mm.yyyy, or request.text unchanged when dismissed.
  virtual std::string pickDate(const DateRequest& request) = 0;
  // The chosen file (filesystem UTF-8), nothing when cancelled.
  virtual std::optional<std::string> pickFile(const FileRequest& request) = 0;
  // The accounting setup dialog of a user, shown modally; the record editor
  // opens it this way, so that it need not link the accounting windows.
  virtual void openAccountingSetup(const std::string& root, const std::string& user) = 0;
};

// The service the windows ask through; a PresetAsking without answers until
// the program installs its dialogs.
Asking& Ask();
// Installs a service for the life of the object, then restores the previous one.
class ScopedAsking {
 public:
  explicit ScopedAsking(Asking& asking);
  ~ScopedAsking();
  ScopedAsking(const ScopedAsking&) = delete;
  ScopedAsking& operator=(const ScopedAsking&) = delete;

 private:
  Asking* previous_;
};

// Shows a notice and waits for "Понял".
void Tell(const std::string& title, const std::string& text);
// Asks a "Да"/"Нет" question: only Answer::Yes is a yes.
Answer AskYesNo(const std::string& title, const std::string& text, Answer onEnter = Answer::Yes);

}  // namespace krav::app
