// LibreOffice reads what the enhanced and table RTF exports write: every text of a page,
// Cyrillic and "{ } \" included, in reading order, the pictures, and the text of a rich-text
// object; unrtf agrees on the Latin texts.
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"

namespace quarnel::test {
namespace {

using RtfLibreOfficeTest = RtfExportTest;

TEST_F(RtfLibreOfficeTest, EveryTextAndPictureArrives) {
  auto title =
      Text(QStringLiteral("Title"), QStringLiteral("Заголовок {1} \\ конец"), 20, 10, 300, 20);
  title->Font.SetStyle(fsBold);
  title->Font.SetColor(clRed);
  auto shape = std::make_unique<TjqShapeView>();
  shape->SetBounds(400, 10, 60, 30);
  auto line = std::make_unique<TjqLineView>();
  line->SetBounds(20, 200, 300, 0);
  Page(std::move(title), Text(QStringLiteral("Left"), QStringLiteral("Alpha"), 20, 60, 120, 20),
       Text(QStringLiteral("Right"), QStringLiteral("Омега"), 200, 60, 120, 20),
       Picture(20, 100, 60, 40, 6, 4, clBlue),
       Rich("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
            "{\\colortbl ;\\red0\\green128\\blue0;}\\f0\\fs20\\cf1 Richtext \\'f0\\'e8\\'f7\\par}",
            200, 100, 200, 30),
       std::move(shape), std::move(line),
       Text(QStringLiteral("Last"), QStringLiteral("Finis"), 20, 240, 200, 20));

  TjqRTF_rsExport table;
  Export(table, QStringLiteral("enhanced_table.rtf"));
  TjqRTF_rsExport layers;
  layers.ExportFileType = 1;
  Export(layers, QStringLiteral("enhanced_layers.rtf"));
  TjqRtfAdvExport grid;
  Export(grid, QStringLiteral("table.rtf"));

  const QStringList names{QStringLiteral("enhanced_table"), QStringLiteral("enhanced_layers"),
                          QStringLiteral("table")};
  QStringList files;
  for (const QString& name : names) files << Out(name + QStringLiteral(".rtf"));
  const QStringList pdfs = ToPdf(files);
  ASSERT_EQ(pdfs.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const QString text =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs[i], QStringLiteral("-")},
             "poppler-utils");
    const QString flat = text.simplified();
    const QStringList order{QStringLiteral("Заголовок {1} \\ конец"), QStringLiteral("Alpha"),
                            QStringLiteral("Омега"), QStringLiteral("Finis")};
    qsizetype at = 0;
    for (const QString& piece : order) {
      const qsizetype found = flat.indexOf(piece, at);
      EXPECT_GE(found, 0) << piece.toStdString() << " missing or out of order in:\n"
                          << text.toStdString();
      if (found >= 0) at = found;
    }
    EXPECT_TRUE(flat.contains(QStringLiteral("Richtext рич"))) << text.toStdString();
    const QString images =
        Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfs[i]}, "poppler-utils");
    // A header of two lines, then one line per picture.
    EXPECT_GE(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3)
        << images.toStdString();
    const QString plain =
        Tool(QStringLiteral("unrtf"), {QStringLiteral("--text"), files[i]}, "unrtf");
    EXPECT_TRUE(plain.contains(QStringLiteral("Alpha"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Finis"))) << plain.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
