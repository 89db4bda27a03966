#include "designer/picture_editor.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include "designer/dialog_buttons.h"
#include "engine/model/string_table.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

class PreviewBox : public QWidget {
 public:
  PreviewBox(QWidget* parent, TjqGEditorForm* form) : QWidget(parent), form_(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    form_->PB1Paint();
    QPainter(this).drawImage(0, 0, form_->PreviewBuffer.Image());
  }

 private:
  TjqGEditorForm* form_;
};

}  // namespace

TjqGEditorForm::TjqGEditorForm(TComponent* owner, QWidget* parent)
    : TjqObjEditorForm(owner, parent) {
  jqSetupDialog(this, "jqGEditorForm", 53460, 336, 282);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(4, 0, 329, 245);
  ScrollBox1 = new QScrollArea(GroupBox1);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setGeometry(8, 16, 221, 221);
  ScrollBox1->setFrameShape(QFrame::StyledPanel);
  PB1 = new PreviewBox(nullptr, this);
  PB1->setObjectName(QStringLiteral("PB1"));
  PB1->resize(217, 205);
  ScrollBox1->setWidget(PB1);
  Button3 = new QPushButton(jqLoadStr(53462), GroupBox1);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(240, 16, 81, 25);
  Button4 = new QPushButton(jqLoadStr(53463), GroupBox1);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button4->setGeometry(240, 48, 81, 25);
  Button3->setAutoDefault(false);
  Button4->setAutoDefault(false);
  connect(Button3, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  Button1 = jqOkButton(this, "Button1", 176, 252);
  Button2 = jqCancelButton(this, "Button2", 258, 252);
}

TjqGEditorForm::~TjqGEditorForm() = default;

int TjqGEditorForm::ShowEditor(TjqView* view) {
  auto* picture = dynamic_cast<TjqPictureView*>(view);
  if (!picture) return mrCancel;
  Image1.Assign(picture->Picture());
  PB1->update();
  const int result = ShowModal();
  if (result == mrOk) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    picture->Picture().Assign(Image1);
  }
  return result;
}

QString jqPictureFileFilter() {
  // Every format a picture reads, one entry each, and all of them together first.
  QStringList extensions;
  for (const TFileFormat& format : TPicture::FileFormats()) extensions << format.Extension;
  extensions << QStringLiteral("png");
  extensions.removeDuplicates();
  extensions.sort();
  QStringList masks;
  QStringList entries;
  for (const QString& extension : extensions) {
    const QString mask = QStringLiteral("*.") + extension;
    masks << mask;
    entries << QStringLiteral("%1 %2 (%3)|%3").arg(jqLoadStr(55216), extension.toUpper(), mask);
  }
  return QStringLiteral("%1 (%2)|%3|").arg(jqLoadStr(55216), masks.join(u' '), masks.join(u';')) +
         entries.join(u'|') + u'|' + jqLoadStr(55221) + QStringLiteral("|*.*");
}

void TjqGEditorForm::BitBtn1Click() {
  TFileDialogRequest request;
  request.Options = ofHideReadOnly;
  request.Filter = jqPictureFileFilter();
  // Pictures usually lie beside the report.
  if (jqCurReport && !jqCurReport->ReportFileName.isEmpty())
    request.InitialDir = QFileInfo(jqCurReport->ReportFileName).absolutePath();
  if (!UiService().OpenFileDialog(request)) return;
  try {
    if (QFileInfo(request.FileName).suffix().compare(u"png", Qt::CaseInsensitive) == 0) {
      // A PNG picture is kept as a bitmap: the report stores no PNG class.
      const QImage image(request.FileName);
      if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Файл %1 не читается как рисунок PNG.")
                                  .arg(QDir::toNativeSeparators(request.FileName)));
      TBitmap bitmap;
      bitmap.SetImage(image.convertToFormat(QImage::Format_RGB32));
      Image1.Assign(&bitmap);
    } else {
      TPicture loaded;
      loaded.LoadFromFile(request.FileName);
      Image1.Assign(loaded);
    }
  } catch (const Exception& e) {
    // A file that does not read leaves the picture as it was.
    UiService().MessageBox(e.Message(), jqLoadStr(53460), MB_OK | MB_ICONERROR);
  }
  PB1->update();
}

void TjqGEditorForm::Button4Click() {
  Image1.Assign(static_cast<const TGraphic*>(nullptr));
  PB1->update();
}

void TjqGEditorForm::Paste() {
  const QImage image = Clipboard().Image();
  if (image.isNull()) return;
  TBitmap bitmap;
  bitmap.SetImage(image);
  Image1.Assign(&bitmap);
}

void TjqGEditorForm::keyPressEvent(QKeyEvent* event) {
  const bool paste = (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier) ||
                     (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier);
  if (paste) Paste();
  PB1->update();
  if (paste) return;
  TjqObjEditorForm::keyPressEvent(event);
}

void TjqGEditorForm::PB1Paint() {
  const int w = PB1->width(), h = PB1->height();
  PreviewBuffer.SetSize(w, h);
  TCanvas& canvas = PreviewBuffer.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWindow);
  canvas.FillRect(TRect(0, 0, w, h));
  if (Image1.Empty()) {
    const QString none = jqLoadStr(55076);
    canvas.Font().SetColor(clWindowText);
    canvas.TextOut((w - canvas.TextWidth(none)) / 2, 100, none);
    return;
  }
  const TGraphic& graphic = *Image1.Graphic();
  if (graphic.Width() > w || graphic.Height() > h)
    canvas.StretchDraw(TRect(0, 0, w, h), graphic);
  else
    canvas.Draw((w - graphic.Width()) / 2, (h - graphic.Height()) / 2, graphic);
}

}  // namespace quarnel
