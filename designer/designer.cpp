#include "designer/designer.h"

#include <QPainter>

#include "designer/designer_bitmaps.h"
#include "designer/designer_form.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/ins_fields_form.h"
#include "designer/placement.h"
#include "designer/speed_button.h"
#include "designer/templ_form.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/preview/preview_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/published.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"

namespace quarnel {

TjqDesigner* jqDesignerComponent = nullptr;

namespace {

bool registered = false;

TjqDesigner* CheckSingle() {
  if (jqDesignerComponent)
    throw Exception(QStringLiteral("You already have one TjqDesigner component"));
  return nullptr;
}

// The preview's tool buttons: the designer's toolbar buttons, and raised speed buttons for the
// scroll strip.
class TDesignerPreviewButton final : public TjqPreviewToolButton {
 public:
  TDesignerPreviewButton(QWidget* parent, bool flat)
      : button_(flat ? new TjqTBButton(nullptr, parent) : new TjqSpeedButton(nullptr, parent)) {
    button_->SetFlat(flat);
    button_->OnClick = [this](TObject*) {
      if (OnClick) OnClick();
    };
  }

  QWidget* Widget() override { return button_; }
  QString Caption() const override { return button_->Caption(); }
  void SetCaption(const QString& caption) override { button_->SetCaption(caption); }
  QString Hint() const override { return button_->Hint(); }
  void SetHint(const QString& hint) override { button_->SetHint(hint); }
  void SetGlyph(const QImage& glyph) override {
    // The button takes its lower-left pixel's colour as transparent: olive, as the designer's
    // own glyphs have it.
    QImage image(glyph.size(), QImage::Format_RGB32);
    image.fill(QColor(128, 128, 0));
    QPainter painter(&image);
    painter.drawImage(0, 0, glyph);
    painter.end();
    TBitmap bitmap;
    bitmap.SetImage(image);
    button_->SetGlyph(&bitmap);
  }
  bool GrayedInactive() const override { return button_->GrayedInactive(); }
  void SetGrayedInactive(bool value) override { button_->SetGrayedInactive(value); }
  bool Down() const override { return button_->Down(); }
  void SetDown(bool value) override { button_->SetDown(value); }
  void SetMargin(int margin) override { button_->SetMargin(margin); }

 private:
  TjqSpeedButton* button_;  // its parent owns it
};

QString SettingsKeyFor(const QString& title) {
  return title.isEmpty() ? QStringLiteral("Software\\Quorvellan")
                         : QStringLiteral("Software\\Quorvellan\\") + title;
}

}  // namespace

TjqDesigner::TjqDesigner(TComponent* owner) : TComponent((CheckSingle(), owner)) {
  jqDesignerComponent = this;
}

TjqDesigner::~TjqDesigner() {
  if (jqDesignerComponent == this) jqDesignerComponent = nullptr;
}

void jqRegisterDesigner() {
  if (registered) return;
  registered = true;
  jqRegisterDesignerBitmaps();
  jqDesignerClass = jqReportDesignerClassOf<TjqDesignerForm>();
  jqDesignerViewGone = jqForgetDesignView;
  jqDesignerClipboard = new std::vector<std::unique_ptr<TMemoryStream>>();
  jqGridBrush = new TBitmap();
  jqGridBrush->SetSize(8, 8);
  jqNewFrameType = 0;
  jqNewFrameWidth = 1.0;
  jqNewLineWidth = 2.0;
  jqNewFillColor = clTransparent;
  jqNewFrameColor = clBlack;
  jqNewFontColor = clBlack;
  jqNewFontStyle = 0;
  jqNewAlignment = 0;
  jqNewCharset = jqCharset;
  jqSettingsKey = SettingsKeyFor(Application().Title());

  const auto boolean = [](const QString& name, bool TjqDesigner::*field) {
    TPropInfo info;
    info.Name = name;
    info.Kind = tkEnumeration;
    info.Identifiers = {QStringLiteral("False"), QStringLiteral("True")};
    info.GetOrd = [field](TObject* o) { return qint64(static_cast<TjqDesigner*>(o)->*field); };
    info.SetOrd = [field](TObject* o, qint64 v) { static_cast<TjqDesigner*>(o)->*field = v != 0; };
    return info;
  };
  const auto text = [](const QString& name, QString TjqDesigner::*field) {
    TPropInfo info;
    info.Name = name;
    info.Kind = tkLString;
    info.GetStr = [field](TObject* o) { return static_cast<TjqDesigner*>(o)->*field; };
    info.SetStr = [field](TObject* o, const QString& v) {
      static_cast<TjqDesigner*>(o)->*field = v;
    };
    return info;
  };
  RegisterPublished(
      TjqDesigner::StaticClassInfo(),
      {boolean(QStringLiteral("CloseQuery"), &TjqDesigner::CloseQuery),
       boolean(QStringLiteral("HideDisabledButtons"), &TjqDesigner::HideDisabledButtons),
       text(QStringLiteral("OpenDir"), &TjqDesigner::OpenDir),
       text(QStringLiteral("SaveDir"), &TjqDesigner::SaveDir),
       text(QStringLiteral("TemplateDir"), &TjqDesigner::TemplateDir)});

  jqPreviewToolKit.CreateButton = [](QWidget* parent, bool flat) {
    return std::unique_ptr<TjqPreviewToolButton>(new TDesignerPreviewButton(parent, flat));
  };
  jqPreviewToolKit.RestorePlacement = [](TForm& form) { jqRestoreFormPosition(form); };
  jqPreviewToolKit.SavePlacement = [](const TForm& form) { jqSaveFormPosition(form); };
}

void jqDoneDesigner() {
  if (!registered) return;
  registered = false;
  jqPreviewToolKit.CreateButton = nullptr;
  jqPreviewToolKit.RestorePlacement = nullptr;
  jqPreviewToolKit.SavePlacement = nullptr;
  UnregisterPublished(TjqDesigner::StaticClassInfo());
  jqDesignerClass = nullptr;
  jqDesignerViewGone = nullptr;
  jqClearDesignerClipboard();
  delete jqDesignerClipboard;
  jqDesignerClipboard = nullptr;
  delete jqGridBrush;
  jqGridBrush = nullptr;
  jqNewFontName.clear();
  jqLastInsDataset.clear();
  jqTemplateFolder.clear();
  jqSettingsKey = SettingsKeyFor(QString());
  jqUnregisterDesignerBitmaps();
}

}  // namespace quarnel
