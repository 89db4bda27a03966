// The table RTF export: vertically merged cells, cell text and fonts, empty cells sized to their
// row, margins and paper, page breaks, pictures, rich-text bodies renumbered into the document's
// tables, and the after-export step ahead of the user's handler.
#include <QDate>
#include <QRegularExpression>

#include "engine/files/design_page.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/tests/rtf/rtf_fixture.h"

namespace quarnel::test {
namespace {

using AdvExportTest = RtfExportTest;

// The row lines of a document: each "\trowd" definition with its cells up to "{\row}".
QStringList Rows(const QByteArray& doc) {
  QStringList rows;
  const QString text = QString::fromLatin1(doc);
  qsizetype p = text.indexOf(QLatin1String("\\trowd"));
  while (p >= 0) {
    const qsizetype end = text.indexOf(QLatin1String("{\\row}"), p);
    rows << text.mid(p, end - p);
    p = text.indexOf(QLatin1String("\\trowd"), end);
  }
  return rows;
}

// Text goes out as the code page's bytes where it holds the character (Cyrillic, and the
// signs it keeps far above, as the number sign, the euro and dashes), else as \u with '?' for
// readers without it; the RTF's own characters and line breaks are escaped.
TEST(RtfTextTest, CharactersAreWrittenAsTheCodePageHoldsThem) {
  const struct {
    const char* name;
    QString text;
    QByteArray rtf;
  } rows[] = {
      {"plain", QStringLiteral("Total 12,50"), "Total 12,50"},
      {"the format's own", QStringLiteral("a\\b{c}\td"), "a\\\\b\\{c\\}\\tab d"},
      {"Cyrillic", QStringLiteral("Жёлтый"), "\\'c6\\'b8\\'eb\\'f2\\'fb\\'e9"},
      {"Latin-1 kept", QStringLiteral("©«»"), "\\'a9\\'ab\\'bb"},
      {"Latin-1 missing", QStringLiteral("é"), "\\u233?"},
      {"signs above", QStringLiteral("№ 5 – 7 €"), "\\'b9 5 \\'96 7 \\'88"},
      {"other scripts", QStringLiteral("日"), "\\u26085?"},
      {"a surrogate pair", QString::fromUcs4(U"\U0001F600"), "\\u-10179?\\u-8704?"},
      {"line breaks", QStringLiteral("a\r\nb\nc"), "a\\line b\\line c"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(jqRtfText(row.text, "\\line "), row.rtf);
  }
}

TEST_F(AdvExportTest, AMemoOverTwoRowsIsMergedVertically) {
  Page(Text(QStringLiteral("A"), QStringLiteral("tall"), 0, 0, 100, 40),
       Text(QStringLiteral("B"), QStringLiteral("b"), 100, 0, 100, 20),
       Text(QStringLiteral("C"), QStringLiteral("c"), 100, 20, 100, 20));
  TjqRtfAdvExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("merged.rtf"));
  const QStringList rows = Rows(doc);
  ASSERT_EQ(rows.size(), 2) << doc.constData();
  // A4's 1071 pixels down, 758 across spread over its 16838 x 11906 twips: the rows end at
  // 314 and 629 twips, the columns at 1571 and 3141 from the paper's edge.
  EXPECT_TRUE(rows[0].startsWith(QLatin1String("\\trowd \\trrh314\\trgaph15\\trleft-227\\clvmgf\\cellx1344")))
      << rows[0].toStdString();
  EXPECT_TRUE(rows[0].contains(QLatin1String("\\cellx1344\\cellx2914")));
  EXPECT_TRUE(
      rows[1].startsWith(QLatin1String("\\trowd \\trrh315\\trgaph15\\trleft-227\\clvmrg"
                                       "\\cellx1344\\cellx2914")))
      << rows[1].toStdString();
  EXPECT_TRUE(rows[1].contains(QLatin1String("\\pard \\intbl\r\n{\\fs19 \\cell}\\ql{")));
  EXPECT_EQ(doc.count(" tall\\cell}"), 1);
}

TEST_F(AdvExportTest, CellTextFontsAndEmptyCells) {
  auto styled = Text(QStringLiteral("S"), QStringLiteral("a{b}\\c\r\nЖ"), 0, 0, 100, 20);
  styled->Font.SetStyle(fsBold | fsItalic);
  styled->Alignment = jqtaJustify | jqtaMiddle;
  styled->FrameTyp = 8 | 2;
  styled->FrameWidth = 2;
  styled->FrameColor = clRed;
  // Framed, so that their cells are written though they hold nothing.
  auto e1 = Text(QStringLiteral("E1"), QString(), 100, 0, 100, 20);
  auto e2 = Text(QStringLiteral("E2"), QString(), 100, 20, 100, 27);
  e1->FrameTyp = e2->FrameTyp = 15;
  Page(std::move(styled), std::move(e1), std::move(e2));
  TjqRtfAdvExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("cells.rtf"));
  // The white background under the empty corner has a new font's face.
  EXPECT_TRUE(doc.contains("{\\fonttbl{\\f0 Arial}{\\f1 MS Sans Serif}}\r\n")) << doc.constData();
  // Colours in order of use, row by row: white fill, red frame, black.
  EXPECT_TRUE(
      doc.contains("{\\colortbl;\\red255\\green255\\blue255;\\red255\\green0\\blue0;"
                   "\\red0\\green0\\blue0;}\r\n"))
      << doc.constData();
  EXPECT_TRUE(
      doc.contains("\\clvertalc\\clbrdrt\\brdrs\\brdrw40 \\brdrcf2 \\clbrdrb\\brdrs"
                   "\\brdrw40 \\brdrcf2 \\cellx1344"))
      << doc.constData();
  EXPECT_TRUE(
      doc.contains("\\qr\\qc\\sl-200\\slmult0{\\f0\\fs20\\i\\b\\cf3 a\\{b\\}\\\\c\\line\r\n"
                   "\\'c6\\cell}"))
      << doc.constData();
  // Empty cells take a font size from their row: 314 twips give 19, 425 give 20 (at most).
  EXPECT_TRUE(doc.contains("\\ql{\\f0\\fs19\\cf3 \\cell}"));
  EXPECT_TRUE(doc.contains("\\ql{\\f0\\fs20\\cf3 \\cell}"));
}

// Readers pay for every cell of every row: cells that show nothing (the page's white background
// beside the objects, see-through objects without text or frame) are not shaded, and those at a
// row's end are not written at all. Every row of the page starts where its leftmost cell that
// shows something does (here the paper's edge): readers squeeze the cells of a row that starts
// elsewhere than the table's others.
TEST_F(AdvExportTest, CellsThatShowNothingAreNeitherShadedNorWrittenAtTheRowEnd) {
  auto filled = Text(QStringLiteral("B"), QStringLiteral("filled"), 0, 30, 100, 20);
  filled->FillColor = clYellow;
  auto framed = Text(QStringLiteral("C"), QString(), 250, 30, 50, 20);
  framed->FrameTyp = 15;
  Page(Text(QStringLiteral("A"), QStringLiteral("mid"), 100, 0, 100, 20), std::move(filled),
       std::move(framed), Text(QStringLiteral("D"), QStringLiteral("tall"), 100, 60, 100, 40),
       Text(QStringLiteral("E"), QStringLiteral("e"), 200, 60, 100, 20),
       Text(QStringLiteral("F"), QStringLiteral("f"), 200, 80, 100, 20));
  TjqRtfAdvExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("blank.rtf"));
  const QStringList rows = Rows(doc);
  ASSERT_EQ(rows.size(), 6) << doc.constData();
  const auto cells = [](const QString& row) { return row.count(QLatin1String("\\cellx")); };
  // The row's last cell that shows something ends where its object does (200 pixels of 15.7
  // twips from the paper's edge); one empty cell reaches on to where the table's widest row
  // ends (the framed cell's 300 pixels): readers make every row of a table that wide and would
  // stretch this row's cells alike, moving its text.
  EXPECT_TRUE(rows[0].startsWith(
      QLatin1String("\\trowd \\trrh314\\trgaph15\\trleft-227\\cellx1344"
                    "\\cellx2914\\cellx4485\\pard \\intbl\r\n")))
      << rows[0].toStdString();
  EXPECT_TRUE(rows[0].contains(QLatin1String(" mid\\cell}{\\fs1 \\cell}\\pard")));
  // The gap between the objects keeps one cell, which holds its height.
  EXPECT_EQ(cells(rows[1]), 1) << rows[1].toStdString();
  // A coloured fill is kept, a framed empty cell too, and the blanks between them.
  EXPECT_TRUE(rows[2].startsWith(QLatin1String("\\trowd \\trrh314\\trgaph15\\trleft-227\\clcbpat")))
      << rows[2].toStdString();
  EXPECT_EQ(cells(rows[2]), 4) << rows[2].toStdString();
  EXPECT_TRUE(rows[2].contains(QLatin1String("\\clbrdrr\\brdrs\\brdrw20 \\brdrcf2 "
                                             "\\cellx4485\\pard")))
      << rows[2].toStdString();
  EXPECT_EQ(rows[0].count(QLatin1String("\\clcbpat")) + rows[1].count(QLatin1String("\\clcbpat")),
            0);
  // The merged object is the second cell of both its rows.
  for (int r : {4, 5}) {
    EXPECT_TRUE(rows[r].contains(QRegularExpression(
        QStringLiteral("^\\\\trowd \\\\trrh31[45]\\\\trgaph15\\\\trleft-227"
                       "\\\\cellx1344\\\\clvm"))))
        << rows[r].toStdString();
  }
}

