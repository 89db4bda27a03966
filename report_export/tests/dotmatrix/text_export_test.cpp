// The dot-matrix text export over prepared pages: the bytes of the file for each setting, page
// ranges, two objects at one place, non-text objects, the OEM code page read back by iconv, the
// stored settings and the options dialog with its live preview.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "engine/views/picture_view.h"
#include "platform/settings/registry.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/dotmatrix/text_export_dialog.h"
#include "report_export/tests/page_export_fixture.h"

namespace quarnel::test {
namespace {

// One text line at column 3 of line 3: left 14 and top 20 are two columns and two lines.
const QByteArray kHello = "\r\n\r\n\r\n   Hello\r\n\r\n\r\n";
const QByteArray kWorld = "\r\n\r\n\r\n   World\r\n\r\n\r\n";

class TextExportTest : public PageExportTest {
 protected:
  void AddTwoPages() {
    AddMemos({{QStringLiteral("Hello"), TRect(14, 20, 84, 40)}});
    AddMemos({{QStringLiteral("World"), TRect(14, 20, 84, 40)}});
  }

  QByteArray Export(TjqTextAdvExport& filter, const QString& name = QStringLiteral("out.prn")) {
    filter.ShowDialog = false;
    report->ExportTo(&filter, Out(name));
    return FileBytes(Out(name));
  }
};

TEST_F(TextExportTest, FileBytesFollowTheSettings) {
  AddTwoPages();
  struct Row {
    const char* name;
    std::function<void(TjqTextAdvExport&)> set;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"defaults", [](TjqTextAdvExport&) {}, kHello + '\f' + kWorld + '\f'},
      {"init string first", [](TjqTextAdvExport& f) { f.InitString = "\x1B@"; },
       "\x1B@" + kHello + '\f' + kWorld + '\f'},
      {"one form feed without page breaks", [](TjqTextAdvExport& f) { f.PageBreaks = false; },
       kHello + kWorld + '\f'},
      {"no empty lines", [](TjqTextAdvExport& f) { f.EmptyLines = false; },
       "   Hello\r\n\f   World\r\n\f"},
      {"no lead spaces", [](TjqTextAdvExport& f) { f.LeadSpaces = false; },
       "\r\n\r\n\r\nHello\r\n\r\n\r\n\f\r\n\r\n\r\nWorld\r\n\r\n\r\n\f"},
      {"page range", [](TjqTextAdvExport& f) { f.PageRange = QStringLiteral("2"); }, kWorld + '\f'},
      {"double width",
       [](TjqTextAdvExport& f) {
         f.ScaleWidth = 2;
         f.EmptyLines = false;
       },
       "     Hello\r\n\f     World\r\n\f"},
      {"preview: first selected page only, no init string",
       [](TjqTextAdvExport& f) {
         f.PreviewMode = true;
         f.InitString = "X";
         f.PageBreaks = false;
       },
       kHello},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextAdvExport filter;
    row.set(filter);
    EXPECT_EQ(Export(filter), row.bytes);
  }
}

TEST_F(TextExportTest, BadRangesAreRefusedAndNothingIsWritten) {
  AddTwoPages();
  for (const char* range : {"1,,3", "x", "4-2", "2-"}) {
    SCOPED_TRACE(range);
    TjqTextAdvExport filter;
    filter.ShowDialog = false;
    filter.PageRange = QString::fromLatin1(range);
    EXPECT_THROW(report->ExportTo(&filter, Out(QStringLiteral("bad.prn"))), EConvertError);
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("bad.prn"))));
  }
}

