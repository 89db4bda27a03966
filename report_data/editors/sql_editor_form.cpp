#include "report_data/editors/sql_editor_form.h"

#include <QHBoxLayout>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "designer/designer_bitmaps.h"
#include "designer/placement.h"
#include "designer/speed_button.h"
#include "designer/syntax_memo.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

namespace quarnel {

namespace {
constexpr int kBar = 29;
const QString kSqlFilter = QStringLiteral("SQL (*.sql)|*.sql|*.*|*.*");
}  // namespace

QString jqReadTextFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  QByteArray bytes = file.ReadBytes(file.Size());
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return DecodeText(TTextEncoding::Ansi, bytes);
}

TjqDBSQLEditorForm::TjqDBSQLEditorForm() : TForm(nullptr) {
  SetName(QStringLiteral("jqDBSQLEditorForm"));
  SetCaption(jqLoadStr(57010));
  SetBorderStyle(bsSizeable);
  SetPosition(poScreenCenter);
  resize(506, 410);

  ToolBar = new QWidget(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setFixedHeight(kBar);
  auto* bar = new QHBoxLayout(ToolBar);
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(1);
  // Each button shows its picture: the designer's toolbar glyph or the text editors' one; the
  // caption stands in only where neither is there.
  auto button = [&](const char* name, const QString& caption, const QString& hint,
                    const char* toolGlyph, const char* editorGlyph) {
    auto* b = new TjqSpeedButton(nullptr, ToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(25, 25);
    b->SetFlat(true);
    b->SetHint(hint);
    std::unique_ptr<TBitmap> glyph;
    if (toolGlyph) glyph = jqLocale()->LoadBmp(jqToolGlyphResource(QString::fromLatin1(toolGlyph)));
    if (glyph) {
      b->SetGlyph(glyph.get());
    } else if (editorGlyph && !jqTextEditorGlyph(QString::fromLatin1(editorGlyph)).isNull()) {
      jqSetTextEditorGlyph(b, QString::fromLatin1(editorGlyph));
    } else {
      b->SetCaption(caption);
    }
    bar->addWidget(b);
    return b;
  };
  OpenB = button("OpenB", QStringLiteral("O"), jqLoadStr(56099), "FileBtn2", nullptr);
  SaveB = button("SaveB", QStringLiteral("S"), jqLoadStr(56100), "FileBtn3", nullptr);
  bar->addSpacing(8);
  CutB = button("CutB", QStringLiteral("X"), jqLoadStr(53091), "CutB", nullptr);
  CopyB = button("CopyB", QStringLiteral("C"), jqLoadStr(53092), "CopyB", nullptr);
  PasteB = button("PasteB", QStringLiteral("V"), jqLoadStr(53093), "PstB", nullptr);
  bar->addSpacing(8);
  // Composing SQL from the database's tables is not offered; the button stays for the layout.
  QueryB = button("QueryB", QStringLiteral("Q"), jqLoadStr(56101), nullptr, "InsDBBtn");
  QueryB->setEnabled(false);
  bar->addStretch(1);
  CancelB = button("CancelB", QStringLiteral("×"), jqLoadStr(55001), nullptr, "CancelBtn");
  OkB = button("OkB", QStringLiteral("✓"), jqLoadStr(55000), nullptr, "OkBtn");

  M1 = new TjqSyntaxMemo(this, this);
  M1->SetName(QStringLiteral("M1"));
  M1->SetSyntaxType(stSQL);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  layout->addWidget(M1, 1);

  OpenB->OnClick = [this](TObject*) { OpenFromFile(); };
  SaveB->OnClick = [this](TObject*) { SaveToFile(); };
  CutB->OnClick = [this](TObject*) { M1->CutToClipboard(); };
  CopyB->OnClick = [this](TObject*) { M1->CopyToClipboard(); };
  PasteB->OnClick = [this](TObject*) { M1->PasteFromClipboard(); };
  CancelB->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  OkB->OnClick = [this](TObject*) { SetModalResult(mrOk); };

  // Ctrl+Enter accepts from anywhere; the memo never sees the key.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
    if (key == VK_RETURN && shift.testFlag(ssCtrl)) {
      key = 0;
      SetModalResult(mrOk);
    }
  };
  M1->OnKeyDown = [this](TObject*, quint16& key, TShiftState) {
    if (key == VK_ESCAPE) {
      key = 0;
      SetModalResult(mrCancel);
    }
  };

  LoadFont();
  SetActiveControl(M1);
}

TjqDBSQLEditorForm::~TjqDBSQLEditorForm() = default;

TStrings& TjqDBSQLEditorForm::Lines() { return M1->GetLines(); }

void TjqDBSQLEditorForm::SetLines(const TStrings& lines) { M1->SetLines(lines); }

void TjqDBSQLEditorForm::LoadFont() {
  // The script font of the open designer window.
  const QString designerClass =
      jqCurrentDesigner ? jqCurrentDesigner->ClassName() : QStringLiteral("TjqDesignerForm");
  const QString section = QStringLiteral("Form\\") + designerClass;
  TRegIniFile ini(jqSettingsKey);
  TFont font;
  font.SetName(
      ini.ReadString(section, QStringLiteral("ScriptFontName"), QStringLiteral("Courier New")));
  font.SetSize(ini.ReadInteger(section, QStringLiteral("ScriptFontSize"), 10));
  M1->SetFont(font);
}

void TjqDBSQLEditorForm::OpenFromFile() {
  TOpenDialog dialog;
  dialog.Filter = kSqlFilter;
  dialog.DefaultExt = QStringLiteral("sql");
  if (!dialog.Execute()) return;
  TStringList lines;
  lines.SetText(jqReadTextFile(dialog.FileName));
  M1->SetLines(lines);
}

void TjqDBSQLEditorForm::SaveToFile() {
  TSaveDialog dialog;
  dialog.Filter = kSqlFilter;
  dialog.DefaultExt = QStringLiteral("sql");
  if (!dialog.Execute()) return;
  M1->GetLines().SaveToFile(dialog.FileName, TTextEncoding::Utf8);
}

}  // namespace quarnel