// A list of orders and their lines, each kind of row with its own columns: the gaps beside a
// row's framed objects (the margin and the columns other rows take) are one cell, not one a
// column; without frames a row's texts and gaps are one cell, each text at a tab stop.
TEST_F(AdvExportTest, BlankCellsSideBySideAreOneCell) {
  for (const bool framed : {true, false}) {
    SCOPED_TRACE(framed);
    report->PreparedPages->Clear();
    std::vector<std::unique_ptr<TjqView>> views;
    views.push_back(Text(QStringLiteral("Head"), QStringLiteral("Заказы"), 0, 0, 300, 20));
    const auto add = [&](const QString& name, const QString& text, int left, int top, int width) {
      auto memo = Text(name, text, left, top, width, 20);
      if (framed) memo->FrameTyp = 15;
      views.push_back(std::move(memo));
    };
    for (int order = 0; order < 2; ++order) {
      const int top = 20 + order * 60;
      add(QStringLiteral("No"), QStringLiteral("15%1").arg(order), 20, top, 70);
      add(QStringLiteral("Sum"), QStringLiteral("%1,00").arg(order), 200, top, 100);
      for (int line = 0; line < 2; ++line) {
        const int y = top + 20 + line * 20;
        add(QStringLiteral("Line"), QString::number(line + 1), 40, y, 30);
        add(QStringLiteral("Product"), QStringLiteral("Товар"), 70, y, 100);
        add(QStringLiteral("Amount"), QStringLiteral("1,00"), 250, y, 50);
      }
    }
    AddViews(std::move(views));
    TjqRtfAdvExport filter;
    const QByteArray doc = Export(filter, QStringLiteral("gaps.rtf"));
    const QStringList rows = Rows(doc);
    ASSERT_EQ(rows.size(), 7) << doc.constData();
    // The heading; an order: the margin, its number, the gap, its sum; a line: the margin with the
    // order number's column, its number, the product, the gap, its amount.
    const int cells[] = {1, 4, 5, 5, 4, 5, 5};
    // Without frames: an order's number and sum, a line's three texts at stops.
    const int tabs[] = {0, 2, 3, 3, 2, 3, 3};
    for (int r = 0; r < 7; ++r) {
      SCOPED_TRACE(rows[r].toStdString());
      EXPECT_EQ(rows[r].count(QLatin1String("\\cellx")), framed ? cells[r] : 1);
      EXPECT_EQ(rows[r].count(QLatin1String("\\tab ")), framed ? 0 : tabs[r]);
      // A cell that shows nothing ends its body in the blank after its words.
      const QStringList bodies =
          rows[r].mid(rows[r].indexOf(QLatin1String("\\intbl"))).split(QLatin1String("\\cell}"));
      for (qsizetype c = 1; c + 1 < bodies.size(); ++c)
        EXPECT_FALSE(bodies[c - 1].endsWith(u' ') && bodies[c].endsWith(u' ')) << "cell " << c;
    }
  }
}

