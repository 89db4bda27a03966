#pragma once
// The server error form: once a database has connected interactively, it is the application's
// exception handler; every unhandled server error is shown in it, paging through all its error
// records, while other exceptions go on to the handler that was there before.
#include <QString>
#include <exception>
#include <functional>

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quarnel::oci {

class EOCINativeError;

class TQKOciErrorFrm final : public TForm {
 public:
  TQKOciErrorFrm();

  QWidget* BasicPanel;
  QLabel* ErrorText;
  QLabel* IconImage;
  QWidget* DetailsPanel;
  QLabel* NativeLabel;
  QLineEdit* NativeResult;
  QLabel* Label1;
  QLineEdit* ServerObject;
  QPlainTextEdit* DbMessageText;
  QPushButton* BackBtn;
  QPushButton* NextBtn;
  QWidget* ButtonPanel;
  QPushButton* OKBtn;
  QPushButton* DetailsBtn;

  // The application's handler: server errors are shown here, the rest go to the previous one.
  void HandleException(const std::exception& error);
  void ShowError(const EOCINativeError& error);
  void ToggleDetails();
  void ShowRecord();
  void BackClick();
  void NextClick();
  void DetailsBtnClick();
  void FormShow();
  void FormResize();

  int RecordIndex() const { return index_; }
  const EOCINativeError* Error() const { return error_; }

  std::function<void(const std::exception&)> PreviousHandler;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const EOCINativeError* error_ = nullptr;
  int fullHeight_ = 0;
  int index_ = 0;
  QString detailsCaption_;
  int lastWidth_ = 0;
  bool busy_ = false;
};

// Installs the error form as the application's exception handler (once).
void ShowOCIError();
// Puts the previous handler back and frees the form.
void UnhookOCIError();
// The form while it is installed.
TQKOciErrorFrm* OCIErrorForm();

}  // namespace quarnel::oci
