/*
 * Builds and runs the single message balloon, a frameless, always-on-top modal dialog whose one
 * instance is published through a file-level pointer for the free ShowMessageDialog and for
 * DialogAsking. Each ShowMessageDialog call lays out the title, text, buttons and optional input
 * line, sizes the dialog, and places it and the agent character beside the window that asked. It
 * then runs exec() until a button sets reply_ and accepts. Every resize and show recomputes the
 * page geometry and the mask, and paintEvent outlines the same path, so the shape, mask and border
 * all come from balloonPath().
 */
#include "app/dialogs/message_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include "app/agent/agent_window.h"
#include "app/dialogs/message_pictures.h"
#include "app/kit/colours.h"
#include "app/kit/qt_text.h"
#include "app/kit/screen.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::app {
namespace {

// Set at the end of the constructor, and cleared by the destructor only if it still points at that
// object; until a TMdlg is built, instance() returns null.
TMdlg* g_instance = nullptr;

}  // namespace

// find returns npos when there is no '@', and substr(0, npos) keeps the whole text: "OK@2" gives
// "OK", and "OK" stays "OK".
std::string ButtonCaption(const std::string& text) { return text.substr(0, text.find('@')); }

TMdlg::TMdlg(const std::string& root, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      root_(root),
      agent_([](const AgentManifest& m) { return std::make_unique<AgentWindow>(m); }, PrimaryScreenSize) {
  setObjectName("Mdlg");
  setModal(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, colours::kPageBack);
  setPalette(pal);
  setAutoFillBackground(true);

  buildPage();
  buildButtons();
  resize(442, 240);
  const ScreenSize screen = PrimaryScreenSize();
  move(QPoint(screen.width / 2, screen.height / 2) - rect().center());

  agent_.load("Krav2000", shell::AgentCharacterFile(root_));
  g_instance = this;
}

// The page: the title band, the pictures, the text, the input line and the separator.
void TMdlg::buildPage() {
  page_ = new QWidget(this);
  page_->setObjectName("Notebook1");
  caption_ = new QLabel(page_);
  caption_->setObjectName("Caption20002");
  caption_->setTextFormat(Qt::PlainText);
  caption_->setAutoFillBackground(true);
  QPalette band = caption_->palette();
  band.setColor(QPalette::Window, colours::kBandBlue);
  band.setColor(QPalette::WindowText, Qt::white);
  caption_->setPalette(band);
  QFont bold = caption_->font();
  bold.setBold(true);
  caption_->setFont(bold);
  caption_->setContentsMargins(4, 0, 4, 0);
  // All four pictures share one spot and start hidden; ShowMessageDialog shows at most one of
  // them.
  for (int i = 0; i < 4; ++i) {
    pictures_[i] = new QLabel(page_);
    pictures_[i]->setObjectName(QString("Image%1").arg(i + 1));
    pictures_[i]->setPixmap(MessagePicture(i + 1));
    pictures_[i]->setGeometry(4, 26, 30, 30);
    pictures_[i]->hide();
  }
  messageLabel_ = new QLabel(page_);
  messageLabel_->setObjectName("Label2");
  messageLabel_->setTextFormat(Qt::PlainText);
  messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  inputEdit_ = new QLineEdit(page_);
  inputEdit_->setObjectName("Edit1");
  inputEdit_->hide();
  separator_ = new QFrame(page_);
  separator_->setObjectName("Shape1");
  separator_->setFrameShape(QFrame::NoFrame);
  separator_->setAutoFillBackground(true);
  QPalette grey = separator_->palette();
  grey.setColor(QPalette::Window, colours::kShadowGrey);
  separator_->setPalette(grey);
}

// Four buttons, each answering with its number.
void TMdlg::buildButtons() {
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QPushButton(page_);
    buttons_[i]->setObjectName(QString("Button%1").arg(i + 1));
    // With auto-default off, a focused button does not become the default by itself;
    // ShowMessageDialog sets the one default explicitly.
    buttons_[i]->setAutoDefault(false);
    buttons_[i]->hide();
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
      // Buttons answer 1 to 4 by position; accept() ends the exec() in ShowMessageDialog, which
      // then returns this number.
      reply_ = i + 1;
      accept();
    });
  }
}

TMdlg::~TMdlg() {
  if (g_instance == this) g_instance = nullptr;
  agent_.unload();
}

