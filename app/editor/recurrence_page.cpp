/*
 * Builds the recurrence page of the record editor. It has six exclusive repetition buttons, each
 * with parameter controls that only it shows, and a range panel with three exclusive choices, a
 * start date and time, a count and an end date. Controls sit at fixed pixel positions. applyLayout
 * decides what is visible, relabels the buttons and moves them between one plain column (one-time
 * chosen) and a staircase over a drawn picture (any other choice). load puts a RecurrenceState
 * into the controls and store reads it back; every edit of any child control is re-emitted as
 * edited so the owner can refresh the text it passes to showNext.
 */
#include "app/editor/recurrence_page.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "app/editor/editor_fields.h"
#include "app/kit/colours.h"
#include "app/kit/qt_text.h"

namespace krav::app {
namespace {

// Wraps the UTF-8 literals written in this file; texts that come from the logic layer go through
// FromCp1251 instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Button row y for repetition code c is kTop + (c - 1) * kRow, so codes 1 to 6 sit at 6, 28, 50,
// 72, 94 and 116; the X values are the left edges of the parameter columns.
constexpr int kTop = 6, kRow = 22, kParamX = 270, kIntervalX = 190, kOnceX = 226;
// The staircase of daily, weekly, monthly, yearly and interval.
constexpr int kStairs[] = {22, 25, 29, 34, 41};

}  // namespace

// Paints a top-left to bottom-right gradient from a pale to a deeper blue, then three rounded
// leaves near the bottom-right corner, each 90 by 100 and shifted 18 right and 12 down from the
// last; for a 511-wide picture their left edges are at 361, 379 and 397, and any part falling
// outside a small picture is simply not drawn.
QImage RecurrenceBackground(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter g(&image);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(0xE8, 0xF2, 0xFF));
  sky.setColorAt(1, QColor(0xC4, 0xDC, 0xF7));
  g.fillRect(image.rect(), sky);
  // Calendar leaves in the corner, pale.
  g.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    const QRectF leaf(width - 150 + i * 18, height - 130 + i * 12, 90, 100);
    g.setPen(QPen(QColor(0x9F, 0xBF, 0xE4), 1.5));
    g.setBrush(QColor(0xF6, 0xFA, 0xFF));
    g.drawRoundedRect(leaf, 6, 6);
    // A solid band 18 pixels high across the top of each leaf, inset by one pixel to stay inside
    // its outline.
    g.fillRect(QRectF(leaf.left() + 1, leaf.top() + 1, leaf.width() - 2, 18), QColor(0xB5, 0xD0, 0xF0));
  }
  return image;
}

// The build order matters: the range choices go onto rangePanel_, so the panel must exist first,
// and tellEveryEdit connects only the children that exist when it runs, so it comes after every
// control. built_ turns true only then, so the handlers fired by the initial setChecked calls
// return at once instead of reaching controls not yet created.
RecurrencePage::RecurrencePage(QWidget* parent) : QWidget(parent) {
  setObjectName("RecurrencePage");
  buildRepetitions();
  buildParameters();
  buildRangePanel();
  buildRangeChoices();
  next_ = new QLabel(this);
  next_->setObjectName("NextOccurrences");
  next_->setTextFormat(Qt::PlainText);
  next_->setWordWrap(true);
  next_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  tellEveryEdit();
  built_ = true;
  // The first real pass: fills the unit words and sets labels, visibility and positions for the
  // default one-time, no-limit state.
  updateUnits();
  applyLayout();
}

// The six repetitions, one-time first and chosen.
void RecurrencePage::buildRepetitions() {
  // Object names in code order, one-time (code 1) to interval (code 6).
  const char* const names[] = {"RadioButton5", "RadioButton7",  "RadioButton8",
                               "RadioButton9", "RadioButton10", "RadioButton6"};
  for (int code = kOnce; code <= kInterval; ++code) {
    auto* r = new QRadioButton(FromCp1251(RepetitionLabel(code, false)), this);
    r->setObjectName(names[code - 1]);
    repetitions_[code - 1] = r;
    // Only the button being turned on relayouts, so a switch between two buttons runs applyLayout
    // once, not twice.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) applyLayout();
    });
  }
  // One-time is the starting choice; its toggled call reaches applyLayout before built_ is set and
  // does nothing there.
  repetitions_[0]->setChecked(true);
}

