/*
 * Builds the shared page frame: a fixed 30-pixel header row and, under it, a stacked body that
 * switches between a disabled empty-state label and the page's content. The header lays out a bold
 * caption, a right-aligned status that gives up its width first, and a row of tool buttons that
 * grows leftward. Tab order and Enter handling are kept in step as tools are added. Pages attach
 * content with setContent and a rebuild function with setRebuild; rebuild calls that function and
 * counts each call.
 */
#include "app/frame/page_frame.h"

#include "app/frame/eliding_label.h"
#include "app/kit/colours.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace krav::app {

PageHeader::PageHeader(const QString& caption, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, colours::kPageBack);
  pal.setColor(QPalette::WindowText, colours::kBandBlue);
  setPalette(pal);
  setFixedHeight(30);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 2, 2);
  row->setSpacing(0);
  // In a narrow window the status gives way first, then the caption; both
  // are cut with "…" and show their whole text as a tooltip, never overlap.
  caption_ = new ElidingLabel(caption, this);
  QFont bold = caption_->font();
  bold.setBold(true);
  caption_->setFont(bold);
  caption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  status_ = new ElidingLabel(QString(), this);
  status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Ignored lets the status shrink to nothing before the caption loses any width, and its stretch
  // of 1 takes whatever is left over.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(caption_, 0);
  row->addSpacing(8);
  row->addWidget(status_, 1);
  row->addSpacing(5);  // the status text ends 5 pixels left of the tools
  tools_ = new QHBoxLayout;
  tools_->setSpacing(0);
  row->addLayout(tools_);
}

QString PageHeader::caption() const { return caption_->text(); }
void PageHeader::setStatus(const QString& text) { status_->setText(text); }
QString PageHeader::status() const { return status_->text(); }

QToolButton* PageHeader::addTool(const char* name, const QString& symbol, const QString& hint, int gap) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setText(symbol);
  b->setToolTip(hint);
  b->setAccessibleName(hint);  // what a screen reader says of a symbol
  b->setAutoRaise(true);
  // Tab reaches the tools; the one with the focus is framed.
  b->setFocusPolicy(Qt::TabFocus);
  b->setStyleSheet("QToolButton:focus { border: 1px solid " + colours::Css(colours::kBandBlue) +
                   "; border-radius: 3px; }");
  b->setFixedSize(22, 22);
  b->installEventFilter(this);
  // Index 0 puts the new button left of every earlier one; the spacing is inserted first and then
  // pushed right by the button, so the gap lands to the button's right.
  if (gap > 0) tools_->insertSpacing(0, gap);
  tools_->insertWidget(0, b);
  // Tab goes through the tools from left to right, as they stand.
  QWidget* previous = nullptr;
  // Spacer items have no widget and are skipped; the whole chain is rebuilt on every add.
  for (int i = 0; i < tools_->count(); ++i)
    if (QWidget* w = tools_->itemAt(i)->widget()) {
      if (previous) setTabOrder(previous, w);
      previous = w;
    }
  return b;
}

bool PageHeader::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Only Return and Enter on a tool button are taken and consumed; other keys and other watched
    // objects go to the base handler.
    if (auto* b = qobject_cast<QToolButton*>(watched); b && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      b->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QToolButton* PageHeader::addTool(const char* name, const QIcon& picture, const QString& hint, int gap) {
  // With empty text the button shows only the 16-pixel picture inside its 22-pixel square.
  QToolButton* b = addTool(name, QString(), hint, gap);
  b->setIcon(picture);
  b->setIconSize(QSize(16, 16));
  return b;
}

// Searches children at any depth by object name, giving nullptr when no tool has that name.
QToolButton* PageHeader::tool(const char* name) const { return findChild<QToolButton*>(name); }

PageFrame::PageFrame(const char* headerName, const QString& caption, const QString& emptyText, QWidget* parent,
                     const char* emptyName)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  header_ = new PageHeader(caption, this);
  header_->setObjectName(headerName);
  layout->addWidget(header_);
  body_ = new QStackedLayout;
  empty_ = new QLabel(emptyText, this);
  empty_->setAlignment(Qt::AlignCenter);
  // Disabled, the label draws its text greyed.
  empty_->setEnabled(false);
  if (emptyName) empty_->setObjectName(emptyName);
  body_->addWidget(empty_);
  layout->addLayout(body_, 1);
}

void PageFrame::setContent(QWidget* content) {
  // The previous content is only taken out of the stack, not deleted here; it stays a child of the
  // frame.
  if (content_) body_->removeWidget(content_);
  content_ = content;
  body_->addWidget(content_);
  showEmpty(false);
}

void PageFrame::setTopBar(QWidget* bar) {
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // Index 1 is between the header (0) and the body layout, so a second bar goes above the first.
  layout->insertWidget(1, bar);
}

// With no content set, the empty label is shown even for showEmpty(false).
void PageFrame::showEmpty(bool empty) { body_->setCurrentWidget(empty || !content_ ? empty_ : content_); }

bool PageFrame::showsEmpty() const { return body_->currentWidget() == empty_; }

void PageFrame::rebuild() {
  // Counted even when no rebuild function is set.
  ++rebuilds_;
  if (rebuild_) rebuild_();
}

}  // namespace krav::app
