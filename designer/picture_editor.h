#pragma once
// TjqGEditorForm: loads, pastes or clears the picture of a picture object.
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <memory>

#include "engine/model/designer_protocol.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"

namespace quarnel {

class TjqGEditorForm : public TjqObjEditorForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqGEditorForm, TjqObjEditorForm)

 public:
  explicit TjqGEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqGEditorForm() override;
  int ShowEditor(TjqView* view) override;
  void BitBtn1Click();
  void Button4Click();
  // Shift+Insert and Ctrl+V paste the clipboard's picture.
  void Paste();
  // Draws the preview into PreviewBuffer and shows it.
  void PB1Paint();

  TPicture Image1;
  QGroupBox* GroupBox1;
  QPushButton *Button3, *Button4;
  QScrollArea* ScrollBox1;
  QWidget* PB1;
  QPushButton *Button1, *Button2;
  TBitmap PreviewBuffer;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The picture dialog's filter: every picture format the program reads, together and one by one.
QString jqPictureFileFilter();

}  // namespace quarnel