// The parameter of each repetition, on its stair.
void RecurrencePage::buildParameters() {
  // Each parameter sits on its own button's row: weekly (code 3) at y 50, monthly at 72, yearly at
  // 94, interval at 116; daily, on row 1, has no parameter.
  const int once = kTop, weekly = kTop + 2 * kRow, monthly = kTop + 3 * kRow, yearly = kTop + 4 * kRow,
            interval = kTop + 5 * kRow;
  onceDate_ = DateField("MaskEdit5", U("Дата одноразового события"), this);
  onceDate_->setGeometry(kOnceX, once, 86, 22);
  // parameters_ is indexed by repetition code, so index 0 stays empty and each entry is shown or
  // hidden as one group by applyLayout.
  parameters_[kOnce] = {onceDate_, quickButton("SpeedButton9", onceDate_, true),
                        quickButton("SpeedButton10", onceDate_, false)};
  // The today button goes 4 pixels past the 86-wide date field, and the calendar button 4 pixels
  // past the today button, whatever width its size hint gives.
  parameters_[kOnce][1]->move(kOnceX + 90, once);
  parameters_[kOnce][2]->move(kOnceX + 94 + parameters_[kOnce][1]->sizeHint().width(), once);

  weekday_ = new QComboBox(this);
  weekday_->setObjectName("ComboBox20001");
  weekday_->setAccessibleName(U("День недели"));
  for (const auto& d : Weekdays()) weekday_->addItem(FromCp1251(d));
  // No weekday is chosen at first, so store writes -1 until one is picked.
  weekday_->setCurrentIndex(-1);
  weekday_->setGeometry(kParamX, weekly, 160, 22);
  parameters_[kWeekly] = {weekday_};

  monthDay_ = new QSpinBox(this);
  monthDay_->setObjectName("SpinEdit20004");
  monthDay_->setAccessibleName(U("Число месяца"));
  monthDay_->setRange(1, 31);
  monthDay_->setGeometry(kParamX, monthly, 60, 22);
  monthWord_ = new QLabel(U("числа"), this);
  monthWord_->setGeometry(kParamX + 66, monthly, 60, 22);
  parameters_[kMonthly] = {monthDay_, monthWord_};

  yearDay_ = new QLineEdit(this);
  yearDay_->setObjectName("maskedit9");
  yearDay_->setAccessibleName(U("День и месяц ежегодного события"));
  yearDay_->setPlaceholderText(U("дд.мм"));
  // Five characters fit the day-and-month form of the placeholder, for example 08.03.
  yearDay_->setMaxLength(5);
  yearDay_->setGeometry(kParamX, yearly, 60, 22);
  parameters_[kYearly] = {yearDay_};

  buildIntervalFields(interval);
}

void RecurrencePage::buildIntervalFields(int interval) {
  // Three columns 100 pixels apart from x 190 (days, hours, minutes), each a spin field with its
  // unit word 50 pixels to its right.
  const char* const spinNames[] = {"SpinEdit20001", "SpinEdit20002", "SpinEdit20003"};
  const char* const spinLabels[] = {"Дней", "Часов", "Минут"};
  const int maxima[] = {99, 23, 59};
  for (int i = 0; i < 3; ++i) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(spinNames[i]);
    spin->setAccessibleName(U(spinLabels[i]));
    // Each field starts at 0; hours and minutes stop at 23 and 59, days at 99.
    spin->setRange(0, maxima[i]);
    spin->setGeometry(kIntervalX + i * 100, interval, 46, 22);
    auto* word = new QLabel(this);
    word->setGeometry(kIntervalX + 50 + i * 100, interval, 48, 22);
    interval_[i] = spin;
    intervalWords_[i] = word;
    parameters_[kInterval].push_back(spin);
    parameters_[kInterval].push_back(word);
    // The unit word follows the number, so it is redone on every value change.
    connect(spin, &QSpinBox::valueChanged, this, &RecurrencePage::updateUnits);
  }
}

