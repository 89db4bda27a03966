#pragma once
// TjqAboutForm: the designer's about box. Its link labels open the web address and the mail
// addresses with the desktop's program for them (through the UI service, which tests replace).
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "platform/ui/form.h"

namespace quarnel {

// A label that acts as a link: what it opens depends on its Tag (1 mail, 2 web address,
// 3 the product page). Hovering underlines it; pressing nudges it one pixel right and down.
class TjqAboutLink final : public QLabel {
  Q_OBJECT

 public:
  TjqAboutLink(QWidget* parent, const QString& name, int tag);
  int Tag = 0;
  std::function<void(TjqAboutLink* sender)> OnClick;
  void SetUnderlined(bool on);
  bool Underlined() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class TjqAboutForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqAboutForm, TForm)

 public:
  explicit TjqAboutForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  // The addresses the about box shows and opens.
  static const QString WebAddress;
  static const QString SalesAddress;
  static const QString SupportAddress;
  static const QString ProductPage;

  QWidget* Panel1;
  TjqAboutLink* Image1;
  TjqAboutLink* lbUrl;
  TjqAboutLink* lbEMail;
  TjqAboutLink* lbEMail2;
  QPushButton* Button1;

  // Opens what the link stands for, by its Tag.
  void lbUrlClick(TjqAboutLink* sender);
  // The mouse left the links for the window or the panel: no link is underlined.
  void ClearUnderlines();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace quarnel
