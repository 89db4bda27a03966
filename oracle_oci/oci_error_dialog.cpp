#include "oracle_oci/oci_error_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "oracle_oci/form_widgets.h"
#include "oracle_oci/oci_errors.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

std::unique_ptr<TQKOciErrorFrm> g_errorForm;

}  // namespace

TQKOciErrorFrm::TQKOciErrorFrm() {
  SetName(QStringLiteral("QKOciErrorFrm"));
  SetCaption(QStringLiteral("Ошибка сервера Oracle8"));
  SetFormStyle(fsStayOnTop);
  SetBorderIcons({});
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(420, 300);

  BasicPanel = MakeChild<QWidget>(this, 0, 0, 420, 80);
  IconImage = MakeChild<QLabel>(BasicPanel, 10, 10, 32, 32);
  IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  ErrorText = MakeChild<QLabel>(BasicPanel, 52, 10, 358, 64);
  ErrorText->setWordWrap(true);
  ErrorText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  ButtonPanel = MakeChild<QWidget>(this, 0, 80, 420, 40);
  OKBtn = MakeChild<QPushButton>(ButtonPanel, 225, 8, 75, 25);
  OKBtn->setText(QStringLiteral("OK"));
  OKBtn->setDefault(true);
  // Wide enough for the caption with its "<<" or ">>".
  DetailsBtn = MakeChild<QPushButton>(ButtonPanel, 310, 8, 100, 25);
  DetailsBtn->setText(QStringLiteral("Детально"));
  BindModalResult(OKBtn, mrOk);
  SetCancelButton(OKBtn);

  DetailsPanel = MakeChild<QWidget>(this, 0, 120, 420, 180);
  NativeLabel = MakeChild<QLabel>(DetailsPanel, 10, 8, 60, 21);
  NativeLabel->setText(QStringLiteral("Ошибка:"));
  NativeResult = MakeChild<QLineEdit>(DetailsPanel, 70, 8, 60, 21);
  NativeResult->setReadOnly(true);
  NativeResult->setText(QStringLiteral("00000"));
  Label1 = MakeChild<QLabel>(DetailsPanel, 140, 8, 60, 21);
  Label1->setText(QStringLiteral("Объект :"));
  ServerObject = MakeChild<QLineEdit>(DetailsPanel, 200, 8, 210, 21);
  ServerObject->setReadOnly(true);
  DbMessageText = MakeChild<QPlainTextEdit>(DetailsPanel, 10, 36, 400, 100);
  DbMessageText->setReadOnly(true);
  BackBtn = MakeChild<QPushButton>(DetailsPanel, 250, 144, 75, 25);
  BackBtn->setText(QStringLiteral("Назад"));
  NextBtn = MakeChild<QPushButton>(DetailsPanel, 335, 144, 75, 25);
  NextBtn->setText(QStringLiteral("Вперед"));

  QObject::connect(BackBtn, &QPushButton::clicked, this, [this] { BackClick(); });
  QObject::connect(NextBtn, &QPushButton::clicked, this, [this] { NextClick(); });
  QObject::connect(DetailsBtn, &QPushButton::clicked, this, [this] { DetailsBtnClick(); });
  OnShow = [this](TObject*) { FormShow(); };

  fullHeight_ = ClientHeight();
  detailsCaption_ = DetailsBtn->text();
  ToggleDetails();
}

void TQKOciErrorFrm::ToggleDetails() {
  busy_ = true;
  const bool nowShown = !DetailsPanel->isVisibleTo(this);
  SetClientSize(ClientWidth(), nowShown ? fullHeight_ : DetailsPanel->y());
  DetailsPanel->setVisible(nowShown);
  ButtonPanel->move(0, BasicPanel->height());
  DetailsBtn->setText(nowShown ? QStringLiteral("<< %1").arg(detailsCaption_)
                               : QStringLiteral("%1 >>").arg(detailsCaption_));
  busy_ = false;
}

void TQKOciErrorFrm::ShowRecord() {
  const int count = error_ != nullptr ? error_->ErrorCount() : 0;
  BackBtn->setEnabled(index_ > 0);
  NextBtn->setEnabled(index_ < count - 1);
  if (count == 0 || index_ < 0 || index_ >= count) {
    DbMessageText->clear();
    NativeResult->clear();
    ServerObject->clear();
    return;
  }
  const TOCIErrorMessage& record = error_->Errors(index_);
  DbMessageText->setPlainText(record.Message);
  NativeResult->setText(QStringLiteral("%1").arg(record.ErrorCode, 5, 10, QLatin1Char('0')));
  ServerObject->setText(record.ObjName);
}

void TQKOciErrorFrm::BackClick() {
  --index_;
  ShowRecord();
}

void TQKOciErrorFrm::NextClick() {
  ++index_;
  ShowRecord();
}

void TQKOciErrorFrm::DetailsBtnClick() {
  ToggleDetails();
  if (DetailsPanel->isVisibleTo(this)) {
    index_ = 0;
    ShowRecord();
  }
}

void TQKOciErrorFrm::FormShow() {
  ErrorText->setText(error_ != nullptr ? error_->Message() : QString());
  if (DetailsPanel->isVisibleTo(this)) {
    index_ = 0;
    ShowRecord();
  }
  lastWidth_ = ClientWidth();
}

void TQKOciErrorFrm::FormResize() {
  if (busy_ || lastWidth_ == 0) return;
  const int delta = ClientWidth() - lastWidth_;
  if (delta == 0) return;
  for (QWidget* w : std::initializer_list<QWidget*>{OKBtn, DetailsBtn, NextBtn, BackBtn})
    w->move(w->x() + delta, w->y());
  ServerObject->resize(ServerObject->width() + delta, ServerObject->height());
  DbMessageText->resize(DbMessageText->width() + delta, DbMessageText->height());
  BasicPanel->resize(ClientWidth(), BasicPanel->height());
  ButtonPanel->resize(ClientWidth(), ButtonPanel->height());
  DetailsPanel->resize(ClientWidth(), DetailsPanel->height());
  lastWidth_ = ClientWidth();
}

void TQKOciErrorFrm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  FormResize();
}

void TQKOciErrorFrm::ShowError(const EOCINativeError& error) {
  error_ = &error;
  index_ = 0;
  try {
    ShowModal();
  } catch (...) {
    error_ = nullptr;
    throw;
  }
  error_ = nullptr;
}

void TQKOciErrorFrm::HandleException(const std::exception& error) {
  const auto* native = dynamic_cast<const EOCINativeError*>(&error);
  if (native != nullptr && error_ == nullptr && !QCoreApplication::closingDown()) {
    ShowError(*native);
    return;
  }
  if (PreviousHandler) {
    PreviousHandler(error);
    return;
  }
  // The standard display: the handler is stepped out of for the one call.
  auto handler = std::move(Application().OnException);
  Application().OnException = nullptr;
  Application().ShowException(error);
  Application().OnException = std::move(handler);
}

void ShowOCIError() {
  if (g_errorForm) return;
  g_errorForm = std::make_unique<TQKOciErrorFrm>();
  g_errorForm->PreviousHandler = Application().OnException;
  TQKOciErrorFrm* form = g_errorForm.get();
  Application().OnException = [form](const std::exception& error) { form->HandleException(error); };
}

void UnhookOCIError() {
  if (!g_errorForm) return;
  Application().OnException = g_errorForm->PreviousHandler;
  g_errorForm.reset();
}

TQKOciErrorFrm* OCIErrorForm() { return g_errorForm.get(); }

}  // namespace quarnel::oci