// The range panel: its title, the start date and time.
void RecurrencePage::buildRangePanel() {
  rangePanel_ = new QWidget(this);
  rangePanel_->setObjectName("Panel2");
  // The panel's top is just under the interval row, 6 + 6 * 22 + 2 = 140; with its height of 118
  // it ends at y 257.
  rangePanel_->setGeometry(0, kTop + 6 * kRow + 2, 511, 118);
  rangeTitle_ = new QLabel(U("Количество повторений этого события начиная с "), rangePanel_);
  QFont bold = rangeTitle_->font();
  bold.setBold(true);
  rangeTitle_->setFont(bold);
  rangeTitle_->setGeometry(8, 0, 495, 20);
  startDate_ = DateField("maskedit4", U("Дата начала повторений"), rangePanel_);
  startDate_->setGeometry(28, 21, 90, 22);
  auto* today = TodayButton("SpeedButton2", startDate_, rangePanel_, false);
  today->move(122, 21);
  auto* calendar = CalendarButton("SpeedButton5", startDate_, rangePanel_, false);
  calendar->move(today->x() + today->sizeHint().width() + 4, 21);
  startTime_ = TimeField("Maskedit7", U("Время начала повторений"), rangePanel_);
  startTime_->setGeometry(calendar->x() + calendar->sizeHint().width() + 16, 21, 56, 22);
  auto* now = NowButton("SpeedButton13", startTime_, rangePanel_, false);
  now->move(startTime_->x() + 60, 21);
  // The start time and its now button matter only for an interval; applyLayout hides them for
  // every other repetition.
  intervalStart_ = {startTime_, now};
}

// No limit, a count, or an end date.
void RecurrencePage::buildRangeChoices() {
  const char* const rangeNames[] = {"RadioButton11", "RadioButton12", "RadioButton13"};
  for (int i = 0; i < 3; ++i) {
    // These buttons have rangePanel_ as parent, so they are exclusive among themselves and
    // independent of the repetition buttons on the page.
    auto* r = new QRadioButton(FromCp1251(RangeLabel(kEndless + i, false)), rangePanel_);
    r->setObjectName(rangeNames[i]);
    // Rows at 46, 70 and 94, so the count field (y 70) and the end-date field (y 94) sit beside
    // the choice they belong to.
    r->setGeometry(8, 46 + i * 24, 250, 22);
    ranges_[i] = r;
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) applyLayout();
    });
  }
  ranges_[0]->setChecked(true);
  count_ = new QSpinBox(rangePanel_);
  count_->setObjectName("SpinEdit20005");
  count_->setAccessibleName(U("Количество повторений"));
  // A count of 1 to 370, which load can raise.
  count_->setRange(1, 370);
  count_->setGeometry(170, 70, 60, 22);
  countWord_ = new QLabel(rangePanel_);
  countWord_->setGeometry(236, 70, 40, 22);
  connect(count_, &QSpinBox::valueChanged, this, &RecurrencePage::updateUnits);
  // rangeParameters_[0] stays empty: the no-limit choice has nothing to show.
  rangeParameters_[1] = {count_, countWord_};
  endDate_ = DateField("maskedit2", U("Дата окончания повторений"), rangePanel_);
  endDate_->setGeometry(170, 94, 90, 22);
  auto* endToday = TodayButton("SpeedButton3", endDate_, rangePanel_, false);
  endToday->move(264, 94);
  auto* endCalendar = CalendarButton("SpeedButton6", endDate_, rangePanel_, false);
  endCalendar->move(endToday->x() + endToday->sizeHint().width() + 4, 94);
  rangeParameters_[2] = {endDate_, endToday, endCalendar};
}

