// Page 0 of the main window, "Планировщик : основная": the occurrences of a
// period, grouped by day, with adding, opening, marking and deleting
// entries and the choice of the period.
#pragma once

#include "app/frame/page_frame.h"
#include "app/logic/planner_list.h"
#include "app/logic/program_context.h"
#include "engine/dates.h"

#include <utility>

class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTableView;

namespace krav::app {

class FoundModel;
class MonthView;
class PlannerModel;
class RecordListView;

class PlannerPage : public PageFrame {
  Q_OBJECT
 public:
  PlannerPage(const ProgramContext& context, QWidget* parent);

  int periodLength() const { return periodLength_; }  // days after the first one
  const std::string& startText() const { return startText_; }
  PlannerModel* model() const { return model_; }
  RecordListView* view() const { return view_; }
  QMenu* periodMenu() const { return menu_; }

  // How often the record files are looked at for writes by other programs.
  static constexpr int kWatchMs = 1000;

  void refill();  // rebuild the list from the record files, keeping marks, the current row and the scroll
  void setStart(const std::string& text);
  void setPeriodLength(int days);
  void today();      // "Сегодня"
  void pickStart();  // "Календарь"
  void openRow(int row);
  void addEntry();
  void deleteMarked();
  // "Быстрая запись": the field, what it understood, and its save (Return).
  QLineEdit* quickEdit() const { return quickEdit_; }
  QString quickHint() const;
  QString quickHintTip() const;
  bool saveQuickEntry();
  // The search (Ctrl+F): its field, the results in the list's place, and
  // the opening of a found entry (Enter).
  QLineEdit* searchEdit() const { return searchEdit_; }
  QTableView* foundView() const { return foundView_; }
  bool searching() const;
  void startSearch();
  void endSearch();
  void runSearch();
  void openFound(int row);
  // The month view (Ctrl+M): the month of the period's start, in the list's place.
  static constexpr std::size_t kMonthDayLines = 8;  // the most occurrences a day cell can show
  MonthView* monthView() const { return monthView_; }
  bool showingMonth() const;
  void toggleMonth();
  void stepMonth(int months);
  void openDay(DayNumber day);

 signals:
  // An entry was added, replaced or deleted.
  void recordsChanged();
  // Entries went into the trash.
  void trashChanged();

 private:
  void buildTools();
  void buildList();
  void buildQuickEntry();
  void buildSearch();
  void buildFoundList();
  void showQuickHint(const QString& text);
  void changed();
  void tell(const std::string& text);
  void showKept(const KeptRows& kept);
  bool editStored(const std::string& path, std::int64_t index, const std::string& line);
  void lookForOutsideWrites();
  std::pair<DayNumber, DayNumber> watchedDays() const;
  void fillMonth();
  void showEvent(QShowEvent* event) override;

  ProgramContext context_;
  std::string startText_;
  int periodLength_ = 10;
  PlannerModel* model_;
  RecordListView* view_;
  QMenu* menu_;
  QLineEdit* quickEdit_;
  ElidingLabel* quickHint_;
  std::vector<FileStamp> shownStamp_;     // of the files the list was built from
  std::vector<FileStamp> searchedStamp_;  // of the files the search read
  QStackedWidget* lists_;
  FoundModel* found_;
  QTableView* foundView_;
  QWidget* monthPanel_;
  QLabel* monthTitle_;
  MonthView* monthView_;
  QWidget* searchBar_;
  QLineEdit* searchEdit_;
  ElidingLabel* searchStatus_;  // of the files the list was built from
};

}  // namespace krav::app
