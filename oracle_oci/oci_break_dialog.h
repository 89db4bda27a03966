#pragma once
// The stop window: armed by a database while a call runs, it shows after a delay, disables the
// application's other windows, and its button (or Esc) breaks the running call. While a call
// runs, the yield callback pumps events through OCIPumpMessages, which lets input reach only the
// stop window.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/ui/form.h"

class QPushButton;
class QTimer;

namespace quarnel::oci {

class TOCICustomDatabase;

// The delay before the stop window shows, in milliseconds.
extern int OCIBreakDelay;

class TQKOciBreakFrm final : public TForm {
 public:
  TQKOciBreakFrm();
  ~TQKOciBreakFrm() override;

  QPushButton* BitBtn1;
  QTimer* Timer;

  void SetBreakState(bool show, TOCICustomDatabase* database);
  void TimerTimer();
  void Button1Click();
  void FormKeyDown(quint16& key);
  // Enables the windows this window disabled.
  void GiveBackWindows();

  TOCICustomDatabase* Database() const { return database_; }

 private:
  TOCICustomDatabase* database_ = nullptr;
  bool wanted_ = false;
  QList<QPointer<QWidget>> disabled_;
};

void ShowBreakForm(TOCICustomDatabase* database);
void HideBreakForm(TOCICustomDatabase* database);
// Frees the stop window when the database is null or being destroyed.
void SetBreakState(bool show, TOCICustomDatabase* database);
// The stop window while it exists, for tests.
TQKOciBreakFrm* OCIBreakForm();
// Handles the events waiting now; input meant for any window but the stop window is dropped.
void OCIPumpMessages();

}  // namespace quarnel::oci
