#include "designer/about_form.h"

#include <QEnterEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "designer/dialog_buttons.h"
#include "engine/model/string_table.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

const QString TjqAboutForm::WebAddress = QStringLiteral("https://quarnel.example.org");
const QString TjqAboutForm::SalesAddress = QStringLiteral("sales@quarnel.example.org");
const QString TjqAboutForm::SupportAddress = QStringLiteral("support@quarnel.example.org");
const QString TjqAboutForm::ProductPage = QStringLiteral("https://quarnel.example.org/reports");

namespace {

// The product picture: a report sheet with a title band, data rows and a summary line.
QPixmap ProductPicture() {
  QPixmap pixmap(64, 72);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawRect(8, 2, 48, 66);
  p.fillRect(12, 6, 40, 9, QColor(0, 0, 128));
  p.setPen(QColor(128, 128, 128));
  for (int y = 20; y <= 50; y += 6) {
    p.drawLine(12, y, 30, y);
    p.drawLine(34, y, 52, y);
  }
  p.fillRect(34, 56, 18, 6, QColor(200, 0, 0));
  return pixmap;
}

}  // namespace

TjqAboutLink::TjqAboutLink(QWidget* parent, const QString& name, int tag)
    : QLabel(parent), Tag(tag) {
  setObjectName(name);
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
  setPalette(palette);
}

void TjqAboutLink::SetUnderlined(bool on) {
  QFont f = font();
  if (f.underline() == on) return;
  f.setUnderline(on);
  setFont(f);
}

bool TjqAboutLink::Underlined() const { return font().underline(); }

void TjqAboutLink::enterEvent(QEnterEvent* event) {
  SetUnderlined(true);
  QLabel::enterEvent(event);
}

void TjqAboutLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  move(pos() + QPoint(1, 1));
}

void TjqAboutLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  move(pos() - QPoint(1, 1));
  if (rect().contains(event->position().toPoint()) && OnClick) OnClick(this);
}

TjqAboutForm::TjqAboutForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqAboutForm", 53540, 360, 197);
  setMouseTracking(true);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(8, 8, 344, 148);
  panel->setMouseTracking(true);
  panel->installEventFilter(this);
  Panel1 = panel;

  Image1 = new TjqAboutLink(Panel1, QStringLiteral("Image1"), 3);
  Image1->setGeometry(10, 10, 64, 72);
  Image1->setPixmap(ProductPicture());
  auto* title = new QLabel(QStringLiteral("Quarnel"), Panel1);
  title->setObjectName(QStringLiteral("Label1"));
  QFont big = title->font();
  big.setPixelSize(20);
  big.setBold(true);
  title->setFont(big);
  title->setGeometry(86, 14, 248, 28);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Rows of 16 pixels from y 88: the web address, then the two e-mail addresses, each named,
  // on the rows of "e-mail:".
  const auto plain = [this](const char* name, const char* text, int x, int y) {
    auto* label = new QLabel(QString::fromLatin1(text), Panel1);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, 60, 16);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  };
  plain("Label2", "www:", 10, 88);
  plain("Label3", "e-mail:", 10, 104);
  plain("Label4", "sales:", 74, 104);
  plain("Label5", "support:", 74, 120);
  const auto link = [this](const char* name, int tag, const QString& text, int x, int y) {
    auto* label = new TjqAboutLink(Panel1, QString::fromLatin1(name), tag);
    label->setText(text);
    label->setGeometry(x, y, 334 - x, 16);
    label->OnClick = [this](TjqAboutLink* sender) { lbUrlClick(sender); };
    return label;
  };
  lbUrl = link("lbUrl", 2, WebAddress, 74, 88);
  lbEMail = link("lbEMail", 1, SalesAddress, 136, 104);
  lbEMail2 = link("lbEMail2", 1, SupportAddress, 136, 120);
  Image1->OnClick = [this](TjqAboutLink* sender) { lbUrlClick(sender); };
  Button1 = jqOkButton(this, "Button1", 143, 164);
}

void TjqAboutForm::lbUrlClick(TjqAboutLink* sender) {
  switch (sender->Tag) {
    case 1:
      UiService().OpenWithDesktop(QStringLiteral("mailto:") + sender->text());
      break;
    case 2:
      UiService().OpenWithDesktop(sender->text());
      break;
    case 3:
      UiService().OpenWithDesktop(ProductPage);
      break;
    default:
      break;
  }
}

void TjqAboutForm::ClearUnderlines() {
  for (TjqAboutLink* label : {lbUrl, lbEMail, lbEMail2}) label->SetUnderlined(false);
}

bool TjqAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1) {
    if (event->type() == QEvent::MouseMove) {
      mouseMoveEvent(static_cast<QMouseEvent*>(event));
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      mousePressEvent(static_cast<QMouseEvent*>(event));
      return true;
    }
  }
  return TForm::eventFilter(watched, event);
}

// The whole client area drags the window, as its title bar would.
void TjqAboutForm::mousePressEvent(QMouseEvent* event) {
  dragging_ = event->button() == Qt::LeftButton;
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TjqAboutForm::mouseMoveEvent(QMouseEvent* event) {
  ClearUnderlines();
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - dragOffset_);
  } else {
    dragging_ = false;
  }
}

}  // namespace quarnel
