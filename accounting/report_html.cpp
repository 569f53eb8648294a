// The report file: the value of report.h written as the HTML page the
// program has always written, cp1251, one element group per line.
#include "accounting/report.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "shell/paths.h"

namespace krav::accounting {
namespace {

// Title bars, header and total rows, and data rows each take one of these backgrounds; the chart
// row writes the header colour literally.
const char* const kTitleColour = "#0000A0";
const char* const kHeaderColour = "#BBDDFF";
const char* const kDataColour = "#DDEEFF";

// Every cell's text passes through Font and is inserted unescaped, so callers escape user text
// first. Only title bars use white; headers and totals use bold.
std::string Font(const std::string& text, bool bold = false, bool white = false) {
  std::string out = "<font face=\"Arial\" size=\"2\"";
  if (white) out += " color=\"#FFFFFF\"";
  out += ">";
  out += bold ? "<b>" + text + "</b>" : text;
  return out + "</font>";
}

// attrs is pasted directly after "<td", so it must begin with a space, as W's output does.
struct Cell {
  std::string text;
  std::string attrs;  // width, colspan, align ...
};

// One table row of cells in one colour.
std::string Row(const char* colour, std::initializer_list<Cell> cells, const std::string& rowAttrs = "",
                bool bold = false) {
  // Empty cell text becomes &nbsp; so the cell keeps its background. rowAttrs is pasted directly
  // after "<tr" and likewise needs a leading space.
  std::string out = "<tr" + rowAttrs + ">";
  for (const auto& c : cells)
    out += "<td" + c.attrs + " bgcolor=\"" + colour + "\">" + Font(c.text.empty() ? "&nbsp;" : c.text, bold) +
           "</td>";
  return out + "</tr>";
}

// The anchor sits inside the title, so index links such as "#1", "#S" and "#R" jump to the
// section. The height attribute is left out when height is empty.
std::string TitleRow(int span, const std::string& width, const std::string& height, const std::string& anchor,
                     const std::string& text) {
  return "<tr><td width=\"" + width + "\" colspan=\"" + std::to_string(span) + "\"" +
         (height.empty() ? std::string() : " height=\"" + height + "\"") + " bgcolor=\"" + kTitleColour + "\">" +
         Font("<a name=\"" + anchor + "\"></a>" + text, true, true) + "</td></tr>";
}

// Account and savings tables pass a height; the summary table passes none.
std::string TableOpen(const std::string& height = "") {
  return "<table border=\"0\" cellpadding=\"0\" cellspacing=\"1\" style=\"border-collapse: collapse\" "
         "bordercolor=\"#111111\" width=\"100%\" id=\"AutoNumber1\"" +
         (height.empty() ? std::string() : " height=\"" + height + "\"") + ">";
}

// W("12%", " align=\"right\"") yields width="12%" align="right" with the leading space that cell
// attrs need.
std::string W(const char* width, const char* more = "") { return std::string(" width=\"") + width + "\"" + more; }

// Escapes the account name and wraps it in quotes for titles and index links.
std::string Quoted(const std::string& name) { return "\"" + EscapeHtml(name) + "\""; }

std::string NameAndCurrency(const std::string& name, const std::string& currency) {
  return EscapeHtml(name) + " (" + EscapeHtml(currency) + ")";
}

// number is the account's place counted from 1, and it becomes the anchor the index links to. The
// header spans two rows: the first groups income and expense under one turnover heading, with a
// balance cell spanning both rows; the second names income and expense.
void AccountSection(Lines& html, const ReportAccount& a, int number) {
  html.push_back(TableOpen("98"));
  html.push_back(TitleRow(5, "101%", "18", std::to_string(number),
                          Ru("Операции по счету ") + Quoted(a.name) + " (" + EscapeHtml(a.currency) + ")"));
  html.push_back(Row(kHeaderColour,
                     {{Ru("Дата и время"), W("16%")},
                      {Ru("Описание операции"), W("48%")},
                      {Ru("Обороты"), W("24%", " colspan=\"2\"")},
                      {Ru("Остаток на счете"), W("12%", " rowspan=\"2\" height=\"38\"")}},
                     " height=\"34\" align=\"center\"", true));
  html.push_back(Row(kHeaderColour,
                     {{"", W("16%")}, {"", W("48%")}, {Ru("Приход"), W("12%")}, {Ru("Расход"), W("12%")}},
                     " height=\"3\" align=\"center\"", true));
  // Turnover-only accounts get no opening or closing row, and their operation rows leave the
  // balance column blank.
  if (!a.turnoverOnly)
    html.push_back(Row(kHeaderColour,
                       {{Ru("Остаток на начало периода"), W("88%", " colspan=\"4\"")},
                        {GroupedMoneyText(a.opening), W("12%", " align=\"right\"")}},
                       "", true));
  // Each operation's amount goes into the income column when the balance rose and into the expense
  // column otherwise, leaving the other cell blank.
  for (const ReportOperation& op : a.operations)
    html.push_back(Row(kDataColour,
                       {{EscapeHtml(op.when), W("16%", " align=\"center\"")},
                        {EscapeHtml(op.description), W("48%")},
                        {op.rose ? GroupedMoneyText(op.amount) : "", W("12%", " align=\"right\"")},
                        {op.rose ? "" : GroupedMoneyText(op.amount), W("12%", " align=\"right\"")},
                        {a.turnoverOnly ? "" : GroupedMoneyText(op.balance), W("12%", " align=\"right\"")}},
                       " height=\"19\""));
  // The totals row always appears. It shows the totals the balance table reported, not a sum of
  // the rows listed above.
  html.push_back(Row(kHeaderColour,
                     {{Ru("Обороты"), W("64%", " colspan=\"2\"")},
                      {GroupedMoneyText(a.income), W("12%", " align=\"right\"")},
                      {GroupedMoneyText(a.expense), W("12%", " align=\"right\"")},
                      {"", W("12%")}},
                     "", true));
  if (!a.turnoverOnly)
    html.push_back(Row(kHeaderColour,
                       {{Ru("Остаток на конец периода"), W("88%", " colspan=\"4\"")},
                        {GroupedMoneyText(a.closing), W("12%", " align=\"right\"")}},
                       "", true));
  html.push_back("</table><br>");
}

// The summary carries anchor "S" and the same two-row header layout as the account sections, with
// one row per non-savings account.
void SummaryTable(Lines& html, const std::vector<ReportSummaryRow>& rows) {
  html.push_back(TableOpen());
  html.push_back(TitleRow(4, "100%", "", "S", Ru("Сводная таблица по счетам за исключением сбережений")));
  html.push_back(Row(kHeaderColour,
                     {{Ru("Название счета"), W("48%", " rowspan=\"2\"")},
                      {Ru("Обороты"), W("35%", " colspan=\"2\"")},
                      {Ru("Остаток на счете"), W("17%", " rowspan=\"2\"")}},
                     " align=\"center\"", true));
  html.push_back(
      Row(kHeaderColour, {{Ru("Приход"), W("18%")}, {Ru("Расход"), W("17%")}}, " align=\"center\"", true));
  // A zero income or expense shows as a blank cell rather than 0; the closing balance is blank for
  // turnover-only accounts.
  for (const ReportSummaryRow& r : rows)
    html.push_back(
        Row(kDataColour, {{NameAndCurrency(r.name, r.currency), W("48%")},
                          {r.income ? GroupedMoneyText(r.income) : "", W("18%", " align=\"right\"")},
                          {r.expense ? GroupedMoneyText(r.expense) : "", W("17%", " align=\"right\"")},
                          {r.turnoverOnly ? "" : GroupedMoneyText(r.closing), W("17%", " align=\"right\"")}}));
  html.push_back("</table><br>");
}

// Five columns: name; income and expense; closing in the account's currency; the amount in the
// base currency, headed by the base currency's name. The table carries anchor "R".
void SavingsTable(Lines& html, const ReportSavings& s, bool withChart) {
  html.push_back(TableOpen("136"));
  html.push_back(TitleRow(5, "102%", "18", "R", Ru("Сбережения")));
  html.push_back(Row(kHeaderColour,
                     {{Ru("Название счета"), W("48%", " rowspan=\"2\"")},
                      {Ru("Обороты"), W("28%", " colspan=\"2\"")},
                      {Ru("Остаток на счете"), W("26%", " colspan=\"2\"")}},
                     " align=\"center\"", true));
  html.push_back(Row(kHeaderColour,
                     {{Ru("Приход"), W("13%")},
                      {Ru("Расход"), W("13%")},
                      {Ru("Валюта"), W("13%")},
                      {EscapeHtml(s.base), W("13%")}},
                     " align=\"center\"", true));
  // Each total row puts its label across four columns and its value in the fifth.
  auto totalRow = [&](const std::string& label, const std::string& value) {
    html.push_back(Row(kHeaderColour, {{label, W("89%", " colspan=\"4\"")}, {value, W("13%", " align=\"right\"")}},
                       "", true));
  };
  totalRow(Ru("Итого сбережений на начало периода"), GroupedMoneyText(s.startTotal));
  for (const ReportSavingsRow& r : s.rows) {
    std::string name = EscapeHtml(r.name) + " (" + EscapeHtml(r.currency);
    // The rate appears beside the currency only when it is not exactly 1, formatted by RealToFixed
    // with 2. Base-currency accounts and accounts whose closing balance was 0 therefore show none.
    if (r.rate != 1.0) name += " " + RealToFixed(r.rate, 2);
    name += ")";
    html.push_back(Row(kDataColour,
                       {{name, W("48%")},
                        {GroupedMoneyText(r.income), W("13%", " align=\"right\"")},
                        {GroupedMoneyText(r.expense), W("13%", " align=\"right\"")},
                        {GroupedMoneyText(r.closing), W("13%", " align=\"right\"")},
                        {GroupedMoneyText(r.inBase), W("13%", " align=\"right\"")}},
                       " height=\"19\""));
  }
  totalRow(Ru("Итого сбережений на конец периода"), GroupedMoneyText(s.endTotal));
  // The arrow images point up for a gain and down for a loss, relative to the page's Temp
  // directory; a zero change gets no arrow.
  const Kopecks d = s.change();
  std::string arrow;
  if (d > 0) arrow = "<img border=\"0\" src=\"../Help/up.bmp\" width=\"10\" height=\"11\"> ";
  if (d < 0) arrow = "<img border=\"0\" src=\"../Help/down.bmp\" width=\"10\" height=\"11\"> ";
  totalRow(Ru("Изменение за период"), arrow + GroupedMoneyText(d));
  // The split is printed only when some savings account is foreign. It is endAtStartRates minus
  // startTotal for operations, and endTotal minus endAtStartRates for rates.
  if (s.foreign) {
    totalRow(Ru("за счет операций"), GroupedMoneyText(s.changeByOperations()));
    totalRow(Ru("за счет изменения курсов"), GroupedMoneyText(s.changeByRates()));
  }
  // The row refers to diagr.bmp beside the page at the fixed chart size. It is added only when
  // WriteAccountingReport managed to draw the chart.
  if (withChart)
    html.push_back(
        "<tr><td width=\"102%\" colspan=\"5\" height=\"19\" bgcolor=\"#BBDDFF\"><img border=\"0\" "
        "src=\"diagr.bmp\" align=\"right\" width=\"" +
        std::to_string(kChartWidth) + "\" height=\"" + std::to_string(kChartHeight) + "\"></td></tr>");
  html.push_back("</table>");
}

}  // namespace

// Escapes the five HTML-special characters and turns every byte below 0x20 into a space. The test
// is on the unsigned value, so cp1251 letters from 0x80 up pass through unchanged. For example,
// "a<b" followed by a tab and "c" becomes "a&lt;b c".
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += ' ';  // separators and line ends
        else out += c;
    }
  }
  return out;
}