TEST_F(TextExportTest, ObjectsAtOnePlaceAndObjectsWithoutText) {
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(Memo({QStringLiteral("ab"), TRect(14, 20, 84, 40)}));
  views.push_back(Memo({QStringLiteral("abcd"), TRect(14, 20, 84, 40)}));
  views.push_back(Memo({QStringLiteral("xyz"), TRect(14, 20, 84, 40)}));
  // A picture adds nothing to the text but makes the page reach down to line 20.
  auto picture = std::make_unique<TjqPictureView>();
  picture->SetBounds(700, 200, 50, 50);
  views.push_back(std::move(picture));
  AddViews(std::move(views));
  TjqTextAdvExport filter;
  const QByteArray bytes = Export(filter);
  EXPECT_TRUE(bytes.contains("   abcd\r\n"));
  EXPECT_FALSE(bytes.contains("xyz"));
  EXPECT_EQ(bytes.count("\r\n"), 22);  // round(200 / 10) + 2 lines
}

TEST_F(TextExportTest, OemFileWithBoxDrawingReadsBackThroughIconv) {
  AddMemos({{QStringLiteral("Привет"), TRect(14, 20, 84, 50), quint16(frAll)},
            {QStringLiteral("мир\u00A0!"), TRect(84, 20, 154, 50), quint16(frAll)}});
  TjqTextAdvExport filter;
  filter.OEMCodepage = true;
  filter.Pseudogrpahic = true;
  filter.EmptyLines = false;
  const QByteArray bytes = Export(filter);
  const QString text = RunProgram(QStringLiteral("iconv"),
                                  {QStringLiteral("-f"), QStringLiteral("CP866"),
                                   QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                  bytes);
  const QStringList expected{QStringLiteral("  ┌─────────┬─────────┐"),
                             QStringLiteral("  │Привет   │мир\u00A0!    │"),
                             QStringLiteral("  │         │         │"),
                             QStringLiteral("  └─────────┴─────────┘"), QStringLiteral("\f")};
  EXPECT_EQ(text.split(QStringLiteral("\r\n")), expected) << text.toStdString();

  // Without the OEM page the no-break space is written as a blank.
  TjqTextAdvExport ansi;
  EXPECT_TRUE(Export(ansi, QStringLiteral("ansi.prn")).contains("|\xEC\xE8\xF0 !    |"));
}

TEST_F(TextExportTest, FarAwayObjectsGiveALimitedPage) {
  AddMemos({{QStringLiteral("near"), TRect(14, 20, 84, 40)},
            {QStringLiteral("far"), TRect(2000000000, 2000000000, 2000000010, 2000000010),
             quint16(frAll)}});
  TjqTextAdvExport filter;
  filter.EmptyLines = false;
  const QByteArray bytes = Export(filter);
  EXPECT_TRUE(bytes.startsWith("   near\r\n"));
  EXPECT_FALSE(bytes.contains("far"));
}

TEST_F(TextExportTest, StoredSettingsRoundTripAndNeedBorders) {
  TjqTextAdvExport written;
  written.Borders = false;
  written.Pseudogrpahic = true;
  written.PageBreaks = false;
  written.OEMCodepage = true;
  written.EmptyLines = false;
  written.LeadSpaces = false;
  written.ScaleWidth = 1.5;
  written.ScaleHeight = 0.8;
  written.PreviewVisible = true;
  written.PreviewFontSize = 14;
  written.PrintAfter = true;
  written.WriteSettings();

  TjqTextAdvExport read;
  ASSERT_TRUE(read.ReadSettings());
  EXPECT_EQ(read.Borders, false);
  EXPECT_EQ(read.Pseudogrpahic, true);
  EXPECT_EQ(read.PageBreaks, false);
  EXPECT_EQ(read.OEMCodepage, true);
  EXPECT_EQ(read.EmptyLines, false);
  EXPECT_EQ(read.LeadSpaces, false);
  EXPECT_EQ(read.ScaleWidth, 1.5);
  EXPECT_EQ(read.ScaleHeight, 0.8);
  EXPECT_EQ(read.PreviewVisible, true);
  EXPECT_EQ(read.PreviewFontSize, 14);
  EXPECT_EQ(read.PrintAfter, true);

  // Without "Borders" the key is not read at all; a damaged value keeps its property.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TjqTextAdvExport::kSettingsKey, false));
    reg.DeleteValue(QStringLiteral("Borders"));
  }
  TjqTextAdvExport untouched;
  EXPECT_FALSE(untouched.ReadSettings());
  EXPECT_TRUE(untouched.PageBreaks);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TjqTextAdvExport::kSettingsKey, false));
    reg.WriteBool(QStringLiteral("Borders"), true);
    reg.WriteString(QStringLiteral("ScaleX"), QStringLiteral("wide"));
  }
  TjqTextAdvExport damaged;
  EXPECT_TRUE(damaged.ReadSettings());
  EXPECT_EQ(damaged.ScaleWidth, 1.0);
  EXPECT_FALSE(damaged.PageBreaks);
}