TEST_F(AdvExportTest, DocumentHeadMarginsAndPageBreaks) {
  report->InfoName = QStringLiteral("Отчёт {1}");
  Page(Text(QStringLiteral("A"), QStringLiteral("one"), 0, 0, 100, 20));
  Page(Text(QStringLiteral("A"), QStringLiteral("two"), 0, 0, 100, 20));
  TjqRtfAdvExport filter;
  QByteArray doc = Export(filter, QStringLiteral("head.rtf"));
  const QString year = QString::number(QDate::currentDate().year());
  EXPECT_TRUE(doc.startsWith("{\\rtf1\\ansi\\ansicpg1251\r\n{\\fonttbl{\\f0 Arial}}\r\n"));
  EXPECT_TRUE(
      doc.contains("{\\info{\\title \\'ce\\'f2\\'f7\\'b8"
                   "\\'f2 \\{1\\}}{\\author Quorvellan 2.52}{\\creatim\\yr" +
                   year.toLatin1() + "\\mo"))
      << doc.constData();
  // The top margin is the rows' own: each page starts at its top edge.
  EXPECT_TRUE(doc.contains("\\margl227\\margr227\\margt0\\margb57\r\n")) << doc.constData();
  EXPECT_FALSE(doc.contains("\\lndscpsxn"));
  // One-twip paragraphs between the pages' tables and after the last: a page's rows may end on
  // its paper's bottom margin.
  const QByteArray pageBreak =
      "\\pard\\plain\\fs1\\sl-1\\slmult0\\par\\pard\\pagebb\\fs1\\sl-1\\slmult0\\par\r\n";
  EXPECT_EQ(doc.count(pageBreak), 1);
  EXPECT_LT(doc.indexOf(" one\\cell}"), doc.indexOf(pageBreak));
  EXPECT_LT(doc.indexOf(pageBreak), doc.indexOf(" two\\cell}"));
  EXPECT_TRUE(doc.endsWith("\\pard {\\row}\r\n\\pard\\plain\\fs1\\sl-1\\slmult0\\par}\r\n"));
  filter.PageBreaks = false;
  doc = Export(filter, QStringLiteral("nobreaks.rtf"));
  EXPECT_FALSE(doc.contains("\\page"));  // neither \\page nor \\pagebb
}

