#include "report_export/dotmatrix/text_export_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QToolButton>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "report_export/matrix/hint_room.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "report_export/dotmatrix/dialog_glyphs.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/dotmatrix/up_down_edit.h"

namespace quarnel {

namespace {

constexpr int kPreviewShift = 177;

}  // namespace

TjqTEXTExprSet::TjqTEXTExprSet(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqTEXTExprSet"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(622, 378);
  CreateControls();
  FormCreate();
  OnActivate = [this](TObject*) { RunShowingErrors([this] { FormActivate(); }); };
}

TjqTEXTExprSet::~TjqTEXTExprSet() = default;

void TjqTEXTExprSet::CreateControls() {
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, 277, 378);

  GroupScaleSettings = new QGroupBox(Panel1);
  GroupScaleSettings->setGeometry(4, 2, 132, 70);
  ScX = new QLabel(GroupScaleSettings);
  ScX->move(8, 20);
  E_ScaleX = new QLineEdit(GroupScaleSettings);
  E_ScaleX->setGeometry(58, 16, 36, 21);
  UpDown1 = jqCreateUpDown(GroupScaleSettings, 1, 500, 10, 100);
  UpDown1->setGeometry(94, 16, 17, 21);
  Label4 = new QLabel(QStringLiteral("%"), GroupScaleSettings);
  Label4->move(114, 20);
  ScY = new QLabel(GroupScaleSettings);
  ScY->move(8, 44);
  E_ScaleY = new QLineEdit(GroupScaleSettings);
  E_ScaleY->setGeometry(58, 40, 36, 21);
  UpDown2 = jqCreateUpDown(GroupScaleSettings, 10, 500, 10, 100);
  UpDown2->setGeometry(94, 40, 17, 21);
  Label5 = new QLabel(QStringLiteral("%"), GroupScaleSettings);
  Label5->move(114, 44);
  jqAssociateUpDown(E_ScaleX, UpDown1);
  jqAssociateUpDown(E_ScaleY, UpDown2);

  GroupFramesSettings = new QGroupBox(Panel1);
  GroupFramesSettings->setGeometry(140, 2, 132, 70);
  RB_NoneFrames = new QRadioButton(GroupFramesSettings);
  RB_NoneFrames->setGeometry(8, 15, 118, 17);
  RB_Simple = new QRadioButton(GroupFramesSettings);
  RB_Simple->setGeometry(8, 32, 118, 17);
  RB_Simple->setChecked(true);
  RB_Graph = new QRadioButton(GroupFramesSettings);
  RB_Graph->setGeometry(8, 49, 118, 17);

  GroupCellProp = new QGroupBox(Panel1);
  GroupCellProp->setGeometry(4, 76, 268, 62);
  CB_PageBreaks = new QCheckBox(GroupCellProp);
  CB_PageBreaks->setGeometry(8, 16, 126, 17);
  CB_OEM = new QCheckBox(GroupCellProp);
  CB_OEM->setGeometry(138, 16, 126, 17);
  CB_EmptyLines = new QCheckBox(GroupCellProp);
  CB_EmptyLines->setGeometry(8, 38, 126, 17);
  CB_LeadSpaces = new QCheckBox(GroupCellProp);
  CB_LeadSpaces->setGeometry(138, 38, 126, 17);

  GroupPageRange = new QGroupBox(Panel1);
  GroupPageRange->setGeometry(4, 142, 268, 92);
  Pages = new QLabel(GroupPageRange);
  Pages->move(8, 22);
  E_Range = new QLineEdit(GroupPageRange);
  E_Range->setGeometry(76, 18, 184, 21);
  Descr = new QLabel(GroupPageRange);
  Descr->setGeometry(8, 44, 252, 44);
  Descr->setWordWrap(true);

  CB_PrintAfter = new QCheckBox(Panel1);
  CB_PrintAfter->setGeometry(8, 242, 200, 17);
  CB_Save = new QCheckBox(Panel1);
  CB_Save->setGeometry(8, 264, 200, 17);
  BtnPreview = new QToolButton(Panel1);
  BtnPreview->setGeometry(8, 346, 25, 25);
  BtnPreview->setCheckable(true);
  BtnPreview->setIcon(DotMatrixGlyph(TDotMatrixGlyph::Preview));
  OK = new QPushButton(Panel1);
  OK->setGeometry(116, 346, 75, 25);
  OK->setDefault(true);
  Cancel = new QPushButton(Panel1);
  Cancel->setGeometry(197, 346, 75, 25);
  BindModalResult(OK, mrOk);
  BindModalResult(Cancel, mrCancel);
  SetCancelButton(Cancel);

