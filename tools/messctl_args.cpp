/*
 * Reads and checks messctl's command line into a Command before any command runs. ReadCommand
 * answers --help or -h found anywhere, and requires a known command name first. It then offers
 * each later argument to ReadCommonOption and, if not claimed there, to ReadCommandOption; an
 * argument neither claims is an error. After the loop ReadPeriod turns --from and --to into days,
 * the per-command requirements are checked, and ReadPlace finally resolves the root folder and the
 * user. Helpers return kRead to go on, or an exit status that is 2 whenever it comes from Fail.
 */
#include "tools/messctl_args.h"

#include "accounting/statement.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/money.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace krav::messctl {
namespace {

// Printed by ReadCommand for --help or -h, which then returns status 0 without reading anything
// else.
constexpr const char* kUsage =
    "Вызов: messctl collect [--root ПАПКА] [--user ИМЯ] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ]\n"
    "                       [--no-journal] [--autodel] [--raw]\n"
    "       messctl balances [--root ПАПКА] [--user ИМЯ] --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ\n"
    "       messctl report [--root ПАПКА] [--user ИМЯ] --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ\n"
    "                      [--rate ВАЛЮТА=КУРС ...]\n"
    "       messctl export-ledger [--root ПАПКА] [--user ИМЯ] [--from ДАТА] [--to ДАТА] [--output ФАЙЛ]\n"
    "       messctl export-ics [--root ПАПКА] [--user ИМЯ] [--output ФАЙЛ]\n"
    "       messctl import-ics [--root ПАПКА] [--user ИМЯ] ФАЙЛ [--dry-run] [--with-actions]\n"
    "       messctl sync [--root ПАПКА] [--user ИМЯ] [--dry-run] [--confirm-deletions]\n"
    "                    [--send-unmatched | --keep-unmatched | --trash-unmatched]\n"
    "       messctl sync [--root ПАПКА] [--user ИМЯ] --list-calendars\n"
    "       messctl backup [--root ПАПКА] [--user ИМЯ] list | restore ДЕНЬ [ФАЙЛ ...]\n"
    "       messctl add [--root ПАПКА] [--user ИМЯ] [--dry-run] ФРАЗА...\n"
    "       messctl search [--root ПАПКА] [--user ИМЯ] ТЕКСТ...\n"
    "       messctl import-bank [--root ПАПКА] [--user ИМЯ] --account СЧЁТ\n"
    "                           [--format auto|tbank|sber|alfa|1c|qif|ofx|csv] [--csv-mapping РАЗМЕТКА]\n"
    "                           [--date-order dmy|mdy] [--keep-matches] [--dry-run] ФАЙЛ\n"
    "\n"
    "collect перечисляет, как планировщик, записи пользователя на днях периода.\n"
    "balances печатает по строке на счёт, через табуляцию: название, валюту, тип,\n"
    "остаток на начало периода, приход, расход и остаток на конец, как их считает\n"
    "страница бухгалтерии (файлы остатков по месяцам при этом обновляются).\n"
    "report пишет отчёт бухгалтерии в ПАПКА/Temp/buh.htm; каждый --rate отвечает на\n"
    "вопрос о курсе валюты (число больше нуля, с точкой или запятой), а курс, который\n"
    "не задан, считается отменой.\n"
    "\n"
    "export-ics пишет напоминания и действия в файл iCalendar (UTF-8, CRLF): по событию\n"
    "VEVENT с правилом RRULE и сигналом на запись. import-ics добавляет события календаря,\n"
    "которые точно ложатся на записи; остальные называются в потоке ошибок. События нашей\n"
    "собственной выгрузки возвращаются своими записями; действия — только с --with-actions\n"
    "(календарь со стороны никогда не создаёт действие, запускающее программу).\n"
    "\n"
    "backup list перечисляет резервные копии папки пользователя (Backup/ГГГГ-ММ-ДД: их\n"
    "делает первое за день изменение данных, хранятся [Backup] Keep дней, по умолчанию 14)\n"
    "с файлами и размерами; backup restore возвращает файлы копии (все или названные),\n"
    "сначала сохранив копию нынешних, так что и восстановление можно отменить;\n"
    "код 2 — такой копии нет.\n"
    "\n"
    "add делает напоминание из фразы быстрой записи («завтра 9:00 позвонить маме», «каждую\n"
    "среду в 19:00 тренировка», «через 2 часа 30 минут стирка», «каждый будний день в 7:00\n"
    "зарядка» — пять записей), печатает, как она понята, и сохраняет его; с --dry-run только\n"
    "печатает. Фраза, которая не читается целиком, не сохраняется: код 1 и причина.\n"
    "\n"
    "search находит напоминания, действия, заметки и операции по тексту (регистр букв не\n"
    "важен, «ё» — как «е») в записях и во всех месяцах журнала и печатает по строке на\n"
    "запись: дату (у напоминаний и действий — ближайшую, «—», если её больше нет), вид и\n"
    "текст, через табуляцию; не больше 500 строк. Код 1 — файл не прочитан.\n"
    "\n"
    "import-bank добавляет в журнал операции банковской выписки (CSV T-Банка, Сбербанка и\n"
    "Альфа-Банка, файл обмена 1С, QIF, OFX) на счёт СЧЁТ: строки, которые уже были импортированы\n"
    "(их след хранится в bank-rows.dat папки пользователя), не добавляются снова; строка,\n"
    "похожая на операцию, введённую вручную (тот же счёт и сумма, дата в пределах 3 дней),\n"
    "добавляется только с --keep-matches. Операция строки — по правилам bank-rules.dat\n"
    "(текст → операция), по категории банка или «Прочие поступления»/«Прочие расходы».\n"
    "Печатает строку итога и сверку с конечным остатком банка; выписка, которая сама не\n"
    "сходится, отвергается. CSV другого банка читается с --format csv по разметке столбцов,\n"
    "сохранённой для счёта (её даёт --csv-mapping, и она запоминается). Код 1 — файл\n"
    "не прочитан или отвергнут (ничего не записано),\n"
    "3 — записано, но остаток расходится с банковским. С --dry-run ничего не пишет.\n"
    "\n"
    "export-ledger пишет операции журналом для ledger-cli и hledger (UTF-8): счета по\n"
    "типам, валюта счёта — его товар, сторона «[Нет]» — счёт «Вне учёта»; по умолчанию\n"
    "с даты [Buh] FirstDate по сегодня.\n"
    "\n"
    "sync проходит один раз в обе стороны между напоминаниями и календарём CalDAV из\n"
    "[Sync] Url настроек пользователя (Login там же, пароль — в файле sync.pass папки\n"
    "пользователя с правами 600) и печатает строку итога; с --dry-run только считает.\n"
    "Затем печатает, что осталось несделанным (события, которые не легли на записи,\n"
    "неотправленные записи, конфликты и отказы сервера); этот список хранится в файле\n"
    "sync.undone папки пользователя. Записи, которых нет среди событий календаря,\n"
    "уже бывшего непустым при первой синхронизации, не отправляются, пока не указано\n"
    "--send-unmatched (отправить), --keep-unmatched (оставить только здесь) или\n"
    "--trash-unmatched (переместить в корзину). Если на сервере пропало больше половины\n"
    "синхронизированных записей (и больше 10), синхронизация ничего не меняет без\n"
    "--confirm-deletions. Ответ сервера больше 32 МБ не принимается, проход длится не\n"
    "дольше 30 минут. С --list-calendars sync только перечисляет календари событий,\n"
    "которые сервер из [Sync] Url даёт этому имени (адрес и название через табуляцию):\n"
    "[Sync] Url может быть адресом сервера, а синхронизируется календарь.\n"
    "Для sync код 1 — сервер недоступен или отказал (здесь ничего не изменилось),\n"
    "3 — список несделанного не пуст.\n"
    "\n"
    "Код выхода: 0 — сделано, 1 — файл не прочитан или не записан, 2 — неверный аргумент\n"
    "(в том числе нет корневой папки или пользователя), 3 — в отчёте не хватает курса валюты.\n"
    "\n"
    "  --root ПАПКА     корневая папка оболочки (по умолчанию — папка самой messctl)\n"
    "  --user ИМЯ       пользователь (по умолчанию — [Users] Active из ПАПКА/krav2000.ini)\n"
    "  --from ДАТА      первый день (по умолчанию — сегодня)\n"
    "  --to ДАТА        последний день (по умолчанию — первый)\n"
    "  --no-journal     без записей дневника и бухгалтерских операций\n"
    "  --autodel        перенести устаревшие записи в корзину, как автоудаление\n"
    "  --raw            печатать строки записей как они собраны, по месяцу за раз\n"
    "                   (байты cp1251)\n"
    "  --help           эта справка\n";

}  // namespace

