#include "report_export/matrix/progress.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include "platform/graphics/color.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

constexpr int kMessageTopWithBar = 15;
constexpr int kMessageTopWithoutBar = 35;

QFont SmallFont() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  return font;
}

}  // namespace

TjqProgress::TjqProgress(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("jqProgress"));
  SetBorderStyle(bsNone);
  TForm::SetPosition(poScreenCenter);  // not the bar position of the same name
  SetClientSize(323, 109);
  QPalette face = palette();
  face.setColor(QPalette::Window, ColorToQColor(clBtnFace));
  setPalette(face);
  setAutoFillBackground(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 323, 109);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);

  LMessage = new QLabel(Panel1);
  LMessage->setObjectName(QStringLiteral("LMessage"));
  LMessage->setGeometry(13, kMessageTopWithBar, 297, 20);
  LMessage->setAlignment(Qt::AlignCenter);
  LMessage->setFont(SmallFont());

  Bar = new QProgressBar(Panel1);
  Bar->setObjectName(QStringLiteral("Bar"));
  Bar->setGeometry(16, 41, 289, 17);
  Bar->setTextVisible(false);

  CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(124, 72, 75, 25);
  CancelBtn->setFont(SmallFont());
  // Escape clicks it.
  SetCancelButton(CancelBtn);
  QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  FormCreate();
}

TjqProgress::~TjqProgress() = default;

void TjqProgress::FormCreate() {
  SetMin(0);
  SetMax(100);
  SetPosition(0);
}

void TjqProgress::Execute(int max, const QString& message, bool showCancel, bool showBar) {
  SetTerminated(false);
  raised_.invalidate();
  processed_.invalidate();
  CancelBtn->setVisible(showCancel);
  SetShowBar(showBar);
  Reset();
  SetMax(max);
  SetMessage(message);
  // The job runs under whatever window started it, often a modal one (the preview): shown as
  // a plain window this one would be blocked by it, and its Cancel would take no click.
  if (!isVisible()) setWindowModality(Qt::ApplicationModal);
  Show();
  ProcessMessages();
}

void TjqProgress::SetPosition(int value) {
  Position = value;
  Bar->setValue(value);
  // Not at every step: a raise is a round trip to the window system, and the matrix steps once
  // an object.
  if (isVisible() && (!raised_.isValid() || raised_.elapsed() >= 100)) {
    raise();
    raised_.start();
  }
  ProcessMessages();
}

void TjqProgress::Advance() {
  // The bar catches up at the next step that processes events: nothing shows it before.
  if (processed_.isValid() && processed_.elapsed() < 20) {
    Position += 1;
    return;
  }
  Tick();
  processed_.start();
}

void TjqProgress::SetMax(int value) {
  Max = value;
  Bar->setMaximum(value);
}

void TjqProgress::SetMin(int value) {
  Min = value;
  Bar->setMinimum(value);
}

void TjqProgress::SetMessage(const QString& text) {
  Message = text;
  LMessage->setText(text);
  LMessage->repaint();
}

void TjqProgress::SetTerminated(bool value) {
  Terminated = value;
  if (value) Hide();
}

void TjqProgress::SetShowBar(bool value) {
  Bar->setVisible(value);
  ShowBar = value;
  LMessage->move(LMessage->x(), value ? kMessageTopWithBar : kMessageTopWithoutBar);
}

void TjqProgress::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    TForm::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  event->accept();
}

void TjqProgress::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    TForm::mouseMoveEvent(event);
    return;
  }
  move(event->globalPosition().toPoint() - dragOffset_);
  event->accept();
}

void TjqProgress::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  TForm::mouseReleaseEvent(event);
}

}  // namespace quarnel