// Every change of the page is told, for the next occurrences.
void RecurrencePage::tellEveryEdit() {
  // findChildren searches every level, so controls on rangePanel_ are connected too; a radio
  // switch emits edited twice, once for the button turned off and once for the one turned on.
  for (QLineEdit* e : findChildren<QLineEdit*>())
    connect(e, &QLineEdit::textChanged, this, &RecurrencePage::edited);
  for (QSpinBox* s : findChildren<QSpinBox*>()) connect(s, &QSpinBox::valueChanged, this, &RecurrencePage::edited);
  for (QComboBox* c : findChildren<QComboBox*>())
    connect(c, &QComboBox::currentIndexChanged, this, &RecurrencePage::edited);
  for (QRadioButton* r : findChildren<QRadioButton*>())
    connect(r, &QRadioButton::toggled, this, &RecurrencePage::edited);
}

// The text also goes to the tooltip so it can be read whole when it does not fit the label.
void RecurrencePage::showNext(const QString& text) {
  next_->setText(text);
  next_->setToolTip(text);
}

void RecurrencePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Under the range panel, to the page's bottom.
  const int top = rangePanel_->geometry().bottom() + 1;
  // With the panel's geometry above, the label starts at y 258 and keeps at least 18 pixels even
  // on a shorter page; its place is the same whether or not the panel is shown.
  next_->setGeometry(8, top, width() - 16, std::max(18, height() - top));
}

QToolButton* RecurrencePage::quickButton(const char* name, QLineEdit* target, bool today) {
  return today ? TodayButton(name, target, this, false) : CalendarButton(name, target, this, false);
}

// repetition is a code from 1 to 6 and range one from 11 to 13; at() throws std::out_of_range for
// any other value.
QRadioButton* RecurrencePage::repetitionButton(int repetition) const { return repetitions_.at(repetition - 1); }
QRadioButton* RecurrencePage::rangeButton(int range) const { return ranges_.at(range - kEndless); }

void RecurrencePage::updateUnits() {
  // The spin fields' valueChanged reaches here during building; the words are filled only once
  // built_ is set.
  if (!built_) return;
  intervalWords_[0]->setText(FromCp1251(DaysWord(interval_[0]->value())));
  intervalWords_[1]->setText(FromCp1251(HoursWord(interval_[1]->value())));
  intervalWords_[2]->setText(FromCp1251(MinutesWord(interval_[2]->value())));
  countWord_->setText(FromCp1251(TimesWord(count_->value())));
}

void RecurrencePage::focusParameter() {
  for (int code = kOnce; code <= kInterval; ++code) {
    // Only the checked repetition is used: its first parameter that takes focus gets it, labels
    // being skipped; daily, with no parameter, focuses its own button.
    if (!repetitions_[code - 1]->isChecked()) continue;
    for (QWidget* w : parameters_[code])
      if (w->focusPolicy() != Qt::NoFocus) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    repetitions_[code - 1]->setFocus(Qt::TabFocusReason);
  }
}

void RecurrencePage::applyLayout() {
  if (!built_) return;
  // selected stays one-time if no button is checked.
  int selected = kOnce;
  for (int code = kOnce; code <= kInterval; ++code) {
    QRadioButton* r = repetitions_[code - 1];
    if (r->isChecked()) selected = code;
    // Each label is fetched again with the checked flag, so the chosen button's text can differ
    // from the others'.
    r->setText(FromCp1251(RepetitionLabel(code, r->isChecked())));
    for (QWidget* w : parameters_[code]) w->setVisible(r->isChecked());
  }
  int range = kEndless;
  for (int i = 0; i < 3; ++i) {
    ranges_[i]->setText(FromCp1251(RangeLabel(kEndless + i, ranges_[i]->isChecked())));
    if (ranges_[i]->isChecked()) range = kEndless + i;
    for (QWidget* w : rangeParameters_[i]) w->setVisible(ranges_[i]->isChecked());
  }
  (void)range;
  // Any repetition but one-time switches to the staircase and shows the range panel.
  staircase_ = selected != kOnce;
  rangePanel_->setVisible(staircase_);
  for (QWidget* w : intervalStart_) w->setVisible(selected == kInterval);
  // The picture is redone only when its size no longer matches a non-empty page; paintEvent
  // repeats the check for resizes that do not pass through here.
  if (background_.size() != size() && width() > 0 && height() > 0)
    background_ = RecurrenceBackground(width(), height());
  for (int code = kOnce; code <= kInterval; ++code) {
    QRadioButton* r = repetitions_[code - 1];
    // In the staircase, code c moves right to kStairs[c - kDaily], weekly to 25 and interval to
    // 41, while one-time and the plain column keep x 8. Widths follow the size hint because the
    // label text may just have changed.
    const int x = staircase_ && code > kOnce ? kStairs[code - kDaily] : 8;
    r->setGeometry(x, kTop + (code - 1) * kRow, r->sizeHint().width(), 22);
    // On the picture each button takes the colour of the pixel under its
    // corner: it is drawn without a background of its own.
    r->setAutoFillBackground(false);
  }
  // Schedules a repaint so the picture or the white fill matches the new value of staircase_.
  update();
}