TEST_F(AdvExportTest, MarginsInEnginePixelsAndLandscape) {
  TjqPage& design = *report->Pages->Pages(0);
  design.PageMargins = {36, 18, 72, 0};
  design.PaperOrientation = 1;
  Page(Text(QStringLiteral("A"), QStringLiteral("one"), 0, 0, 100, 20));
  TjqRtfAdvExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("margins.rtf"));
  // 36 pixels are 10 mm, 567 twips; the top margin lies in the rows.
  EXPECT_TRUE(doc.contains("\\margl567\\margr1134\\margt0\\margb57\\landscape\r\n"))
      << doc.constData();
  EXPECT_TRUE(doc.contains("\\marglsxn567\\margrsxn1134\\margtsxn0\\margbsxn57\\lndscpsxn\r\n"))
      << doc.constData();
  const QRegularExpression paper(QStringLiteral("\\\\paperw(\\d+)\\\\paperh(\\d+)"));
  const auto match = paper.match(QString::fromLatin1(doc));
  ASSERT_TRUE(match.hasMatch());
  const TjqPreparedPageRec& first = report->PreparedPages->Pages(0);
  // Turned as the page is.
  EXPECT_EQ(match.captured(1).toInt(), qRound(first.PaperHeight * 5.67));
  EXPECT_EQ(match.captured(2).toInt(), qRound(first.PaperWidth * 5.67));
}

TEST_F(AdvExportTest, PicturesOnlyWhenAsked) {
  Page(Text(QStringLiteral("A"), QStringLiteral("text"), 0, 0, 100, 20),
       Picture(0, 30, 40, 20, 4, 2, clBlue));
  TjqRtfAdvExport filter;
  QByteArray doc = Export(filter, QStringLiteral("pictures.rtf"));
  // The matrix draws the object onto a bitmap one pixel larger than the object.
  EXPECT_TRUE(
      doc.contains("{\\sl000 {\\pict\\wmetafile8\\picw1012\\pich506 \\picbmp\\picbpp4\r\n"
                   "010009000003"))
      << doc.constData();
  EXPECT_TRUE(doc.contains("030000000000}\\cell}\r\n"));
  filter.ExportPictures = false;
  doc = Export(filter, QStringLiteral("nopictures.rtf"));
  EXPECT_FALSE(doc.contains("\\pict"));
  EXPECT_EQ(Rows(doc).size(), 1);
}