TEST_F(TextExportTest, DialogPreviewRunsAndTheRealExportStillHoldsEveryPage) {
  AddTwoPages();
  AddMemos({{QStringLiteral("Third"), TRect(14, 20, 84, 40)}});
  TjqTextAdvExport filter;
  filter.UseSavedProps = false;
  QString firstPreview, secondPreview, width, height;
  WhenModal<TjqTEXTExprSet>([&](TjqTEXTExprSet* dialog) {
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Экспорт в текст (матричный принтер)"));
    EXPECT_FALSE(dialog->RB_Graph->isEnabled());
    dialog->BtnPreview->setChecked(true);
    firstPreview = dialog->Preview->toPlainText();
    EXPECT_EQ(dialog->Preview->font().family(), QStringLiteral("Courier New"));
    width = dialog->PgWidth->text();
    height = dialog->PgHeight->text();
    dialog->EPage->setText(QStringLiteral("2"));
    secondPreview = dialog->Preview->toPlainText();
    dialog->CB_EmptyLines->setChecked(false);
    dialog->CB_Save->setChecked(true);
    dialog->OK->click();
  });
  report->ExportTo(&filter, Out(QStringLiteral("dialog.prn")));
  EXPECT_EQ(firstPreview, QStringLiteral("\n\n\n   Hello\n\n\n\f"));
  EXPECT_EQ(width, QStringLiteral("8"));
  EXPECT_EQ(height, QStringLiteral("6"));
  EXPECT_TRUE(secondPreview.contains(QStringLiteral("World")));
  EXPECT_EQ(FileBytes(Out(QStringLiteral("dialog.prn"))),
            QByteArray("   Hello\r\n\f   World\r\n\f   Third\r\n\f"));
  EXPECT_TRUE(filter.PreviewVisible);
  TjqTextAdvExport stored;
  ASSERT_TRUE(stored.ReadSettings());
  EXPECT_FALSE(stored.EmptyLines);

  // Stored settings fill the dialog; Cancel changes nothing.
  TjqTextAdvExport again;
  bool previewOpen = false;
  WhenModal<TjqTEXTExprSet>([&](TjqTEXTExprSet* dialog) {
    EXPECT_FALSE(dialog->CB_EmptyLines->isChecked());
    previewOpen = dialog->BtnPreview->isChecked();
    dialog->Cancel->click();
  });
  report->ExportTo(&again, Out(QStringLiteral("cancelled.prn")));
  EXPECT_TRUE(previewOpen);
  EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("cancelled.prn"))));
}

TEST_F(TextExportTest, OemRuleKeepsGraphicFramesToOemText) {
  TjqTEXTExprSet dialog;
  dialog.CB_OEM->setChecked(true);
  EXPECT_TRUE(dialog.RB_Graph->isEnabled());
  dialog.RB_Graph->setChecked(true);
  dialog.CB_OEM->setChecked(false);
  EXPECT_FALSE(dialog.RB_Graph->isEnabled());
  EXPECT_TRUE(dialog.RB_Simple->isChecked());
}

}  // namespace
}  // namespace quarnel::test
