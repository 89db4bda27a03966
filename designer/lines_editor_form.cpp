#include "designer/lines_editor_form.h"

#include <QPlainTextEdit>

#include "designer/designer_bitmaps.h"
#include "designer/speed_button.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"

namespace quarnel {

namespace {
constexpr int kBar = 33;
}

TjqLinesEditorForm::TjqLinesEditorForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqLinesEditorForm"));
  SetCaption(jqLoadStr(57000));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(461, 394);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 461, kBar);
  auto button = [&](const char* name, int x, const QString& hint) {
    auto* b = new TjqSpeedButton(this, Panel1);
    b->SetName(QString::fromLatin1(name));
    b->SetBounds(x, 4, 24, 24);
    b->SetFlat(true);
    b->SetHint(hint);
    return b;
  };
  CutBtn = button("CutBtn", 4, jqLoadStr(53091));
  CopyBtn = button("CopyBtn", 29, jqLoadStr(53092));
  PasteBtn = button("PasteBtn", 54, jqLoadStr(53093));
  CancelBtn = button("CancelBtn", 405, jqLoadStr(55001));
  OkBtn = button("OkBtn", 430, jqLoadStr(55000));
  for (auto [b, glyph] : {std::pair{CutBtn, "CutB"}, {CopyBtn, "CopyB"}, {PasteBtn, "PstB"}}) {
    if (std::unique_ptr<TBitmap> bitmap =
            jqLocale()->LoadBmp(jqToolGlyphResource(QString::fromLatin1(glyph)))) {
      b->SetGlyph(bitmap.get());
    }
  }
  jqSetTextEditorGlyph(CancelBtn, QStringLiteral("CancelBtn"));
  jqSetTextEditorGlyph(OkBtn, QStringLiteral("OkBtn"));

  M1 = new QPlainTextEdit(this);
  M1->setObjectName(QStringLiteral("M1"));
  M1->setGeometry(0, kBar, 461, 394 - kBar);
  M1->setLineWrapMode(QPlainTextEdit::NoWrap);
  M1->setProperty("HelpContext", 30);

  CutBtn->OnClick = [this](TObject*) { M1->cut(); };
  CopyBtn->OnClick = [this](TObject*) { M1->copy(); };
  PasteBtn->OnClick = [this](TObject*) { M1->paste(); };
  CancelBtn->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  OkBtn->OnClick = [this](TObject*) { SetModalResult(mrOk); };

  // Ctrl+Enter accepts from anywhere in the form; the memo never sees the key.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
    if (key == VK_RETURN && shift.testFlag(ssCtrl)) {
      key = 0;
      SetModalResult(mrOk);
    }
  };
}

TjqLinesEditorForm::~TjqLinesEditorForm() = default;

QString TjqLinesEditorForm::Text() const { return M1->toPlainText(); }

void TjqLinesEditorForm::SetText(const QString& text) {
  M1->setPlainText(text);
  M1->document()->setModified(false);
}

bool TjqLinesEditorForm::Modified() const { return M1->document()->isModified(); }

}  // namespace quarnel