TEST_F(AdvExportTest, RichTextBodiesAreRenumberedIntoTheDocumentTables) {
  TjqRtfTables tables(Qt::CaseSensitive);
  tables.FontNumber(QStringLiteral("Times New Roman"));
  tables.ColorNumber(clBlack);
  QByteArray fonts = "{\\fonttbl";
  for (int i = 0; i <= 12; ++i)
    fonts +=
        "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 Face" + QByteArray::number(i) + ";}";
  fonts += "}";
  const QByteArray rtf = "{\\rtf1\\ansi\\deff0" + fonts +
                         "\r\n{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}\r\n"
                         "{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1\\pard\\f1\\fs20 a\\f12 b"
                         "\\cf1 c\\cf2 d\\cf12 e\\par\\pard\\qc \\{x\\}\\par\r\n}\r\n";
  const QByteArray body = jqRtfRichCellBody(rtf, tables);
  // Face1 is font 2 of the document, Face12 font 13; red is colour 2, black stays 1.
  EXPECT_EQ(body.toStdString(),
            "\\viewkind4\\uc1\\f2\\fs20 a\\f13 b\\cf2 c\\cf1 d\\cf12 e\\par\\qc \\{x\\}");
  EXPECT_EQ(tables.FontCount(), 14);
  EXPECT_EQ(tables.Fonts()[13], QStringLiteral("Face12"));
  // A body that closes more groups than it opens stays inside its cell.
  EXPECT_EQ(jqRtfRichCellBody("{\\rtf1 a}}}b{c", tables).toStdString(), "{\\rtf1 a}b{c}");
}

TEST_F(AdvExportTest, DamagedRichTextGivesABalancedBodyWithoutReadingPastItsEnd) {
  const QByteArray full =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil \\'c0\\'e1;}}"
      "{\\colortbl ;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 N;}}"
      "\\f1\\cf1 text\\par}";
  TjqRtfTables tables(Qt::CaseSensitive);
  EXPECT_EQ(jqRtfRichCellBody(full, tables).toStdString(), "\\f1\\cf1 text");
  EXPECT_EQ(tables.Fonts().value(1), QStringLiteral("Аб"));
  for (qsizetype n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    const QByteArray body = jqRtfRichCellBody(full.left(n), tables);
    int depth = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
      if (body[i] == '\\') {
        ++i;
        continue;
      }
      depth += body[i] == '{' ? 1 : body[i] == '}' ? -1 : 0;
      ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
  }
}

TEST_F(AdvExportTest, OwnStepRunsBeforeTheUsersHandler) {
  Page(Text(QStringLiteral("A"), QStringLiteral("one"), 0, 0, 100, 20));
  TjqRtfAdvExport filter;
  QByteArray seen;
  filter.OnAfterExport = [&](const QString& fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) seen = file.readAll();
  };
  Export(filter, QStringLiteral("handler.rtf"));
  EXPECT_TRUE(seen.contains(" one\\cell}"));
  EXPECT_TRUE(bool(filter.OnAfterExport));
}

TEST_F(AdvExportTest, AStoppedPageLoopWritesNoDocument) {
  Page(Text(QStringLiteral("A"), QStringLiteral("one"), 0, 0, 100, 20));
  TjqRtfAdvExport filter;
  filter.OnBeginDoc();
  filter.OnBeginPage();
  report->StopRequested = true;
  filter.OnEndPage();
  filter.OnEndDoc();
  const QString path = Out(QStringLiteral("stopped.rtf"));
  filter.OnAfterExport(path);
  filter.GiveBackAfterExport();
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AdvExportTest, TablesBreakTheirLinesBeforeAnEntryWouldPass254Characters) {
  TjqRtfTables tables(Qt::CaseInsensitive);
  for (int i = 0; i < 40; ++i) tables.FontNumber(QStringLiteral("Font face number %1").arg(i));
  EXPECT_EQ(tables.FontNumber(QStringLiteral("FONT FACE NUMBER 3")), 3);
  for (int i = 0; i < 60; ++i) tables.ColorNumber(TColor(i * 0x010203));
  for (const QByteArray& table : {tables.FontTable(), tables.ColorTable()}) {
    ASSERT_TRUE(table.endsWith("}\r\n"));
    const QList<QByteArray> lines = table.chopped(2).split('\n');
    EXPECT_GT(lines.size(), 3);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QByteArray line = lines[i];
      if (line.endsWith('\r')) line.chop(1);
      EXPECT_LE(line.size(), 255);  // 254 and the closing brace of the last line
      // No entry is split: every line but the first starts an entry.
      if (i > 0) {
        EXPECT_TRUE(line.startsWith("{\\f") || line.startsWith("\\red")) << line.constData();
      }
    }
  }
  EXPECT_TRUE(tables.FontTable().startsWith("{\\fonttbl{\\f0 Font face number 0}"));
  EXPECT_TRUE(
      tables.ColorTable().startsWith("{\\colortbl;\\red0\\green0\\blue0;\\red3\\green2\\blue1;"));
}

}  // namespace
}  // namespace quarnel::test
