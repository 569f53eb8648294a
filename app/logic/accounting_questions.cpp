/*
 * Answers the accounting engine's questions through the Ask() seam: whether to create the example
 * accounts and operations, and which rate a currency has.
 */
#include "app/logic/accounting_questions.h"

#include "app/logic/asking.h"
#include "platform/encoding.h"

namespace krav::app {

bool AccountingQuestions::createExampleData() {
  return AskYesNo(Ru("Бухгалтерские операции"),
                  Ru("Список доступных бухгалтерских оперций пуст. Вы хотите, чтобы Кравитор автоматически создал "
                     "список основных бухгалтерских операций  и счетов (для примера) ?")) == Answer::Yes;
}

// The two currency names are ignored; only the prompt is shown. The typed text is returned only
// for "Готово", and it may be empty. Esc or "Отменить" gives nothing.
std::optional<std::string> AccountingQuestions::askRate(const std::string&, const std::string&,
                                                        const std::string& prompt) {
  MessageRequest question = Message(Ru("Определение курса валюты"), prompt, Picture::Input);
  question.button3 = Ru("Готово");
  question.button4 = Ru("Отменить");
  // Buttons 1 and 2 have empty captions, so they stay hidden; Closed is only a filler for them.
  question.answers = {Answer::Closed, Answer::Closed, Answer::Yes, Answer::Cancel};
  question.defaultButton = 3;  // Enter in the input line answers "Готово"
  const MessageReply reply = Ask().message(question);
  if (reply.answer != Answer::Yes) return std::nullopt;
  return reply.input;
}

}  // namespace krav::app