TMdlg* TMdlg::instance() { return g_instance; }

std::string TMdlg::inputText() const { return ToCp1251(inputEdit_->text()); }

int TMdlg::shownPicture() const {
  for (int i = 0; i < 4; ++i)
    if (!pictures_[i]->isHidden()) return i + 1;
  return 0;
}

void TMdlg::layOut(const std::string& title, const std::string& text, const std::array<std::string, 4>& buttons,
                   bool input) {
  caption_->setText(FromCp1251(title));
  messageLabel_->setText(FromCp1251(text));
  // Wrapping and the width limits are reset first, so sizeHint gives the text's one-line width and
  // not one left over from the previous message.
  messageLabel_->setWordWrap(false);
  messageLabel_->setMinimumWidth(0);
  messageLabel_->setMaximumWidth(QWIDGETSIZE_MAX);
  const QSize natural = messageLabel_->sizeHint();
  QSize textSize = natural;
  // Text wider than WrapsText allows is wrapped at kTextWrapWidth, and its height comes from
  // heightForWidth at that width.
  if (WrapsText(natural.width())) {
    messageLabel_->setWordWrap(true);
    textSize = QSize(kTextWrapWidth, messageLabel_->heightForWidth(kTextWrapWidth));
  }
  messageLabel_->setGeometry(45, 26, textSize.width(), textSize.height());

  VisibleButtons visible{};
  for (int i = 0; i < 4; ++i) {
    buttons_[i]->setText(FromCp1251(ButtonCaption(buttons[i])));
    // An empty text hides its button, so callers pass empty strings for the buttons they do not
    // use.
    visible[i] = !buttons[i].empty();
    buttons_[i]->setVisible(visible[i]);
  }
  DialogSize size = MessageDialogSize(textSize.width(), textSize.height(), visible, input);
  // Wide enough for the whole title on its band (the page is the dialog less
  // the margins on both sides).
  const int titleWidth = caption_->fontMetrics().horizontalAdvance(caption_->text()) + 8;
  size.width = std::max(size.width, titleWidth + 2 * kPageMargin);
  inputEdit_->setVisible(input);
  // The input line sits 4 pixels below the text block and is as wide as the text.
  if (input) inputEdit_->setGeometry(45, 26 + textSize.height() + 4, textSize.width(), kInputHeight + 4);
  resize(size.width, size.height);
  for (QLabel* image : pictures_) image->hide();
}

int TMdlg::ShowMessageDialog(const std::string& title, const std::string& text, const std::string& button1,
                             int pictureKind, const std::string& button4, const std::string& button3,
                             const std::string& button2, int defaultButton) {
  // exec() runs a nested event loop, so a second call while the balloon is up returns 0 at once
  // instead of re-laying the open dialog.
  if (isVisible()) return 0;
  // Reset so that closing with Escape or the window manager leaves 0.
  reply_ = 0;
  agent_.command("ShowQuick");
  const bool input = pictureKind == 7;
  // The input kind 7 borrows kind 2's picture and animation.
  const int kind = input ? 2 : pictureKind;
  const std::array<std::string, 4> buttons{button1, button2, button3, button4};
  // Layout comes before placement because placeBesideAskingWindow reads the final width() and
  // height().
  layOut(title, text, buttons, input);
  placeBesideAskingWindow();
  agent_.command(AnimationForPictureKind(root_, kind));
  if (const int picture = PictureOfKind(kind)) pictures_[picture - 1]->show();

  // Enter presses the default button, which has the focus (and shows it)
  // unless the input line takes the typing.
  std::array<std::string, 4> captions;
  for (int i = 0; i < 4; ++i) captions[i] = ButtonCaption(buttons[i]);
  default_ = DefaultButtonOf(captions, defaultButton, Ru("Да"));
  for (int i = 0; i < 4; ++i) buttons_[i]->setDefault(i + 1 == default_);
  if (input) inputEdit_->setFocus();
  else if (default_ > 0) buttons_[default_ - 1]->setFocus();
  exec();
  return reply_;
}

