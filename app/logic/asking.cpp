/*
 * Routes every question to one process-wide Asking. It starts as a static PresetAsking with no
 * answers. ScopedAsking installs another one and restores the previous one on destruction, so
 * nested scopes must end in reverse order. The builders produce MessageRequests with captions and
 * the answers of their buttons. PresetAsking records every request and hands out queued replies,
 * dates and files in order.
 */
#include "app/logic/asking.h"

#include <algorithm>
#include <stdexcept>

#include "app/logic/preset_asking.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

Asking*& Current() {
  // With nothing queued, every message answers Closed, pickDate returns the starting text, and
  // pickFile returns nothing.
  static PresetAsking unanswered;
  static Asking* current = &unanswered;
  return current;
}

}  // namespace

Asking& Ask() { return *Current(); }

ScopedAsking::ScopedAsking(Asking& asking) : previous_(Current()) { Current() = &asking; }
ScopedAsking::~ScopedAsking() { Current() = previous_; }

Answer MessageRequest::answerOf(int button) const {
  // Buttons are numbered from 1: answerOf(3) reads answers[2]; 0 or 5 gives Closed.
  return button >= 1 && button <= 4 ? answers[static_cast<std::size_t>(button - 1)] : Answer::Closed;
}

MessageRequest Message(const std::string& title, const std::string& text, Picture picture) {
  MessageRequest r;
  r.title = title;
  r.text = text;
  r.picture = picture;
  return r;
}

MessageRequest Notice(const std::string& title, const std::string& text) {
  MessageRequest r = Message(title, text, Picture::Notice);
  r.button4 = Ru("Понял");
  r.answers[3] = Answer::Ok;
  return r;
}

MessageRequest YesNoQuestion(const std::string& title, const std::string& text, Answer onEnter) {
  MessageRequest r = Message(title, text, Picture::Question);
  r.button3 = Ru("Да");
  r.button4 = Ru("Нет");
  r.answers[2] = Answer::Yes;
  r.answers[3] = Answer::No;
  // With Yes, defaultButton stays 0, which presses "Да".
  if (onEnter == Answer::No) r.defaultButton = 4;
  return r;
}

void Tell(const std::string& title, const std::string& text) { Ask().message(Notice(title, text)); }

Answer AskYesNo(const std::string& title, const std::string& text, Answer onEnter) {
  return Ask().message(YesNoQuestion(title, text, onEnter)).answer;
}

MessageReply PresetAsking::message(const MessageRequest& request) {
  messages_.push_back(request);
  // The request is recorded even when no reply is queued. The default reply is Closed with empty
  // input.
  if (replies_.empty()) return {};
  MessageReply r = std::move(replies_.front());
  replies_.pop_front();
  // A preset answer that no button of the message gives is a test's mistake.
  const bool offered = r.answer == Answer::Closed || std::find(request.answers.begin(), request.answers.end(),
                                                               r.answer) != request.answers.end();
  if (!offered) throw std::logic_error("preset answer is not a button of: " + request.title);
  return r;
}

std::string PresetAsking::pickDate(const DateRequest& request) {
  dateRequests_.push_back(request);
  // With no queued date, the call behaves like a dismissed calendar.
  if (dates_.empty()) return request.text;
  std::string d = std::move(dates_.front());
  dates_.pop_front();
  return d;
}

std::optional<std::string> PresetAsking::pickFile(const FileRequest& request) {
  fileRequests_.push_back(request);
  if (files_.empty()) return std::nullopt;
  auto f = std::move(files_.front());
  files_.pop_front();
  return f;
}

}  // namespace krav::app