// Always returns 2, so a helper can write return Fail(...) and its caller tells it apart from
// kRead and kNotMine and passes it on as the exit status.
int Fail(const std::string& message) {
  std::cerr << "messctl: " << message << "\n";
  return 2;
}

// The file name is typed in UTF-8 and converted to cp1251 for the file layer; text itself is
// written without conversion.
int PrintOrSave(const std::string& output, const std::string& text) {
  if (output.empty()) {
    std::cout << text;
    return 0;
  }
  if (!SaveBytes(Utf8ToCp1251(output), text)) {
    std::cerr << "messctl: " << output << " не записан\n";
    return 1;
  }
  return 0;
}

// main replaces the process with messctl-full for exactly these four names, so no code here runs
// them.
bool NeedsFullProgram(const std::string& name) {
  return name == "report" || name == "export-ics" || name == "import-ics" || name == "sync";
}

namespace {

// Both are negative so they never coincide with an exit status, which is 0 to 3.
constexpr int kRead = -1;     // the option was read
constexpr int kNotMine = -2;  // not an option of this kind

// The folder and user given on the command line (UTF-8).
struct Place {
  // Kept apart from Command because ReadPlace checks and converts them only after all options are
  // read.
  std::string root, user;
};

// An option every command may have; kNotMine for any other.
int ReadCommonOption(const std::vector<std::string>& args, std::size_t& i, Command& c, Place& place) {
  const std::string& a = args[i];
  // Takes the next argument as the value even when it starts with '-'; false only when the option
  // is the last argument.
  auto value = [&](std::string& target) {
    if (i + 1 >= args.size()) return false;
    target = args[++i];
    return true;
  };
  if (a == "--root") return value(place.root) ? kRead : Fail("после --root нужна папка");
  if (a == "--user") return value(place.user) ? kRead : Fail("после --user нужно имя");
  if (a == "--from") return value(c.from) ? kRead : Fail("после --from нужна дата ДД.ММ.ГГГГ");
  if (a == "--to") return value(c.to) ? kRead : Fail("после --to нужна дата ДД.ММ.ГГГГ");
  if (a == "--output" && (c.name == "export-ledger" || c.name == "export-ics"))
    return value(c.output) ? kRead : Fail("после --output нужен файл");
  if (c.name == "import-bank" &&
      (a == "--account" || a == "--format" || a == "--date-order" || a == "--csv-mapping")) {
    // Picks the field the value goes into; the last branch is --date-order.
    std::string& to = a == "--account"       ? c.account
                      : a == "--format"      ? c.format
                      : a == "--csv-mapping" ? c.csvMapping
                                             : c.dateOrder;
    if (!value(to)) return Fail("после " + a + " нужно значение");
    // Padding both the list and the value with spaces matches whole words only: "ban" fails, since
    // " ban " is not in the list, and an empty value gives two spaces, which are not there either.
    if (a == "--format" &&
        std::string(" auto tbank sber alfa 1c qif ofx csv ").find(" " + to + " ") == std::string::npos)
      return Fail("--format: auto, tbank, sber, alfa, 1c, qif, ofx или csv");
    // The mapping is only validated here; ReadBankFile and ImportBank parse the same text again.
    if (a == "--csv-mapping" && !accounting::ReadCsvMapping(to))
      return Fail(
          "--csv-mapping: разделитель|utf8 или cp1251|строк заголовка|столбцы даты, суммы, прихода, расхода, "
          "текста и номера (0 — нет)|dmy или mdy|десятичный знак, например «;|utf8|1|1|2|0|0|3|0|dmy|,»");
    if (a == "--date-order" && to != "dmy" && to != "mdy") return Fail("--date-order: dmy или mdy");
    return kRead;
  }
  if (a == "--rate" && c.name == "report") {
    std::string r;
    if (!value(r) || r.find('=') == std::string::npos) return Fail("после --rate нужно ВАЛЮТА=КУРС");
    // Split at the first '=': USD=92,5 gives currency USD and rate 92,5. The rate is stored as
    // typed, under the currency converted to cp1251, and a repeated currency overwrites the
    // earlier rate.
    const std::string currency = r.substr(0, r.find('=')), rate = r.substr(r.find('=') + 1);
    if (!ReadRate(rate))
      return Fail("--rate " + r + ": курс валюты " + currency + " должен быть числом больше нуля");
    c.rates[Utf8ToCp1251(currency)] = rate;
    return kRead;
  }
  return kNotMine;
}

// A switch or word of one command; kNotMine for any other.
int ReadCommandOption(const std::string& a, Command& c) {
  const std::string& n = c.name;
  const bool word = !a.empty() && a[0] != '-';
  if (a == "--dry-run" && (n == "import-ics" || n == "sync" || n == "import-bank" || n == "add")) c.dryRun = true;
  else if (a == "--keep-matches" && n == "import-bank") c.keepMatches = true;
  else if (a == "--list-calendars" && n == "sync") c.listCalendars = true;
  else if (a == "--confirm-deletions" && n == "sync") c.confirmDeletions = true;
  else if ((a == "--send-unmatched" || a == "--keep-unmatched" || a == "--trash-unmatched") && n == "sync") {
    // Drops the leading "--" and the "-unmatched" tail: --trash-unmatched gives "trash". Repeating
    // the same choice is accepted; a different second choice fails.
    const std::string choice = a.substr(2, a.find("-unmatched") - 2);
    if (!c.unmatched.empty() && c.unmatched != choice)
      return Fail("--send-unmatched, --keep-unmatched и --trash-unmatched исключают друг друга");
    c.unmatched = choice;
  } else if (a == "--with-actions" && n == "import-ics") c.withActions = true;
  else if ((n == "backup" || n == "add" || n == "search") && word)
    c.words.push_back(a);  // backup: list, or restore DAY [FILE...]
  else if ((n == "import-ics" || n == "import-bank") && word && c.input.empty()) c.input = a;
  else if (a == "--no-journal" && n == "collect") c.options.includeJournal = false;
  else if (a == "--autodel" && n == "collect") c.options.autoDelete = true;
  else if (a == "--raw" && n == "collect") c.raw = true;
  else return kNotMine;
  return kRead;
}

// The period of --from and --to; today when not given.
int ReadPeriod(Command& c) {
  if ((c.name == "balances" || c.name == "report") && (c.from.empty() || c.to.empty()))
    return Fail(c.name + ": нужны --from и --to");
  // d is changed only when the text reads as a day; the return value tells whether it did.
  auto parseDate = [](const std::string& text, DateTime& d) {
    const Reading<DayNumber> day = ReadDay(text);
    if (day) d = static_cast<double>(*day);
    return day.value.has_value();
  };
  // first defaults to today and last to first, so --to alone with a past day fails as earlier than
  // --from.
  c.first = static_cast<double>(Today());
  if (!c.from.empty() && !parseDate(c.from, c.first)) return Fail("неверная дата: «" + c.from + "»");
  c.last = c.first;
  if (!c.to.empty() && !parseDate(c.to, c.last)) return Fail("неверная дата: «" + c.to + "»");
  // export-ledger without --from is exempt, because ExportLedger replaces first with the ledger's
  // first date.
  if (c.last < c.first && !(c.name == "export-ledger" && c.from.empty())) return Fail("--to раньше, чем --from");
  return kRead;
}

// The root folder and the user, which must both be there.
int ReadPlace(Command& c, Place place) {
  std::string& root = place.root;
  // By default the root is the folder of messctl itself, as for mess.
  if (root.empty()) {
    std::error_code ec;
    // With the error_code overload a failed read gives an empty path, whose parent is empty too,
    // which the next line rejects.
    root = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    if (root.empty()) return Fail("не найдена папка программы; задайте --root");
  }
  // Paths are cp1251 texts: a letter outside the code page would name another folder.
  for (const std::string* text : {&root, &place.user})
    if (const std::string letter = FirstCharOutsideCp1251(*text); !letter.empty())
      return Fail("в «" + *text + "» есть буква «" + letter + "», которой нет в кодировке 1251");
  // Checked only after conversion and normalisation, so the existence test sees the same path the
  // commands will use.
  c.root = shell::NormalizeRoot(Utf8ToCp1251(root));
  if (!DirExists(c.root)) return Fail("нет корневой папки «" + root + "»");
  c.user = Utf8ToCp1251(place.user);
  // The shell's active user is read only when --user is not given; its default is empty, which
  // fails next.
  if (c.user.empty())
    c.user =
        ReadIniString(shell::ShellSettingsFile(c.root), shell::kActiveUser.section, shell::kActiveUser.key, "");
  if (c.user.empty()) return Fail("не указан пользователь: задайте --user или [Users] Active в корневой папке");
  // The user must have a data folder under the root; the message shows both the UTF-8 name and the
  // folder path.
  if (!DirExists(shell::DataDir(c.root, c.user)))
    return Fail("нет пользователя «" + Cp1251ToUtf8(c.user) + "» в " + root + " (нет папки " +
                FsPath(shell::DataDir(c.root, c.user)) + ")");
  return kRead;
}

// The same eleven names the usage lists; the first argument must be one of them before any option
// is read.
bool KnownCommand(const std::string& name) {
  for (const char* known : {"collect", "balances", "report", "export-ledger", "backup", "export-ics", "import-ics",
                            "sync", "import-bank", "add", "search"})
    if (name == known) return true;
  return false;
}

}  // namespace