// The page runs, in order: a head declaring windows-1251; a header table with the period and the
// index; one section per moved account; then the summary and savings when present.
Lines AccountingReportHtml(const AccountingReport& report, bool withChart) {
  Lines html = {
      "<html>",
      "<head>",
      "<meta http-equiv=\"Content-Language\" content=\"ru\">",
      "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 5.0\">",
      "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
      "<title>" + Ru("Домашняя бухгалтерия") + "</title>",
      "</head>",
      "<body topmargin=\"5\" leftmargin=\"0\" link=\"#0099FF\" vlink=\"#0099FF\" alink=\"#0000A0\">",
  };
  std::string index;
  // Index links use i + 1, matching the numbers the section loop below gives AccountSection.
  for (std::size_t i = 0; i < report.accounts.size(); ++i)
    index += "<a href=\"#" + std::to_string(i + 1) + "\">" + Ru("Операции по счету ") +
             Quoted(report.accounts[i].name) + "</a><br>";
  index += "<a href=\"#S\">" + Ru("Сводная таблица по счетам за исключением сбережений") + "</a><br>";
  index += "<a href=\"#R\">" + Ru("Сбережения") + "</a>";
  html.push_back(
      "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: collapse\" "
      "bordercolor=\"#111111\" width=\"100%\" id=\"AutoNumber2\" height=\"111\">");
  html.push_back(
      "<tr><td width=\"9%\" rowspan=\"2\" align=\"center\" valign=\"top\"><img border=\"0\" "
      "src=\"../Help/buh.jpg\" width=\"50\" height=\"46\"></td><td width=\"91%\"><b><font face=\"Arial\">" +
      Ru("Отчет за период с ") + DateToText(report.start) + Ru(" по ") + DateToText(report.end) +
      "</font></b></td></tr>");
  html.push_back("<tr><td width=\"91%\"><font size=\"2\">" + index + "</font></td></tr>");
  html.push_back("</table><br>");

  for (std::size_t i = 0; i < report.accounts.size(); ++i)
    AccountSection(html, report.accounts[i], static_cast<int>(i + 1));
  if (report.summary) SummaryTable(html, *report.summary);
  if (report.savings) SavingsTable(html, *report.savings, withChart);
  html.push_back("</body>");
  html.push_back("</html>");
  return html;
}

// Temp is created first so that both the chart and the page have a directory. The return value
// comes from SaveLines alone.
bool WriteAccountingReport(const std::string& root, const AccountingReport& report, const ChartWriter& chart) {
  ForceDir(shell::TempDir(root));
  // The chart is drawn only when the savings have more than one slice and a writer is given.
  // Because of short-circuiting, a skipped or failed chart just leaves the image row out and never
  // fails the write.
  const bool withChart = report.savings && report.savings->hasChart() && chart &&
                         chart(report.savings->slices, shell::ChartFile(root));
  return SaveLines(shell::ReportFile(root), AccountingReportHtml(report, withChart));
}

}  // namespace krav::accounting