  Panel2 = new QWidget(this);
  Panel2->setGeometry(277, 0, 345, 378);
  GroupBox1 = new QGroupBox(Panel2);
  GroupBox1->setGeometry(0, 2, 341, 372);
  Preview = new QPlainTextEdit(GroupBox1);
  Preview->setGeometry(8, 16, 325, 316);
  Preview->setReadOnly(true);
  Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
  Preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LBPage = new QLabel(GroupBox1);
  LBPage->move(8, 344);
  EPage = new QLineEdit(GroupBox1);
  EPage->setGeometry(62, 340, 40, 21);
  EPage->setMaxLength(5);
  PageUpDown = jqCreateUpDown(GroupBox1, 1, 1, 1, 1);
  PageUpDown->setGeometry(102, 340, 17, 21);
  jqAssociateUpDown(EPage, PageUpDown);
  Label1 = new QLabel(GroupBox1);
  Label1->move(128, 344);
  PgWidth = new QLabel(GroupBox1);
  PgWidth->setGeometry(176, 344, 30, 16);
  Label3 = new QLabel(GroupBox1);
  Label3->move(210, 344);
  PgHeight = new QLabel(GroupBox1);
  PgHeight->setGeometry(258, 344, 30, 16);
  ToolButton1 = new QToolButton(GroupBox1);
  ToolButton1->setGeometry(290, 340, 20, 21);
  ToolButton1->setIcon(DotMatrixGlyph(TDotMatrixGlyph::Larger));
  ToolButton2 = new QToolButton(GroupBox1);
  ToolButton2->setGeometry(312, 340, 20, 21);
  ToolButton2->setIcon(DotMatrixGlyph(TDotMatrixGlyph::Smaller));

  auto refresh = [this] { RefreshPreview(); };
  connect(E_ScaleX, &QLineEdit::textChanged, this, refresh);
  connect(E_ScaleY, &QLineEdit::textChanged, this, refresh);
  connect(EPage, &QLineEdit::textChanged, this, refresh);
  for (QRadioButton* rb : {RB_NoneFrames, RB_Simple, RB_Graph}) {
    connect(rb, &QRadioButton::toggled, this, [this](bool on) {
      if (on) RefreshPreview();
    });
  }
  for (QCheckBox* cb : {CB_PageBreaks, CB_EmptyLines, CB_LeadSpaces}) {
    connect(cb, &QCheckBox::toggled, this, refresh);
  }
  connect(CB_OEM, &QCheckBox::toggled, this, [this] { ApplyOemRule(); });
  connect(BtnPreview, &QToolButton::toggled, this, [this] { TogglePreview(); });
  connect(ToolButton1, &QToolButton::clicked, this, [this] {
    if (fontSize_ < 30) SetFontSize(fontSize_ + 1);
  });
  connect(ToolButton2, &QToolButton::clicked, this, [this] {
    if (fontSize_ > 2) SetFontSize(fontSize_ - 1);
  });
}

void TjqTEXTExprSet::FormCreate() {
  OK->setText(jqLoadStr(55000));
  Cancel->setText(jqLoadStr(55001));
  SetCaption(jqLoadStr(55741));
  BtnPreview->setToolTip(jqLoadStr(55742));
  GroupCellProp->setTitle(jqLoadStr(55744));
  CB_PageBreaks->setText(jqLoadStr(55745));
  CB_OEM->setText(jqLoadStr(55746));
  CB_EmptyLines->setText(jqLoadStr(55747));
  CB_LeadSpaces->setText(jqLoadStr(55748));
  GroupPageRange->setTitle(jqLoadStr(53044));
  Pages->setText(jqLoadStr(53047));
  Pages->adjustSize();
  Pages->setBuddy(E_Range);
  Descr->setText(jqLoadStr(53048));
  GroupScaleSettings->setTitle(jqLoadStr(55749));
  ScX->setText(jqLoadStr(55750));
  ScX->adjustSize();
  ScY->setText(jqLoadStr(55751));
  ScY->adjustSize();
  GroupFramesSettings->setTitle(jqLoadStr(55752));
  RB_NoneFrames->setText(jqLoadStr(55753));
  RB_Simple->setText(jqLoadStr(55754));
  RB_Graph->setToolTip(jqLoadStr(55755));
  RB_Graph->setText(jqLoadStr(55756));
  CB_PrintAfter->setText(jqLoadStr(55757));
  CB_Save->setText(jqLoadStr(55758));
  GroupBox1->setTitle(jqLoadStr(55759));
  Label1->setText(jqLoadStr(55760));
  Label1->adjustSize();
  Label3->setText(jqLoadStr(55761));
  Label3->adjustSize();
  LBPage->setText(jqLoadStr(55762));
  LBPage->adjustSize();
  ToolButton1->setToolTip(jqLoadStr(55763));
  ToolButton2->setToolTip(jqLoadStr(55764));

  previewFilter_ = std::make_unique<TjqTextAdvExport>();
  const int pages = jqCurReport ? jqCurReport->PreparedPages->Count() : 0;
  PageUpDown->setRange(1, qMax(pages, 1));
  Panel2->hide();
  SetClientSize(277, 378);
  jqGiveHintRoom(Descr);
}