void TMdlg::placeBesideAskingWindow() {
  // The window that asked: the active one, else the dialog's parent.
  QWidget* asking = QApplication::activeWindow();
  // Neither the dialog itself nor the agent's own window is ever taken as the window that asked.
  if (asking == this || (asking && asking->inherits("krav::app::AgentWindow"))) asking = nullptr;
  if (!asking) asking = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = asking ? asking->screen() : QGuiApplication::primaryScreen();
  const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const Box area{a.left(), a.top(), a.width(), a.height()};
  const QRect w = asking ? asking->frameGeometry() : a;
  const Box window{w.left(), w.top(), w.width(), w.height()};
  if (agent_.available()) {
    // The character goes beside the window that asked; with none, it stays.
    if (asking) {
      const Box figure = agent_.geometry();
      const Point at = CharacterBesideWindow(window, figure.width, figure.height, area);
      agent_.moveTo(at.x, at.y);
    }
    Box character = agent_.geometry();
    // Example: with the work area at (0, 40) and the character at (900, 500),
    // PlaceAgainstCharacter gets (900, 460), and 40 is added back to the top it returns.
    character.left -= area.left;  // the placement counts from the area's corner
    character.top -= area.top;
    Placement p = PlaceAgainstCharacter(character, width(), height(), area.width);
    p.left += area.left;
    p.top += area.top;
    const Box kept = KeptInside({p.left, p.top, width(), height()}, area);
    // The pointer is kept only when KeptInside left the position as placed; a balloon shifted to
    // stay on screen gets no pointer.
    pointer_ = kept.left == p.left && kept.top == p.top ? p.pointer : 0;
    move(kept.left, kept.top);
  } else {
    // Over the middle of the window that asked; with none, where it was.
    pointer_ = 0;
    // Example: a 600 by 400 window at (100, 100) and a 442 by 240 dialog give a top-left of (179,
    // 180).
    const Box wanted = asking ? Box{window.left + (window.width - width()) / 2,
                                    window.top + (window.height - height()) / 2, width(), height()}
                              : Box{x(), y(), width(), height()};
    const Box kept = KeptInside(wanted, area);
    move(kept.left, kept.top);
  }
}

void TMdlg::arrangePage() {
  const PageLayout l = ArrangeMessagePage(width(), height());
  page_->setGeometry(l.page.left, l.page.top, l.page.width, l.page.height);
  // Layout boxes are in dialog coordinates, but the separator and buttons are children of page_,
  // so each box is shifted by the page's corner.
  auto local = [&](const Box& b) { return QRect(b.left - l.page.left, b.top - l.page.top, b.width, b.height); };
  caption_->setGeometry(0, 0, l.page.width, 20);
  separator_->setGeometry(local(l.separator));
  for (int i = 0; i < 4; ++i) buttons_[i]->setGeometry(local(l.buttons[i]));
}

QPainterPath TMdlg::balloonPath() const {
  const int w = width(), h = height();
  QPainterPath path;
  path.addRoundedRect(QRectF(kBalloonInset, kBalloonInset, w - 2 * kBalloonInset, h - 2 * kBalloonInset),
                      kBalloonCorner / 2.0, kBalloonCorner / 2.0);
  if (HasPointer(pointer_)) {
    const auto t = PointerTriangle(pointer_, w, h);
    QPainterPath triangle;
    triangle.moveTo(t[0].x, t[0].y);
    triangle.lineTo(t[1].x, t[1].y);
    triangle.lineTo(t[2].x, t[2].y);
    triangle.closeSubpath();
    // The triangle is merged into the outline so that the border and the mask form one shape.
    path = path.united(triangle);
  }
  return path;
}

void TMdlg::applyShape() { setMask(QRegion(balloonPath().toFillPolygon().toPolygon())); }

void TMdlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  arrangePage();
  applyShape();
}

void TMdlg::showEvent(QShowEvent* e) {
  // Geometry and mask are set before the base show event, so the first frame already has the
  // balloon shape.
  arrangePage();
  applyShape();
  QDialog::showEvent(e);
}

void TMdlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel shift puts the 1-pixel antialiased line on whole pixels instead of spreading it
  // across two.
  painter.drawPath(balloonPath().translated(-0.5, -0.5));
}

int ShowMessageDialog(const std::string& title, const std::string& text, const std::string& button1,
                      int pictureKind, const std::string& button4, const std::string& button3,
                      const std::string& button2) {
  TMdlg* dialog = TMdlg::instance();
  // This overload has no default-button argument, so the dialog's rule for 0 applies.
  return dialog ? dialog->ShowMessageDialog(title, text, button1, pictureKind, button4, button3, button2) : 0;
}

}  // namespace krav::app