void RecurrencePage::paintEvent(QPaintEvent*) {
  QPainter g(this);
  if (staircase_) {
    if (background_.size() != size()) background_ = RecurrenceBackground(width(), height());
    g.drawImage(0, 0, background_);
  } else {
    g.fillRect(rect(), Qt::white);
  }
}

void RecurrencePage::load(const RecurrenceState& s) {
  // Checking the stored repetition relayouts only if it was not checked already; the applyLayout
  // at the end covers the case where it was.
  repetitionButton(s.repetition)->setChecked(true);
  onceDate_->setText(FromCp1251(s.onceDate.text()));
  weekday_->setCurrentIndex(s.weekday);
  monthDay_->setMaximum(
      std::max(monthDay_->maximum(), s.monthDay));  // a stored value past the usual range is shown as it is
  monthDay_->setValue(s.monthDay);
  yearDay_->setText(FromCp1251(s.yearDay));
  // Only the top bound is widened, never lowered back: 150 stored days raise the days maximum from
  // 99 to 150 instead of being clamped to 99. A value under the bottom bound is still clamped.
  interval_[0]->setMaximum(std::max(interval_[0]->maximum(), s.days));
  interval_[0]->setValue(s.days);
  interval_[1]->setMaximum(std::max(interval_[1]->maximum(), s.hours));
  interval_[1]->setValue(s.hours);
  interval_[2]->setMaximum(std::max(interval_[2]->maximum(), s.minutes));
  interval_[2]->setValue(s.minutes);
  startDate_->setText(FromCp1251(s.startDate.text()));
  startTime_->setText(FromCp1251(s.startTime.text()));
  rangeButton(s.range)->setChecked(true);
  count_->setMaximum(std::max(count_->maximum(), s.count));
  count_->setValue(s.count);
  endDate_->setText(FromCp1251(s.endDate.text()));
  applyLayout();
}

void RecurrencePage::store(RecurrenceState& s) const {
  // If no button is checked, s.repetition keeps what it held, and likewise s.range below; the time
  // of day is left to the reminder page.
  for (int code = kOnce; code <= kInterval; ++code)
    if (repetitions_[code - 1]->isChecked()) s.repetition = code;
  s.onceDate = ToCp1251(onceDate_->text());
  s.weekday = weekday_->currentIndex();
  s.monthDay = monthDay_->value();
  s.yearDay = ToCp1251(yearDay_->text());
  s.days = interval_[0]->value();
  s.hours = interval_[1]->value();
  s.minutes = interval_[2]->value();
  s.startDate = ToCp1251(startDate_->text());
  s.startTime = ToCp1251(startTime_->text());
  for (int i = 0; i < 3; ++i)
    if (ranges_[i]->isChecked()) s.range = kEndless + i;
  s.count = count_->value();
  s.endDate = ToCp1251(endDate_->text());
}

// Line edits are not among the kinds switched here, so the text fields keep their enabled state.
void RecurrencePage::setControlsEnabled(bool enabled) {
  for (QWidget* w : findChildren<QRadioButton*>()) w->setEnabled(enabled);
  for (QWidget* w : findChildren<QToolButton*>()) w->setEnabled(enabled);
  for (QWidget* w : findChildren<QSpinBox*>()) w->setEnabled(enabled);
  for (QWidget* w : findChildren<QComboBox*>()) w->setEnabled(enabled);
}

}  // namespace krav::app