void TjqTEXTExprSet::SetFontSize(int size) {
  fontSize_ = qBound(2, size, 30);
  QFont font(CB_OEM->isChecked() ? QStringLiteral("Terminal") : QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(fontSize_);
  Preview->setFont(font);
}

void TjqTEXTExprSet::ApplyOemRule() {
  RB_Graph->setEnabled(CB_OEM->isChecked());
  if (!RB_Graph->isEnabled() && RB_Graph->isChecked()) RB_Simple->setChecked(true);
  RefreshPreview();
}

void TjqTEXTExprSet::FormActivate() {
  if (activated_) return;
  activated_ = true;
  if (PreviewWasOpen) {
    const QSignalBlocker block(BtnPreview);
    BtnPreview->setChecked(true);
  }
  ApplyOemRule();
  TogglePreview();
}

void TjqTEXTExprSet::TogglePreview() {
  if (BtnPreview->isChecked()) {
    if (!previewShown_) move(x() - kPreviewShift, y());
    previewShown_ = true;
    SetClientSize(622, ClientHeight());
    Panel2->show();
    RefreshPreview();
  } else {
    if (previewShown_) move(x() + kPreviewShift, y());
    previewShown_ = false;
    Panel2->hide();
    SetClientSize(277, ClientHeight());
  }
}

void TjqTEXTExprSet::RefreshPreview() {
  if (!previewShown_ || !previewFilter_ || !jqCurReport) return;
  TjqTextAdvExport& f = *previewFilter_;
  f.ShowDialog = false;
  f.PreviewMode = true;
  f.PageRange = EPage->text();
  f.Borders = !RB_NoneFrames->isChecked();
  f.Pseudogrpahic = RB_Graph->isChecked();
  f.PageBreaks = CB_PageBreaks->isChecked();
  f.OEMCodepage = CB_OEM->isChecked();
  f.EmptyLines = CB_EmptyLines->isChecked();
  f.LeadSpaces = CB_LeadSpaces->isChecked();
  f.ScaleWidth = StrToIntDef(E_ScaleX->text(), 100) / 100.0;
  f.ScaleHeight = StrToIntDef(E_ScaleY->text(), 100) / 100.0;
  SetFontSize(fontSize_);
  QString shown;
  try {
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("quarnel-prv-XXXXXX")));
    if (!file.open()) {
      throw EFCreateError(
          QStringLiteral("Cannot create a temporary file. %1").arg(file.errorString()));
    }
    file.close();
    TjqReport& report = *jqCurReport;
    {
      const TjqScopedValue<bool> quiet(report.ShowProgress, false);
      report.ExportTo(&f, file.fileName());
    }
    QFile out(file.fileName());
    if (out.open(QIODevice::ReadOnly)) {
      shown = DecodeCodePage(f.OEMCodepage ? TCodePage::Cp866 : TCodePage::Cp1251, out.readAll());
    }
  } catch (const std::exception& error) {
    // A page number being typed is shown as the reason instead of a message box per key.
    const auto* e = dynamic_cast<const Exception*>(&error);
    shown = e ? e->Message() : QString::fromLocal8Bit(error.what());
    f.MaxLineWidth = f.LineCount = 0;
  }
  Preview->setPlainText(shown);
  PgWidth->setText(QString::number(f.MaxLineWidth));
  PgHeight->setText(QString::number(f.LineCount));
}

}  // namespace quarnel