// --help or -h anywhere wins, even after an unknown command or a bad option.
int ReadCommand(int argc, char** argv, Command& command) {
  // argv[0], the program's own path, is left out.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    std::cout << kUsage;
    return 0;
  }
  if (args.empty()) return Fail("нужна команда; см. messctl --help");
  if (!KnownCommand(args[0])) return Fail("неизвестная команда «" + args[0] + "»; см. messctl --help");
  Command& c = command;
  c.name = args[0];
  Place place;
  for (std::size_t i = 1; i < args.size(); ++i) {
    int status = ReadCommonOption(args, i, c, place);
    if (status == kNotMine) status = ReadCommandOption(args[i], c);
    if (status == kNotMine) return Fail("неизвестный параметр «" + args[i] + "»; см. messctl --help");
    // Anything other than kRead here is an exit status from Fail, returned at the first bad
    // argument.
    if (status != kRead) return status;
  }
  // The period is checked before the folder, so a bad date is reported even when the root or user
  // is also wrong.
  if (const int status = ReadPeriod(c); status != kRead) return status;
  // These checks come after the loop because options and words may appear in any order.
  if (c.name == "import-bank" && (c.account.empty() || c.input.empty()))
    return Fail("import-bank: нужны --account и файл выписки");
  if (c.name == "search" && c.words.empty()) return Fail("search: нужен текст, например: messctl search мама");
  if (c.name == "add" && c.words.empty())
    return Fail("add: нужна фраза, например: messctl add завтра 9:00 позвонить маме");
  // Returns kRead, which is -1, when the command is to run, as main expects from a negative
  // status.
  return ReadPlace(c, place);
}

}  // namespace krav::messctl
