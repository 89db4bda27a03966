// LibreOffice reads what the enhanced and table RTF exports write: every text of a page,
// Cyrillic and "{ } \" included, in reading order, the pictures, and the text of a rich-text
// object; unrtf agrees on the Latin texts. The enhanced export's groups balance in every option
// combination, its check marks show in a face the reader has, a rich text keeps its colours
// and its place, and the layers layout keeps every text at its place in few positioned objects.
#include <QImage>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine/model/printer.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"
#include "report_export/text/rtf_export.h"

namespace quarnel::test {
namespace {

// Points per page pixel: a page's pixels spread over its paper's width (A4 and its page).
constexpr double kPagePoints = 72.0 / jqPixelsPerInch;

// Its conversions go to one LibreOffice kept running for the whole program.
[[maybe_unused]] const bool kSofficeResident = KeepSofficeResident();

class RtfLibreOfficeTest : public RtfExportTest {
 protected:
  // The PDF's first page in grey at 150 dpi, kept in the scratch folder as name.pgm.
  QImage FirstPage(const QString& pdf, const QString& name) { return QImage(GreyPrint(pdf, name)); }

  // The pages exported through each form as stem-<form>.rtf and turned into PDF, in that order.
  QStringList ExportedPdfs(const std::vector<Form>& forms, const QString& stem) {
    QStringList files;
    for (const Form& form : forms) {
      const QString name =
          stem + QLatin1Char('-') + QLatin1String(form.name) + QStringLiteral(".rtf");
      Export(*form.make(), name);
      files << Out(name);
    }
    return ToPdf(files);
  }

  // The page through the enhanced RTF's table (0) and layers (1) layouts as stem-<layout>.rtf,
  // turned into PDF, in that order.
  QStringList LayoutPdfs(const QString& stem) {
    QStringList files;
    for (int layout : {0, 1}) {
      TjqRTF_rsExport filter;
      filter.ExportFileType = layout;
      const QString name = stem + QStringLiteral("-%1.rtf").arg(layout);
      Export(filter, name);
      files << Out(name);
    }
    return ToPdf(files);
  }

  // The pages through the layers layout as name (its text in doc) and their PDF; an empty
  // string when LibreOffice made none.
  QString LayersPdf(const QString& name, QByteArray& doc) {
    TjqRTF_rsExport filter;
    filter.ExportFileType = 1;
    doc = Export(filter, name);
    const QStringList pdfs = ToPdf({Out(name)});
    return pdfs.size() == 1 ? pdfs[0] : QString();
  }

  // An address label at left, top, 236 x 160 pixels, as users print them: a rounded frame,
  // the address, a ticked check box, a picture and an EAN-13 code of modules a page pixel wide.
  static void AddLabel(std::vector<std::unique_ptr<TjqView>>& views, int left, int top,
                       const QString& address, const QString& digits) {
    auto frame = std::make_unique<TjqRoundRectView>();
    frame->SetBounds(left, top, 236, 160);
    frame->FrameTyp = 15;
    frame->ShadowWidth = 0;
    views.push_back(std::move(frame));
    views.push_back(Text(QString(), address, left + 8, top + 6, 220, 18));
    auto check = std::make_unique<TjqCheckBoxView>();
    check->SetBounds(left + 8, top + 30, 14, 14);
    check->Memo.SetText(QStringLiteral("1"));
    views.push_back(std::move(check));
    views.push_back(Picture(left + 170, top + 28, 56, 40, 8, 6, clBlue));
    auto code = std::make_unique<TjqBarCodeView>();
    code->SetBounds(left + 20, top + 74, 180, 70);
    code->BarType = bcCodeEAN13;
    code->Memo.SetText(digits);
    views.push_back(std::move(code));
  }

  // Framed sums 200 pixels wide from 40, each holding a right-aligned count in its lower half
  // (its right end at 230), rows 30 pixels apart from top; each text named prefix and its row.
  static void AddFramedSums(std::vector<std::unique_ptr<TjqView>>& views, const QString& prefix,
                            int rows, int top);
  // In the PDF's first page (printed as name) each of the framed sums AddFramedSums made under
  // the prefixes has its frame line at its right edge and nothing dark right of it along its
  // line of text, and its count ends at 230 pixels.
  static void ExpectFramedSumsInPlace(const QString& pdf, const QString& name,
                                      const QStringList& prefixes, int rows);

  // The PDF's first page in colour at 72 dpi (a pixel a point), kept as name.png.
  QImage FirstPageInColour(const QString& pdf, const QString& name) {
    const QString stem = Out(name);
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
          QStringLiteral("-singlefile"), pdf, stem},
         "poppler-utils");
    return QImage(stem + QStringLiteral(".png"));
  }
};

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

// Why the document's braces do not make one balanced group, or an empty string.
QString GroupFault(const QByteArray& doc) {
  int depth = 0;
  for (qsizetype i = 0; i < doc.size(); ++i) {
    const char c = doc[i];
    if (c == '\\') {
      ++i;  // an escaped brace or backslash, or the first letter of a control word
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0 && i + 1 < doc.size())
      return QStringLiteral("the document's group closes at offset %1 of %2")
          .arg(i)
          .arg(doc.size());
    if (depth < 0) return QStringLiteral("a brace closes no group at offset %1").arg(i);
  }
  return depth == 0 ? QString() : QStringLiteral("%1 groups stay open").arg(depth);
}

std::unique_ptr<TjqCheckBoxView> CheckBox(int left, int top, quint8 style) {
  auto box = std::make_unique<TjqCheckBoxView>();
  box->SetBounds(left, top, 14, 14);
  box->Memo.SetText(QStringLiteral("1"));
  box->CheckStyle = style;
  return box;
}

const QByteArray kRedWord =
    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs40 Plain \\cf1 red\\cf0  word\\par}";

TEST_F(RtfLibreOfficeTest, EveryOptionCombinationWritesTheWholePage) {
  auto shape = std::make_unique<TjqShapeView>();
  shape->SetBounds(300, 80, 40, 30);
  auto line = std::make_unique<TjqLineView>();
  line->SetBounds(20, 125, 300, 0);
  auto barcode = std::make_unique<TjqBarCodeView>();
  barcode->SetBounds(200, 130, 120, 40);
  barcode->Memo.SetText(QStringLiteral("12345"));
  Page(Text(QStringLiteral("Title"), QStringLiteral("Заголовок № €"), 20, 10, 300, 20),
       Rich(kRedWord, 20, 40, 200, 30), Ole(20, 80, 60, 30), Ole(100, 80, 60, 30),
       Picture(200, 80, 60, 30, 6, 3, clBlue), std::move(shape), std::move(line),
       CheckBox(20, 130, csCross), CheckBox(40, 130, csCheck), std::move(barcode),
       Text(QStringLiteral("Last"), QStringLiteral("Finis"), 20, 300, 200, 20));

  struct Options {
    bool graphics, oleAsBmp;
    int layout;
  };
  std::vector<Options> options;
  QStringList files;
  for (bool graphics : {true, false}) {
    for (bool oleAsBmp : {false, true}) {
      for (int layout : {0, 1}) {
        options.push_back({graphics, oleAsBmp, layout});
        const QString name =
            QStringLiteral("options-%1%2%3.rtf").arg(int(graphics)).arg(int(oleAsBmp)).arg(layout);
        TjqRTF_rsExport filter;
        filter.ExportGraphics = graphics;
        filter.ExportOLEAsBmp = oleAsBmp;
        filter.ExportFileType = layout;
        const QByteArray doc = Export(filter, name);
        const QString fault = GroupFault(doc);
        EXPECT_TRUE(fault.isEmpty()) << name.toStdString() << ": " << fault.toStdString();
        files << Out(name);
      }
    }
  }
  const QStringList pdfs = ToPdf(files);
  ASSERT_EQ(pdfs.size(), files.size());
  for (qsizetype i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].toStdString());
    const QString text =
        Tool(QStringLiteral("pdftotext"), {pdfs[i], QStringLiteral("-")}, "poppler-utils")
            .simplified();
    QStringList expected{QStringLiteral("Заголовок № €"), QStringLiteral("Finis"),
                         QStringLiteral("\u2717"), QStringLiteral("\u2714")};
    if (options[size_t(i)].graphics) expected << QStringLiteral("Plain red word");
    for (const QString& piece : expected)
      EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << " missing in:\n"
                                        << text.toStdString();
    const QString plain =
        Tool(QStringLiteral("unrtf"), {QStringLiteral("--text"), files[i]}, "unrtf");
    EXPECT_TRUE(plain.contains(QStringLiteral("Finis"))) << plain.toStdString();
    if (options[size_t(i)].graphics) {
      EXPECT_TRUE(plain.contains(QStringLiteral("Plain"))) << plain.toStdString();
    }
  }
}

// The words of pdftotext's -bbox output, with their boxes in points.
std::vector<std::pair<QString, QRectF>> WordsOf(const QString& html) {
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  std::vector<std::pair<QString, QRectF>> words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words.emplace_back(m.captured(5),
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
  }
  return words;
}

// Whether a page printed at 150 dpi is dark within a pixel of the page's point x, y (page
// pixels, kPagePoints points each).
bool DarkAt(const QImage& page, double x, double y) {
  const double k = kPagePoints * 150 / 72;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (qGray(page.pixel(int(x * k) + dx, int(y * k) + dy)) < 128) return true;
  return false;
}

// A rich text's "red" is red where LibreOffice draws it, and in the layers layout its frame
// stands where the object stands on the page (left 300, top 400 pixels: 231 and 308 points).
TEST_F(RtfLibreOfficeTest, RichTextKeepsItsColoursAndItsPlace) {
  auto white = Text(QStringLiteral("White"), QStringLiteral("On white"), 20, 10, 200, 20);
  white->FillColor = clWhite;
  Page(std::move(white), Rich(kRedWord, 300, 400, 200, 40));
  const QStringList pdfs = LayoutPdfs(QStringLiteral("rich"));
  ASSERT_EQ(pdfs.size(), 2);
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    const auto words = WordsOf(Tool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                     QStringLiteral("1"), pdfs[layout], QStringLiteral("-")},
                                    "poppler-utils"));
    QRectF red, plain;
    for (const auto& [text, box] : words) {
      if (text == u"red") red = box;
      if (text == u"Plain") plain = box;
    }
    ASSERT_FALSE(red.isEmpty()) << "no word \"red\" on the page";
    const QImage page = FirstPageInColour(pdfs[layout], QStringLiteral("rich-page-%1").arg(layout));
    ASSERT_FALSE(page.isNull());
    int redPixels = 0;
    const QRect area = red.toAlignedRect().intersected(page.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = page.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++redPixels;
      }
    }
    EXPECT_GT(redPixels, 10) << "the word is not drawn in red";
    if (layout == 1) {
      EXPECT_NEAR(plain.left(), 231, 12);
      EXPECT_NEAR(plain.top(), 308, 20);
    }
  }
}

// Articles of rich text as a report prints them: the first paragraph framed, with the note
// behind a right tab at the object's right edge, then the body, each object as tall as the
// preview lays its text, in two faces and sizes. LibreOffice shows every line once in both
// layouts, the note on its title's line: set at a left stop there, LibreOffice carried it over
// a line of its own, and the exact frame of the layers layout lost the body's last line or
// printed it over the next article.
TEST_F(RtfLibreOfficeTest, RichTextArticlesKeepEveryLineAndTheNoteBesideTheTitle) {
  std::vector<std::unique_ptr<TjqView>> views;
  std::vector<std::pair<QString, QString>> heads;  // title, note
  QStringList lines;
  int top = 40;
  const std::pair<const char*, int> looks[] = {
      {"Arial", 20}, {"Times New Roman", 20}, {"Arial", 24}, {"Times New Roman", 24}};
  for (int k = 1; k <= 4; ++k) {
    const auto& [face, size] = looks[k - 1];
    const QString title = QStringLiteral("Статья %1").arg(k),
                  note = QStringLiteral("Примечание к статье %1: цены").arg(k),
                  body = QStringLiteral("Цены на товары группы %1 выросли и остаются высокими до "
                                        "конца этого квартала и следующего тоже.")
                             .arg(k);
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\froman\\fcharset204 " + QByteArray(face) +
        ";}}\\f0\\fs" + QByteArray::number(size) + "\\pard\\box\\brdrs\\brdrw15\\tqr\\tx5900 " +
        jqRtfText(title) + "\\tab " + jqRtfText(note) + "\\par\\pard " + jqRtfText(body) + "\\par}";
    auto rich = Rich(rtf, 40, top, 400, 40);
    rich->SetBounds(40, top, 400, rich->CalcHeight());
    top += rich->Height + 4;
    views.push_back(std::move(rich));
    heads.emplace_back(title, note);
    lines << title << note << body;
  }
  AddViews(std::move(views));
  const QStringList pdfs = LayoutPdfs(QStringLiteral("articles"));
  ASSERT_EQ(pdfs.size(), 2);
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    const QString text = Tool(QStringLiteral("pdftotext"),
                              {QStringLiteral("-layout"), pdfs[layout], QStringLiteral("-")},
                              "poppler-utils");
    const QString flat = text.simplified();
    for (const QString& line : lines) EXPECT_EQ(flat.count(line), 1) << line.toStdString();
    const QStringList printed = text.split(u'\n');
    for (const auto& [title, note] : heads)
      EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString& l) {
        return l.contains(title) && l.contains(note);
      })) << note.toStdString() << " is not beside its title in:\n" << text.toStdString();
  }
}

// An article written for a wider page: its note stands behind a right stop far past the
// object's right edge. The preview ends the note at the edge on its title's line; so does
// LibreOffice in both layouts, where it set the note past the frame, out of sight.
TEST_F(RtfLibreOfficeTest, RichTextStopPastTheObjectsEdgeKeepsTheNoteInside) {
  std::vector<std::unique_ptr<TjqView>> views;
  int top = 40;
  for (int k = 1; k <= 2; ++k) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20"
        "\\pard\\tqr\\tx9000 " +
        jqRtfText(QStringLiteral("Статья %1").arg(k)) + "\\tab " +
        jqRtfText(QStringLiteral("Сноска%1").arg(k)) + "\\par\\pard " +
        jqRtfText(QStringLiteral("Текст статьи %1.").arg(k)) + "\\par}";
    auto rich = Rich(rtf, 40, top, 400, 40);
    rich->SetBounds(40, top, 400, rich->CalcHeight());
    top += rich->Height + 20;
    views.push_back(std::move(rich));
  }
  AddViews(std::move(views));
  const QStringList pdfs = LayoutPdfs(QStringLiteral("stop-past-edge"));
  ASSERT_EQ(pdfs.size(), 2);
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    std::map<QString, QRectF> at;
    for (const auto& [text, box] :
         WordsOf(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfs[layout],
                                                    QStringLiteral("-")},
                      "poppler-utils")))
      at[text] = box;
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(k);
      const QRectF title = at[QString::number(k)], note = at[QStringLiteral("Сноска%1").arg(k)];
      ASSERT_FALSE(title.isEmpty() || note.isEmpty()) << "the title or its note is missing";
      EXPECT_NEAR(note.top(), title.top(), 2) << "the note is not on its title's line";
      // Inside the object, which ends 440 pixels from the page's left.
      EXPECT_LE(note.right(), 440 * kPagePoints + 2);
      EXPECT_GT(note.left(), title.right());
    }
  }
}

// The layers layout sets a page's one-line texts as the rows of one text box (readers slow down
// with every positioned object, minutes over a hundred pages of a frame per text), yet every
// text stands where its object does: left, centred and right texts inside their objects' gaps,
// a text that starts where the one before ends (no gaps) at its own place, 40 rows down the
// page without drift. A text of two lines sets each line where the page draws it, and a framed
// one its text in the box and its frame in the page's picture behind the text, drawn where the
// page draws it: no text needs a frame of its own.
TEST_F(RtfLibreOfficeTest, LayersSetRowsInOneTextBoxWithEveryTextAtItsPlace) {
  constexpr int kRows = 40;
  std::vector<std::unique_ptr<TjqView>> views;
  for (int i = 0; i < kRows; ++i) {
    const int top = 100 + 18 * i;
    const auto add = [&](const char* mark, int left, int width, int alignment, int gap) {
      const QString text = QStringLiteral("%1%2").arg(QLatin1String(mark)).arg(i);
      auto memo = Text(text, text, left, top, width, 18);
      memo->Alignment = alignment;
      memo->GapX = gap;
      views.push_back(std::move(memo));
    };
    add("L", 20, 100, jqtaLeft, 2);
    add("C", 130, 100, jqtaCenter, 2);
    add("R", 240, 100, jqtaRight, 0);
    add("T", 340, 60, jqtaLeft, 0);
  }
  views.push_back(
      Text(QStringLiteral("Wrap"), QStringLiteral("first\r\nsecond"), 400, 100, 100, 40));
  auto framed = Text(QStringLiteral("Framed"), QStringLiteral("framed"), 400, 200, 100, 18);
  framed->FrameTyp = 15;
  views.push_back(std::move(framed));
  AddViews(std::move(views));

  QByteArray doc;
  const QStringList pdfs = {LayersPdf(QStringLiteral("rows.rtf"), doc)};
  // A row that starts within the one above it (the second line of the wrapping text, the
  // framed text) starts another box; the frame lines are one picture.
  EXPECT_LE(doc.count("{\\shp{"), 5);
  EXPECT_EQ(doc.count("\\pvpg"), 0);
  ASSERT_FALSE(pdfs[0].isEmpty());
  const auto words =
      WordsOf(Tool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), pdfs[0], QStringLiteral("-")}, "poppler-utils"));
  std::map<QString, QRectF> at;
  for (const auto& [text, box] : words) at[text] = box;
  // kPagePoints points per page pixel, the page spread over its paper.
  for (int i = 0; i < kRows; ++i) {
    SCOPED_TRACE(i);
    const QRectF l = at[QStringLiteral("L%1").arg(i)], c = at[QStringLiteral("C%1").arg(i)];
    // pdftotext reads the touching texts as one word.
    const QRectF rt = at[QStringLiteral("R%1T%1").arg(i)];
    ASSERT_FALSE(l.isEmpty() || c.isEmpty() || rt.isEmpty()) << "a text of the row is missing";
    EXPECT_NEAR(l.left(), 22 * kPagePoints, 2);
    EXPECT_NEAR(c.center().x(), 180 * kPagePoints, 2);
    // The right text ends at 340, where the next starts.
    EXPECT_LT(rt.left(), 340 * kPagePoints - 5);
    EXPECT_GT(rt.right(), 340 * kPagePoints + 5);
    for (const QRectF& box : {l, c, rt}) EXPECT_NEAR(box.top(), (100 + 18 * i) * kPagePoints, 4);
  }
  for (const char* word : {"first", "second", "framed"})
    EXPECT_TRUE(at.count(QLatin1String(word))) << word << " missing";
  // The frame's four lines at 400, 500 across and 200, 218 down, nothing drawn inside it.
  const QImage page = FirstPage(pdfs[0], QStringLiteral("rows-page"));
  ASSERT_FALSE(page.isNull());
  const auto dark = [&](double x, double y) { return DarkAt(page, x, y); };
  for (int i = 0; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(dark(400 + 10 * i, 200));
    EXPECT_TRUE(dark(400 + 10 * i, 218));
    EXPECT_TRUE(dark(400, 200 + 1.8 * i));
    EXPECT_TRUE(dark(500, 200 + 1.8 * i));
  }
  EXPECT_FALSE(dark(480, 209));
}

// The layers layout writes rows of one look as lines of one paragraph in the format most of
// their texts share, each other text in its own: still every text keeps its own look and place
// down 30 rows (rows of 18 pixels are not a whole number of twips). Ten rows a plain paragraph
// with a bold text, ten a bold one with a plain text, ten of underlined texts whose underlines
// stop at their texts' ends, not across the gap between them.
TEST_F(RtfLibreOfficeTest, LayersRowsSharingAParagraphKeepEachTextsLookAndPlace) {
  struct Kind {
    const char* marks[3];
    int styles[3];
  };
  const Kind kinds[] = {{{"N", "B", "M"}, {0, fsBold, 0}},
                        {{"P", "Q", "R"}, {fsBold, fsBold, 0}},
                        {{"U", "V", nullptr}, {fsUnderline, fsUnderline, 0}}};
  constexpr int kRows = 30, kTop = 60, kLefts[] = {20, 200, 320};
  std::vector<std::unique_ptr<TjqView>> views;
  for (int i = 0; i < kRows; ++i) {
    const Kind& kind = kinds[i / 10];
    for (int k = 0; k < 3 && kind.marks[k]; ++k) {
      const QString text = QStringLiteral("%1%2").arg(QLatin1String(kind.marks[k])).arg(i);
      auto memo = Text(text, text, kLefts[k], kTop + 18 * i, 60, 18);
      memo->Font.SetStyle(kind.styles[k]);
      views.push_back(std::move(memo));
    }
  }
  AddViews(std::move(views));
  TjqRTF_rsExport filter;
  filter.ExportFileType = 1;
  Export(filter, QStringLiteral("looks.rtf"));
  const QStringList pdfs = ToPdf({Out(QStringLiteral("looks.rtf"))});
  ASSERT_EQ(pdfs.size(), 1);
  // Each text with its top in points, bold where poppler marks it so.
  const QString xml = Tool(QStringLiteral("pdftohtml"),
                           {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"),
                            QStringLiteral("-zoom"), QStringLiteral("1"), pdfs[0]},
                           "poppler-utils");
  std::map<QString, std::pair<bool, double>> seen;  // text: bold, top
  const QRegularExpression text(
      QStringLiteral("<text top=\"([\\d.]+)\"[^>]*>((?:<[bi]>)*)([A-Z]\\d+)<"));
  for (auto m = text.globalMatch(xml); m.hasNext();) {
    const auto match = m.next();
    seen[match.captured(3)] = {match.captured(2).contains(QLatin1String("<b>")),
                               match.captured(1).toDouble()};
  }
  for (int i = 0; i < kRows; ++i) {
    const Kind& kind = kinds[i / 10];
    for (int k = 0; k < 3 && kind.marks[k]; ++k) {
      const QString mark = QStringLiteral("%1%2").arg(QLatin1String(kind.marks[k])).arg(i);
      SCOPED_TRACE(mark.toStdString());
      ASSERT_TRUE(seen.count(mark)) << "missing";
      EXPECT_EQ(seen[mark].first, (kind.styles[k] & fsBold) != 0);
      // On the paper as the page has it; the top of the type a little under the row's.
      EXPECT_NEAR(seen[mark].second, (kTop + 18 * i) * kPagePoints + 2, 3);
    }
  }
  // No line between an underlined text's end and the next text (80 to 200 pixels across).
  const QImage page = FirstPage(pdfs[0], QStringLiteral("looks-page"));
  ASSERT_FALSE(page.isNull());
  const double k = kPagePoints * 150 / 72;
  int darkInGaps = 0, darkUnderTexts = 0;
  for (int y = int((kTop + 18 * 20) * k); y < int((kTop + 18 * kRows) * k); ++y) {
    for (int x = int(90 * k); x < int(190 * k); ++x) darkInGaps += qGray(page.pixel(x, y)) < 128;
    for (int x = int(20 * k); x < int(30 * k); ++x) darkUnderTexts += qGray(page.pixel(x, y)) < 128;
  }
  EXPECT_EQ(darkInGaps, 0);
  EXPECT_GT(darkUnderTexts, 0);
}

// The layers layout writes a page's rows as the page's own paragraphs, without a text box
// (readers pay more for every shape the more a document has): four pages of framed rows reaching
// down to the paper's foot margin, the third with a text that reaches into its neighbour and so
// keeps the text box and a frame of its own. Every page stays one page, the last one too, every
// text at its place, and each page's frame lines drawn on that page.
TEST_F(RtfLibreOfficeTest, LayersPagesOfRowsStayWholeWithEveryTextInPlace) {
  constexpr int kPages = 4, kRows = 56, kTop = 40, kStep = 18;  // the last row ends at 1048 px
  constexpr int kOverlapPage = 2, kOverlapRow = 10;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < kRows; ++r) {
      const int top = kTop + kStep * r;
      auto name = Text(QStringLiteral("N%1_%2").arg(p).arg(r), QStringLiteral("P%1R%2").arg(p).arg(r),
                       20, top, 180, kStep);
      name->FrameTyp = 15;
      views.push_back(std::move(name));
      auto sum = Text(QStringLiteral("S%1_%2").arg(p).arg(r), QStringLiteral("%1,%2").arg(p).arg(r),
                      200, top, 200, kStep);
      sum->FrameTyp = 15;
      sum->Alignment = jqtaRight;
      views.push_back(std::move(sum));
    }
    if (p == kOverlapPage)
      views.push_back(Text(QStringLiteral("Over"), QStringLiteral("Overlap"), 150,
                           kTop + kStep * kOverlapRow, 120, kStep));
    AddViews(std::move(views));
  }
  QByteArray doc;
  const QStringList pdfs = {LayersPdf(QStringLiteral("pages.rtf"), doc)};
  // Only the page with the overlapping text has a text box.
  EXPECT_EQ(doc.count("{\\sv 202}"), 1);
  EXPECT_EQ(doc.count("\\pvpg"), 1);
  ASSERT_FALSE(pdfs[0].isEmpty());
  ASSERT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[0]}, "poppler-utils")
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kPages))));
  const double k = kPagePoints * 150 / 72;  // 150 dpi dots per page pixel
  for (int p = 0; p < kPages; ++p) {
    SCOPED_TRACE(p);
    const QString number = QString::number(p + 1);
    std::map<QString, QRectF> at;
    for (const auto& [text, box] :
         WordsOf(Tool(QStringLiteral("pdftotext"),
                      {QStringLiteral("-bbox"), QStringLiteral("-f"), number, QStringLiteral("-l"),
                       number, pdfs[0], QStringLiteral("-")},
                      "poppler-utils")))
      at[text] = box;
    for (int r = 0; r < kRows; ++r) {
      SCOPED_TRACE(r);
      const QRectF name = at[QStringLiteral("P%1R%2").arg(p).arg(r)];
      const QRectF sum = at[QStringLiteral("%1,%2").arg(p).arg(r)];
      ASSERT_FALSE(name.isEmpty() || sum.isEmpty()) << "a text of the row is missing";
      EXPECT_NEAR(name.left(), 22 * kPagePoints, 2);
      EXPECT_NEAR(sum.right(), 398 * kPagePoints, 3);
      for (const QRectF& box : {name, sum})
        EXPECT_NEAR(box.top(), (kTop + kStep * r) * kPagePoints, 4);
    }
    if (p == kOverlapPage) {
      ASSERT_TRUE(at.count(QStringLiteral("Overlap")));
      EXPECT_NEAR(at[QStringLiteral("Overlap")].top(), (kTop + kStep * kOverlapRow) * kPagePoints, 4);
    }
    // The frame lines of this page: the first row's top, the last row's foot, the column edges.
    const QString stem = Out(QStringLiteral("pages-%1").arg(p));
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
          number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdfs[0], stem},
         "poppler-utils");
    const QImage page(stem + QStringLiteral(".pgm"));
    ASSERT_FALSE(page.isNull());
    const auto dark = [&](double x, double y) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (qGray(page.pixel(int(x * k) + dx, int(y * k) + dy)) < 128) return true;
      return false;
    };
    const int foot = kTop + kStep * kRows;
    for (const int x : {60, 300}) {
      EXPECT_TRUE(dark(x, kTop)) << x;
      EXPECT_TRUE(dark(x, foot)) << x;
    }
    for (const int x : {20, 200, 400}) EXPECT_TRUE(dark(x, foot - kStep / 2)) << x;
    EXPECT_FALSE(dark(300, foot - kStep / 2 - 4));
  }
}

// The table RTF starts a page's rows where its leftmost text does, not at the paper's edge:
// the blank cells of the margin beside the objects cost readers as much as the texts'. Readers
// lay every row of a table from one left edge, so each text must still stand where its object
// does whatever the rows before and after it hold: a title over a narrower row, a row of
// nothing, a text further right, and the forms that keep the paper's edge (a text merged over
// two rows; pages that run on without page breaks).
TEST_F(RtfLibreOfficeTest, TableRowsStartAtThePagesLeftmostTextWithEveryTextInPlace) {
  struct Case {
    const char* name;
    bool merged, pageBreaks;
    const char* left;  // every row's \trleft
  };
  const Case cases[] = {
      {"margin", false, true, "\\trleft1344"},
      {"merged", true, true, "\\trleft-227"},
      {"running", false, false, "\\trleft-227"},
  };
  QStringList files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report->PreparedPages->Clear();
    // Two pages, so that the running pages are one table.
    for (int page = 0; page < 2; ++page) {
      std::vector<std::unique_ptr<TjqView>> views;
      const auto add = [&](const char* text, int left, int top, int height) {
        views.push_back(Text(QLatin1String(text), QLatin1String(text), left, top,
                             std::strcmp(text, "Title") ? 80 : 400, height));
      };
      add("Title", 100, 10, 20);
      add("First", 100, 30, 18);
      add("Further", 180, 30, 18);
      // Rows 48 to 80 hold nothing.
      add("Right", 300, 80, 18);
      add("Tall", 120, 98, c.merged ? 36 : 18);
      add("Beside", 200, 116, 18);
      AddViews(std::move(views));
    }
    TjqRtfAdvExport filter;
    filter.PageBreaks = c.pageBreaks;
    const QString name = QStringLiteral("left-%1.rtf").arg(QLatin1String(c.name));
    const QByteArray doc = Export(filter, name);
    static const QRegularExpression trleft(QStringLiteral("\\\\trleft-?\\d+"));
    for (auto it = trleft.globalMatch(QString::fromLatin1(doc)); it.hasNext();)
      EXPECT_EQ(it.next().captured().toStdString(), c.left);
    files << Out(name);
  }
  const QStringList pdfs = ToPdf(files);
  ASSERT_EQ(pdfs.size(), int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::map<QString, QRectF> at;
    for (const auto& [text, box] : WordsOf(Tool(QStringLiteral("pdftotext"),
                                                 {QStringLiteral("-bbox"), pdfs[i], QStringLiteral("-")},
                                                 "poppler-utils")))
      at[text] = box;
    // A page pixel on the paper, the text a cell's gap (0.75 points) inside it.
    for (const auto& [word, left] : std::map<QString, int>{{QStringLiteral("Title"), 100},
                                                           {QStringLiteral("First"), 100},
                                                           {QStringLiteral("Further"), 180},
                                                           {QStringLiteral("Right"), 300},
                                                           {QStringLiteral("Tall"), 120},
                                                           {QStringLiteral("Beside"), 200}}) {
      ASSERT_TRUE(at.count(word)) << word.toStdString() << " missing";
      EXPECT_NEAR(at[word].left(), left * kPagePoints + 0.75, 2) << word.toStdString();
    }
  }
}

// A list's rows of lines of text with nothing else to show (no frame lines, no shading) are one
// cell each in the table RTF and the enhanced RTF's table, their texts at tab stops, since
// readers pay for every cell of every row (a thousand pages of separate cells took LibreOffice
// over a minute). Every text still stands where its own cell put it: left, right-aligned and
// centred columns, a text after a gap, a bold one beside plain ones. What a shared line would
// move keeps its cell: framed rows, an underlined text (the tab before it would draw its line
// across the gap), and texts of another size beside each other (in one line they would share a
// base line, where cells put each at the row's top).
TEST_F(RtfLibreOfficeTest, PlainRowsShareACellWithEveryTextWhereItsCellPutsIt) {
  constexpr int kRows = 30, kTop = 60;
  std::vector<std::unique_ptr<TjqView>> views;
  for (int i = 0; i < kRows; ++i) {
    const int top = kTop + 18 * i;
    const auto add = [&](const char* mark, int left, int width, int alignment) {
      const QString text = QStringLiteral("%1%2").arg(QLatin1String(mark)).arg(i);
      auto memo = Text(text, text, left, top, width, 18);
      memo->Alignment = alignment;
      if (i % 10 == 9) memo->FrameTyp = 15;
      if (!std::strcmp(mark, "B")) memo->Font.SetStyle(fsBold);
      views.push_back(std::move(memo));
    };
    add("L", 20, 60, jqtaLeft);
    add("R", 80, 120, jqtaRight);
    add("C", 200, 100, jqtaCenter);
    add("B", 340, 80, jqtaLeft);
    // Underlined: the tab before it in a shared line would draw its line across the gap.
    views.push_back(
        Text(QStringLiteral("U%1").arg(i), QStringLiteral("U%1").arg(i), 460, top, 60, 18));
    static_cast<TjqMemoView&>(*views.back()).Font.SetStyle(fsUnderline);
  }
  // A title and a small note on one row: each keeps the row's top.
  auto title = Text(QStringLiteral("Title"), QStringLiteral("Title"), 20, 20, 300, 30);
  title->Font.SetSize(16);
  views.push_back(std::move(title));
  auto note = Text(QStringLiteral("Note"), QStringLiteral("Note"), 320, 20, 200, 30);
  note->Font.SetSize(8);
  note->Alignment = jqtaRight;
  views.push_back(std::move(note));
  AddViews(std::move(views));

  struct Case {
    const char* name;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
    double points;  // a page pixel on the paper
  };
  const Case cases[] = {
      {"table", [] { return std::make_unique<TjqRtfAdvExport>(); }, kPagePoints},
      {"enhanced-table", [] { return std::make_unique<TjqRTF_rsExport>(); }, kPagePoints},
  };
  QStringList files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("plain-%1.rtf").arg(QLatin1String(c.name));
    const QByteArray doc = Export(*c.make(), name);
    files << Out(name);
    // Each plain row: its shared cell, the gap and the underlined text's; a framed row: a cell
    // a text and the blanks in the gaps. Cells of their own were seven a plain row.
    const int framed = kRows / 10, plain = kRows - framed;
    EXPECT_LE(doc.count("\\cellx"), plain * 3 + framed * 8 + 4);
    EXPECT_GE(doc.count("\\tab "), plain * 3);
  }
  const QStringList pdfs = ToPdf(files);
  ASSERT_EQ(pdfs.size(), int(std::size(cases)));
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].name);
    const double k = cases[n].points, gap = 0.75;  // a cell's text stands its gap inside it
    std::map<QString, QRectF> at;
    for (const auto& [text, box] :
         WordsOf(Tool(QStringLiteral("pdftotext"),
                      {QStringLiteral("-bbox"), pdfs[n], QStringLiteral("-")}, "poppler-utils")))
      at[text] = box;
    for (int i = 0; i < kRows; ++i) {
      SCOPED_TRACE(i);
      const auto box = [&](const char* mark) {
        return at[QStringLiteral("%1%2").arg(QLatin1String(mark)).arg(i)];
      };
      const QRectF l = box("L"), r = box("R"), c = box("C"), b = box("B");
      ASSERT_FALSE(l.isEmpty() || r.isEmpty() || c.isEmpty() || b.isEmpty())
          << "a text of the row is missing";
      EXPECT_NEAR(l.left(), 20 * k + gap, 1.5);
      EXPECT_NEAR(r.right(), 200 * k - gap, 1.5);
      EXPECT_NEAR(c.center().x(), 250 * k, 1.5);
      EXPECT_NEAR(b.left(), 340 * k + gap, 1.5);
      for (const QRectF& t : {l, r, c, b}) EXPECT_NEAR(t.top(), l.top(), 0.5);
    }
    // Nothing drawn between the bold texts' column and the underlined one's.
    const QImage page = FirstPage(pdfs[n], QStringLiteral("plain-page-%1").arg(n));
    ASSERT_FALSE(page.isNull());
    const double dpi = 150.0 / 72;
    int dark = 0;
    for (int y = int(kTop * k * dpi); y < int((kTop + 18 * kRows) * k * dpi); ++y)
      for (int x = int(424 * k * dpi); x < int(455 * k * dpi); ++x)
        dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);
    ASSERT_TRUE(at.count(QStringLiteral("Title")) && at.count(QStringLiteral("Note")));
    EXPECT_NEAR(at[QStringLiteral("Note")].top(), at[QStringLiteral("Title")].top(), 1);
    EXPECT_NEAR(at[QStringLiteral("Note")].right(), 520 * k - gap, 1.5);
  }
}

// LibreOffice opens a long list through the table forms in not much more time than the lightest
// form of the same pages, the simple RTF with tabs (lines of text, no cells), converted in the
// same run, by LibreOffice's processor time (a loaded machine stretches its wall-clock time
// unevenly between two conversions of a few seconds). Sixty pages of an order list, its order
// rows framed and its line rows plain. With a cell for every text the table forms took 2.1 to
// 3.7 times the floor on this machine, with a row's plain texts in one cell 1.6 to 2.4; the
// bound leaves room for a busy machine.
TEST_F(RtfLibreOfficeTest, LongListsOpenWithinABoundOfTheirPlainText) {
  constexpr int kPages = 60, kRows = 50;
  for (int page = 0; page < kPages; ++page) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int row = 0; row < kRows; ++row) {
      const int top = 40 + 18 * row, n = page * kRows + row;
      const bool order = row % 5 == 0;
      const auto add = [&](const QString& text, int left, int width, int alignment) {
        auto memo = Text(QStringLiteral("M%1_%2").arg(n).arg(left), text, left, top, width, 18);
        memo->Alignment = alignment;
        if (order) memo->FrameTyp = 15;
        memo->Font.SetSize(order ? 9 : 8);
        views.push_back(std::move(memo));
      };
      add(QString::number(n), order ? 20 : 40, order ? 90 : 30, jqtaLeft);
      add(order ? QStringLiteral("16.05.2022") : QStringLiteral("Тетрадь в клетку №%1").arg(n),
          order ? 110 : 70, order ? 100 : 300, jqtaLeft);
      add(QStringLiteral("%1,50").arg(n % 97), order ? 210 : 370, order ? 336 : 60, jqtaRight);
      add(QStringLiteral("%1,24").arg(n * 7 % 1000), 546, 140, jqtaRight);
    }
    AddViews(std::move(views));
  }
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
  };
  const Case cases[] = {
      {"floor", [] { return std::make_unique<TjqRTFExport>(); }},
      {"table", [] { return std::make_unique<TjqRtfAdvExport>(); }},
      {"enhanced-table", [] { return std::make_unique<TjqRTF_rsExport>(); }},
  };
  // LibreOffice started before the clock runs: a start costs seconds.
  {
    QFile warm(Out(QStringLiteral("warm.rtf")));
    ASSERT_TRUE(warm.open(QIODevice::WriteOnly));
    warm.write("{\\rtf1\\ansi warm\\par}");
  }
  ToPdf({Out(QStringLiteral("warm.rtf"))});
  std::map<std::string, double> seconds;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("long-%1.rtf").arg(QLatin1String(c.name));
    Export(*c.make(), name);
    const double start = SofficeSeconds();
    const QStringList pdfs = ToPdf({Out(name)});
    seconds[c.name] = SofficeSeconds() - start;
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[0]}, "poppler-utils")
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kPages))))
        << c.name;
  }
  std::printf("LibreOffice's processor time: simple RTF %lld ms, table RTF %lld ms, "
              "enhanced table %lld ms\n",
              qint64(seconds["floor"] * 1000), qint64(seconds["table"] * 1000),
              qint64(seconds["enhanced-table"] * 1000));
  for (const char* form : {"table", "enhanced-table"})
    EXPECT_LE(seconds[form], 3.0 * seconds["floor"]) << form;
}

// A picture that a text covers in part shows the rest of itself, and the text shows over it, as
// the preview draws them, on a page of its own and over a filled text. The table RTF cuts the
// picture into the pieces around the text (made into its RTF before the grid was laid, it could
// not be cut: its pieces came out empty, or all of it in the first piece's row, which pushed the
// text below it). The layers draw pictures behind the texts (in front, they hid them) and over
// the fills of the page. The enhanced table, a flow of rows that cannot overlap, shows both, the
// text in a row below the picture.
TEST_F(RtfLibreOfficeTest, APicturePartlyUnderATextShowsTheRestOfItself) {
  const std::vector<Form> forms = PictureForms();
  // In square points at 72 dpi: the whole picture, and the part of it the text covers.
  const double whole = 200 * 120 * 0.77 * 0.77, covered = 100 * 20 * 0.77 * 0.77;
  for (const bool onFill : {false, true}) {
    SCOPED_TRACE(onFill ? "on a filled text" : "alone");
    report->PreparedPages->Clear();
    auto under = Text(QStringLiteral("Under"), QStringLiteral("Under"), 0, 90, 400, 200);
    under->FillColor = clYellow;
    auto over = Text(QStringLiteral("Over"), QStringLiteral("Over"), 120, 140, 200, 20);
    if (onFill)
      Page(std::move(under), Picture(20, 100, 200, 120, 10, 6, clBlue), std::move(over));
    else
      Page(Picture(20, 100, 200, 120, 10, 6, clBlue), std::move(over));
    const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("under-%1").arg(onFill));
    ASSERT_EQ(pdfs.size(), int(forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
      SCOPED_TRACE(forms[i].name);
      const QImage page = FirstPageInColour(
          pdfs[i],
          QStringLiteral("under-page-%1-%2").arg(QLatin1String(forms[i].name)).arg(onFill));
      ASSERT_FALSE(page.isNull());
      int blue = 0, ink = 0, blueTop = page.height(), blueBottom = 0;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const QColor c = page.pixelColor(x, y);
          if (c.blue() > 180 && c.red() < 80 && c.green() < 80) {
            ++blue;
            blueTop = std::min(blueTop, y);
            blueBottom = std::max(blueBottom, y);
          }
          if (c.blue() < 80 && c.red() < 80 && c.green() < 80) ++ink;
        }
      // The picture shows, whole or around the text (the table RTF's pictures stand a little
      // inside their cells), and only once; the text is drawn, not hidden under the picture.
      EXPECT_GT(blue, 0.8 * (whole - covered));
      EXPECT_LT(blue, 1.1 * whole);
      EXPECT_GT(ink, 20);
      QRectF box;
      for (const auto& [text, at] :
           WordsOf(Tool(QStringLiteral("pdftotext"),
                        {QStringLiteral("-bbox"), pdfs[i], QStringLiteral("-")}, "poppler-utils")))
        if (text == u"Over") box = at;
      ASSERT_FALSE(box.isEmpty()) << "no text \"Over\"";
      // Over the picture's middle third, as the page has it; the enhanced table, a flow of
      // rows, sets the text in a row below the picture.
      if (std::strcmp(forms[i].name, "enhanced-table") != 0) {
        EXPECT_GT(box.center().y(), blueTop + (blueBottom - blueTop) / 3.0);
        EXPECT_LT(box.center().y(), blueBottom - (blueBottom - blueTop) / 3.0);
      }
    }
  }
}

// A barcode inside a box (an empty text, a framed one, a filled one: a label's frame) is drawn
// over it on the page, and scans from LibreOffice's PDF at 150 dpi in every RTF that draws
// barcodes. The table RTF's grid gave a picture with see-through parts (a barcode's gaps) only
// the cells nothing else held, and the box held them all: the code was lost.
TEST_F(RtfLibreOfficeTest, ABarcodeInsideABoxScans) {
  std::vector<std::unique_ptr<TjqView>> views;
  const char* codes[] = {"BOX0001", "FRAME0002", "FILL0003"};
  for (int i = 0; i < 3; ++i) {
    const int top = 20 + 160 * i;
    auto box = Text(QStringLiteral("Box%1").arg(i), QString(), 20, top, 380, 130);
    if (i == 1) box->FrameTyp = 15;
    if (i == 2) box->FillColor = clYellow;
    views.push_back(std::move(box));
    auto code = std::make_unique<TjqBarCodeView>();
    // Modules of about two pixels at 150 dpi, which scan wherever the bars fall.
    code->SetBounds(50, top + 25, 300, 80);
    code->BarType = bcCode128B;
    code->Memo.SetText(QLatin1String(codes[i]));
    views.push_back(std::move(code));
  }
  AddViews(std::move(views));
  const std::vector<Form> forms = PictureForms();
  const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("boxed"));
  ASSERT_EQ(pdfs.size(), int(forms.size()));
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i].name);
    const QString name = QStringLiteral("boxed-page-%1").arg(QLatin1String(forms[i].name));
    ASSERT_FALSE(FirstPage(pdfs[i], name).isNull());
    const QString read =
        Tool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), Out(name + QStringLiteral(".pgm"))},
             "zbar-tools");
    for (const char* code : codes)
      EXPECT_TRUE(read.contains(QStringLiteral("CODE-128:") + QLatin1String(code)))
          << code << " not read; zbarimg read:\n"
          << read.toStdString();
  }
}

// Address labels three across, as users print them: a rounded frame, the address, a ticked
// check box, a picture and an EAN-13 code of modules a page pixel wide in each. Every code of
// every column scans from LibreOffice's PDF at 150 dpi in every RTF that draws barcodes, and
// the page, its frames drawn with their rounded corners, stays one page.
TEST_F(RtfLibreOfficeTest, LabelsThreeAcrossScanInEveryColumn) {
  std::vector<std::unique_ptr<TjqView>> views;
  QStringList codes;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column) {
      const int n = row * 3 + column;
      const QString digits = QStringLiteral("46012345%1").arg(1000 + n * 37);
      AddLabel(views, 12 + 246 * column, 12 + 170 * row,
               QStringLiteral("Получатель %1, ул. Ленина, д. %1").arg(n + 1), digits);
      // Read back with its check digit behind.
      codes << QStringLiteral("EAN-13:") + digits;
    }
  AddViews(std::move(views));
  const std::vector<Form> forms = PictureForms();
  const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("labels"));
  ASSERT_EQ(pdfs.size(), int(forms.size()));
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i].name);
    const QString name = QStringLiteral("labels-page-%1").arg(QLatin1String(forms[i].name));
    // The labels' frames hold everything else: still one page.
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[i]}, "poppler-utils")
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QImage page = FirstPage(pdfs[i], name);
    ASSERT_FALSE(page.isNull());
    // The first label's frame down its left side (12 pixels in: about 20 at 150 dpi), drawn
    // behind what it holds.
    int frameRows = 0;
    for (int y = 60; y < 240; ++y) {
      bool dark = false;
      for (int x = 12; x < 28; ++x) dark = dark || qGray(page.pixel(x, y)) < 100;
      frameRows += dark;
    }
    EXPECT_GT(frameRows, 170);
    // Its corner is rounded as the page draws it: the outlines' outer edges, found halfway
    // along them, meet on the paper.
    const auto firstDark = [&](int x, int y, int dx, int dy) {
      for (; x < page.width() && y < page.height(); x += dx, y += dy)
        if (qGray(page.pixel(x, y)) < 100) return QPoint(x, y);
      return QPoint(-1, -1);
    };
    const int outerLeft = firstDark(0, 128, 1, 0).x(), outerTop = firstDark(203, 0, 0, 1).y();
    ASSERT_GT(outerLeft, 0);
    ASSERT_GT(outerTop, 0);
    int cornerDark = 0;
    for (int y = outerTop; y < outerTop + 2; ++y)
      for (int x = outerLeft; x < outerLeft + 2; ++x) cornerDark += qGray(page.pixel(x, y)) < 128;
    EXPECT_EQ(cornerDark, 0) << "square corner at " << outerLeft << ", " << outerTop;
    const QString read =
        Tool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), Out(name + QStringLiteral(".pgm"))},
             "zbar-tools");
    for (const QString& code : codes)
      EXPECT_TRUE(read.contains(code)) << code.toStdString() << " not read; zbarimg read:\n"
                                       << read.toStdString();
  }
}

// A diagonal line drawn over a table of framed texts: the table RTF draws it behind its rows,
// and the texts' cells, white only as the paper is, let it show along its whole length as the
// page shows it over them. They were shaded white and hid it wherever a cell lay.
TEST_F(RtfLibreOfficeTest, TableRtfShowsADiagonalOverItsTexts) {
  std::vector<std::unique_ptr<TjqView>> views;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      auto cell = Text(QString(), QStringLiteral("Т%1%2").arg(r).arg(c), 20 + c * 100, 40 + r * 20,
                       100, 20);
      cell->FrameTyp = 15;
      views.push_back(std::move(cell));
    }
  auto diagonal = std::make_unique<TjqShapeView>();
  diagonal->SetBounds(20, 40, 300, 60);
  diagonal->Shape = skDiagonal1;
  views.push_back(std::move(diagonal));
  AddViews(std::move(views));
  TjqRtfAdvExport filter;
  Export(filter, QStringLiteral("diagonal.rtf"));
  const QStringList pdfs = ToPdf({Out(QStringLiteral("diagonal.rtf"))});
  ASSERT_EQ(pdfs.size(), 1);
  const QImage page = FirstPage(pdfs[0], QStringLiteral("diagonal-page"));
  ASSERT_FALSE(page.isNull());
  // The table's cells stand where the page has them on the paper, from its corner.
  const auto dark = [&](double x, double y) {
    const int px = int(x * kPagePoints * 150 / 72), py = int(y * kPagePoints * 150 / 72);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (qGray(page.pixel(px + dx, py + dy)) < 128) return true;
    return false;
  };
  // From its lower left corner to its upper right one; points off the frame lines and texts.
  int shown = 0, points = 0;
  for (int i = 1; i < 30; ++i) {
    const double x = 20 + 10 * i, y = 100 - 2 * i;
    if (int(x - 20) % 100 < 40 || std::fmod(y - 40, 20) < 4 || std::fmod(y - 40, 20) > 16) continue;
    ++points;
    shown += dark(x, y);
  }
  ASSERT_GE(points, 5);
  EXPECT_EQ(shown, points);
}

// A rounded box that holds its own text and casts a shadow: every RTF form keeps the text, and
// draws the box rounded with its shadow as the page does, a grey strip along its foot (the
// enhanced table framed such a box as its text's square cell, without a shadow).
TEST_F(RtfLibreOfficeTest, ARoundedBoxKeepsItsTextAndItsShadow) {
  auto box = std::make_unique<TjqRoundRectView>();
  box->SetBounds(40, 40, 300, 80);
  box->FrameTyp = 15;
  box->RoundSize = 20;
  box->ShadowWidth = 8;
  box->Memo.SetText(QStringLiteral("Итого к оплате: 1 234,50"));
  box->Font.SetName(QStringLiteral("Arial"));
  box->Font.SetSize(12);
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(std::move(box));
  AddViews(std::move(views));
  const std::vector<Form> forms = PictureForms();
  const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("rounded-box"));
  ASSERT_EQ(pdfs.size(), int(forms.size()));
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i].name);
    const QString text =
        Tool(QStringLiteral("pdftotext"), {pdfs[i], QStringLiteral("-")}, "poppler-utils");
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Итого к оплате: 1 234,50")))
        << text.toStdString();
    const QImage page = FirstPage(pdfs[i], QStringLiteral("rounded-box-%1").arg(forms[i].name));
    ASSERT_FALSE(page.isNull());
    // Rows of the page holding a run of the shadow's grey as long as most of the box.
    int shadowRows = 0;
    for (int y = 0; y < page.height(); ++y) {
      int run = 0, longest = 0;
      for (int x = 0; x < page.width(); ++x) {
        const int g = qGray(page.pixel(x, y));
        run = g > 100 && g < 160 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      shadowRows += longest > 350;
    }
    EXPECT_GE(shadowRows, 8);
    EXPECT_LE(shadowRows, 16);
  }
}

// Rounded boxes filled grey, one holding its text and one empty behind another text: every RTF
// form draws each rounded over its fill, its corner the paper's white where a cell's fill and
// frame lines made it square, and keeps the texts.
TEST_F(RtfLibreOfficeTest, AFilledRoundedBoxKeepsItsRoundCorners) {
  AddViews(FilledRoundedBoxes());
  const std::vector<Form> forms = PictureForms();
  const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("filled-box"));
  ASSERT_EQ(pdfs.size(), int(forms.size()));
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i].name);
    const QString text =
        Tool(QStringLiteral("pdftotext"), {pdfs[i], QStringLiteral("-")}, "poppler-utils");
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Итого к оплате: 1 234,50")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Примечание"))) << text.toStdString();
    const QImage page = FirstPage(pdfs[i], QStringLiteral("filled-box-%1").arg(forms[i].name));
    ASSERT_FALSE(page.isNull());
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "with its text" : "behind a text");
      // The box's middle, about 1.6 dots a page pixel; its outer left and top edges found there.
      const int midX = int(190 * 1.6), midY = int((90 + 140 * k) * 1.6);
      int outerLeft = -1, outerTop = -1;
      for (int x = 0; x < midX && outerLeft < 0; ++x)
        if (qGray(page.pixel(x, midY)) < 200) outerLeft = x;
      for (int y = midY - 100; y < midY && outerTop < 0; ++y)
        if (qGray(page.pixel(midX, y)) < 200) outerTop = y;
      ASSERT_GT(outerLeft, 0);
      ASSERT_GT(outerTop, 0);
      int filled = 0;
      for (int y = outerTop; y < outerTop + 100; ++y)
        for (int x = outerLeft; x < outerLeft + 400; ++x) {
          const int g = qGray(page.pixel(x, y));
          filled += g > 140 && g < 180;
        }
      EXPECT_GT(filled, 400 * 100 / 2);
      int cornerPainted = 0;
      for (int y = outerTop; y < outerTop + 4; ++y)
        for (int x = outerLeft; x < outerLeft + 4; ++x) cornerPainted += qGray(page.pixel(x, y)) < 230;
      EXPECT_EQ(cornerPainted, 0) << "square corner at " << outerLeft << ", " << outerTop;
    }
  }
}

// A rounded box 100 pixels high holding one line, at its top, in its middle and at its foot: the
// layers layout shows the line where the page draws it (its middle within two thirds of a line),
// not all at the foot of the box.
TEST_F(RtfLibreOfficeTest, ARoundedBoxKeepsItsOneLineWhereItsAlignmentPutsIt) {
  struct Case {
    const char* word;
    int alignment;
  };
  const Case cases[] = {{"Верх", jqtaLeft}, {"Середина", jqtaMiddle}, {"Низ", jqtaDown}};
  std::vector<std::unique_ptr<TjqView>> views;
  std::vector<double> expected;  // the middle of the line the page draws, page pixels
  for (int k = 0; k < 3; ++k) {
    auto box = std::make_unique<TjqRoundRectView>();
    box->SetBounds(40, 40 + 160 * k, 300, 100);
    box->FrameTyp = 15;
    box->RoundSize = 40;
    box->ShadowWidth = 0;
    box->Alignment = cases[k].alignment;
    box->Memo.SetText(QString::fromUtf8(cases[k].word));
    box->Font.SetName(QStringLiteral("Arial"));
    box->Font.SetSize(12);
    const double top = box->Top, bottom = box->Top + box->Height, line = 18;
    expected.push_back(k == 0 ? top + box->GapY + line / 2
                       : k == 1 ? (top + bottom) / 2
                                : bottom - box->GapY - line / 2);
    views.push_back(std::move(box));
  }
  AddViews(std::move(views));
  TjqRTF_rsExport filter;
  filter.ExportFileType = 1;
  Export(filter, QStringLiteral("rounded-line.rtf"));
  const QStringList pdfs = ToPdf({Out(QStringLiteral("rounded-line.rtf"))});
  ASSERT_EQ(pdfs.size(), 1);
  const auto words = WordsOf(Tool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                   QStringLiteral("1"), pdfs[0], QStringLiteral("-")},
                                  "poppler-utils"));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(cases[k].word);
    const auto found = std::find_if(words.begin(), words.end(), [&](const auto& w) {
      return w.first == QString::fromUtf8(cases[k].word);
    });
    ASSERT_NE(found, words.end()) << "the word is not on the page";
    const double middle = found->second.center().y() / kPagePoints;
    EXPECT_NEAR(middle, expected[size_t(k)], 12.0);
  }
}

// Boxes 100 pixels high, their texts at the top, in the middle and at the foot, side by side in
// rows that each layout must share: a rounded box and a framed text of one line each, and a
// framed text of two lines. Both enhanced layouts show every line where the page draws it
// (its middle within a third of a line), on one page.
TEST_F(RtfLibreOfficeTest, TallBoxesShowTheirLinesWhereTheirAlignmentPutsThem) {
  const int alignments[] = {jqtaLeft, jqtaMiddle, jqtaDown};
  struct Line {
    QString word;
    double middle;  // where the page draws the line's middle, page pixels
  };
  std::vector<Line> lines;
  std::vector<std::unique_ptr<TjqView>> views;
  constexpr double kLine = 18;  // a 12-point line's step
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      std::unique_ptr<TjqMemoView> box;
      if (column == 0) {
        auto rounded = std::make_unique<TjqRoundRectView>();
        rounded->RoundSize = 40;
        rounded->ShadowWidth = 0;
        box = std::move(rounded);
      } else {
        box = std::make_unique<TjqMemoView>();
      }
      box->Name = QStringLiteral("Box%1%2").arg(row).arg(column);
      box->SetBounds(20 + 260 * column, 40 + 160 * row, 240, 100);
      box->FrameTyp = 15;
      // Each row holds all three alignments, one in each column.
      const int alignment = alignments[(row + column) % 3];
      box->Alignment = alignment;
      box->Font.SetName(QStringLiteral("Arial"));
      box->Font.SetSize(12);
      const int count = column == 2 ? 2 : 1;
      QStringList texts;
      for (int k = 0; k < count; ++k) texts << QStringLiteral("Строка%1%2%3").arg(row).arg(column).arg(k);
      box->Memo.SetText(texts.join(QStringLiteral("\r\n")));
      // A rounded box keeps its text a quarter of its rounding further inside.
      const double gap = box->GapY + (column == 0 ? 10 : 0);
      const double top = box->Top, bottom = box->Top + box->Height;
      const double first = alignment == jqtaLeft     ? top + gap
                           : alignment == jqtaMiddle ? (top + bottom - count * kLine) / 2
                                                     : bottom - gap - count * kLine;
      for (int k = 0; k < count; ++k) lines.push_back({texts[k], first + kLine * (k + 0.5)});
      views.push_back(std::move(box));
    }
  }
  AddViews(std::move(views));
  const QStringList pdfs = LayoutPdfs(QStringLiteral("tall-boxes"));
  ASSERT_EQ(pdfs.size(), 2);
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout == 0 ? "table" : "layers");
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[layout]}, "poppler-utils")
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const auto words = WordsOf(Tool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                     QStringLiteral("1"), pdfs[layout], QStringLiteral("-")},
                                    "poppler-utils"));
    for (const Line& line : lines) {
      SCOPED_TRACE(line.word.toStdString());
      const auto found = std::find_if(words.begin(), words.end(),
                                      [&](const auto& w) { return w.first == line.word; });
      ASSERT_NE(found, words.end()) << "the line is not on the page";
      EXPECT_NEAR(found->second.center().y() / kPagePoints, line.middle, 6.0);
    }
  }
}

// Texts 200 pixels apart down three pages, the page's foot included, one row holding two side
// by side: the table layout keeps the page's gaps between its rows, so every text stands where
// the page has it, each report page on a page of its own.
TEST_F(RtfLibreOfficeTest, TableRowsKeepThePagesGapsBetweenThem) {
  constexpr int kPages = 3;
  for (int page = 0; page < kPages; ++page) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int row = 0; row < 6; ++row) {
      const QString word = QStringLiteral("Стр%1ряд%2").arg(page).arg(row);
      views.push_back(Text(word, word, 40, 20 + 200 * row, 200, 18));
      if (row == 2) views.push_back(Text(word, word + QStringLiteral("б"), 300, 420, 200, 18));
    }
    AddViews(std::move(views));
  }
  TjqRTF_rsExport filter;
  Export(filter, QStringLiteral("gaps.rtf"));
  const QStringList pdfs = ToPdf({Out(QStringLiteral("gaps.rtf"))});
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[0]}, "poppler-utils")
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kPages))));
  for (int page = 0; page < kPages; ++page) {
    SCOPED_TRACE(page);
    const QString number = QString::number(page + 1);
    const auto words = WordsOf(Tool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), number,
                                     QStringLiteral("-l"), number, pdfs[0], QStringLiteral("-")},
                                    "poppler-utils"));
    for (int row = 0; row < 6; ++row) {
      for (const QString& word : {QStringLiteral("Стр%1ряд%2").arg(page).arg(row),
                                  QStringLiteral("Стр%1ряд%2б").arg(page).arg(row)}) {
        if (word.endsWith(u'б') && row != 2) continue;
        SCOPED_TRACE(word.toStdString());
        const auto found = std::find_if(words.begin(), words.end(),
                                        [&](const auto& w) { return w.first == word; });
        ASSERT_NE(found, words.end()) << "the text is not on its page";
        // A 10-point line's middle 9 pixels below its box's top.
        EXPECT_NEAR(found->second.center().y() / kPagePoints, 20 + 200 * row + 9, 6.0);
      }
    }
  }
}

// A list of 50 rows with no gap between them and a right-aligned column that ends 16 pixels
// inside the page, a footer on the bottom margin, on a page as the engine lays A4 out and on
// one of a printer of 96 dots per inch: in the table RTF and in both enhanced layouts every row
// stands where the page has it, down to the last (rows were rounded to 15 twips a pixel where the page's pixel is 15.7 on its
// paper, and the list's end stood 40 pixels higher), every amount ends where its column does,
// on the paper, and each report page is one page.
TEST_F(RtfLibreOfficeTest, ListRowsStandWhereThePageHasThemDownToTheLast) {
  constexpr int kRows = 50, kTop = 40, kStep = 19;
  const int widths[] = {jqPaperToPixels(2100), 794};  // page pixels across A4
  const int heights[] = {jqPaperToPixels(2970), 1123};
  const int margins[] = {36, 38};  // 10 mm
  report->Pages->Pages(0)->PageMargins = {36, 36, 36, 36};
  for (int p = 0; p < 2; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    // A footer that ends on the page's bottom margin.
    views.push_back(Text(QString(), QStringLiteral("Итог%1").arg(p), 40,
                         heights[p] - margins[p] - kStep, 200, kStep));
    for (int r = 0; r < kRows; ++r) {
      const int top = kTop + kStep * r;
      views.push_back(Text(QString(), QStringLiteral("Ряд%1x%2").arg(p).arg(r), 40, top, 200, kStep));
      auto sum = Text(QString(), QStringLiteral("%1,%2").arg(1000 * p + r).arg(p), widths[p] - 216,
                      top, 200, kStep);
      sum->Alignment = jqtaRight;
      views.push_back(std::move(sum));
    }
    AddViews(std::move(views));
  }
  PageOf96Dpi(report->PreparedPages->Pages(1));
  QStringList files;
  for (const Form& form : PictureForms()) {
    const QString name = QStringLiteral("list-%1.rtf").arg(QLatin1String(form.name));
    Export(*form.make(), name);
    files << Out(name);
  }
  const QStringList pdfs = ToPdf(files);
  ASSERT_EQ(pdfs.size(), files.size());
  for (qsizetype f = 0; f < pdfs.size(); ++f) {
    SCOPED_TRACE(files[f].toStdString());
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[f]}, "poppler-utils")
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // The table RTF draws a page whose rows reach its bottom margin up to 0.7 % closer, room
    // for the reader's taller turned and wrapped texts.
    const double near = f == 0 ? 7.0 : 4.0;
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      const double points = 595.3 / widths[p];  // a page pixel on A4
      const QString number = QString::number(p + 1);
      const auto words = WordsOf(Tool(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-bbox"), QStringLiteral("-f"), number,
                                       QStringLiteral("-l"), number, pdfs[f], QStringLiteral("-")},
                                      "poppler-utils"));
      const auto find = [&](const QString& word) {
        return std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.first == word; });
      };
      const auto footer = find(QStringLiteral("Итог%1").arg(p));
      ASSERT_NE(footer, words.end());
      EXPECT_NEAR(footer->second.center().y() / points, heights[p] - margins[p] - kStep + 9, near);
      for (int r = 0; r < kRows; ++r) {
        SCOPED_TRACE(r);
        const auto name = find(QStringLiteral("Ряд%1x%2").arg(p).arg(r));
        const auto sum = find(QStringLiteral("%1,%2").arg(1000 * p + r).arg(p));
        ASSERT_NE(name, words.end());
        ASSERT_NE(sum, words.end());
        // A 10-point line's middle about 9 pixels below its box's top.
        const double middle = kTop + kStep * r + 9;
        EXPECT_NEAR(name->second.center().y() / points, middle, near);
        EXPECT_NEAR(sum->second.center().y() / points, middle, near);
        // Right-aligned a cell's gap inside the column's end.
        EXPECT_NEAR(sum->second.right() / points, widths[p] - 18, 4.0);
        EXPECT_LE(sum->second.right(), 595.3);
      }
    }
  }
}


void RtfLibreOfficeTest::AddFramedSums(std::vector<std::unique_ptr<TjqView>>& views,
                                       const QString& prefix, int rows, int top) {
  for (int r = 0; r < rows; ++r) {
    const int y = top + 30 * r;
    auto sum = Text(QString(), QStringLiteral("Сумма%1%2").arg(prefix).arg(r), 40, y, 200, 30);
    sum->FrameTyp = frAll;
    views.push_back(std::move(sum));
    auto count =
        Text(QString(), QStringLiteral("Счёт%1%2").arg(prefix).arg(r), 140, y + 15, 90, 15);
    count->Alignment = jqtaRight;
    views.push_back(std::move(count));
  }
}

void RtfLibreOfficeTest::ExpectFramedSumsInPlace(const QString& pdf, const QString& name,
                                                 const QStringList& prefixes, int rows) {
  const QImage page(GreyPrint(pdf, name));
  ASSERT_FALSE(page.isNull());
  const auto dark = [&](double x, double y) { return DarkAt(page, x, y); };
  std::map<QString, QRectF> at;
  const QStringList args = {QStringLiteral("-f"),    QStringLiteral("1"), QStringLiteral("-l"),
                            QStringLiteral("1"),     QStringLiteral("-bbox"), pdf,
                            QStringLiteral("-")};
  for (const auto& [text, box] : WordsOf(Tool(QStringLiteral("pdftotext"), args, "poppler-utils")))
    at[text] = box;
  for (const QString& prefix : prefixes) {
    for (int r = 0; r < rows; ++r) {
      SCOPED_TRACE((prefix + QString::number(r)).toStdString());
      // Down the sum's line of text (page pixels), wherever the form sets its row.
      const QRectF sum = at[QStringLiteral("Сумма%1%2").arg(prefix).arg(r)];
      ASSERT_FALSE(sum.isEmpty()) << "the sum is missing";
      const double top = sum.top() / kPagePoints, bottom = sum.bottom() / kPagePoints;
      EXPECT_TRUE(dark(240, (top + bottom) / 2)) << "no frame line at the sum's right edge";
      for (int x : {260, 320, 400, 600})
        for (double y = top - 6; y <= bottom; y += 2)
          EXPECT_FALSE(dark(x, y)) << "a frame line runs on at " << x << ", " << y;
      const QRectF count = at[QStringLiteral("Счёт%1%2").arg(prefix).arg(r)];
      ASSERT_FALSE(count.isEmpty()) << "the count is missing";
      EXPECT_NEAR(count.right(), 230 * kPagePoints, 6);
    }
  }
}

// Framed sums, each holding a count in its lower half, under a title wider than they are:
// readers make a table's rows as wide as its widest and stretch the cells of a narrower row
// alike, which drew the sums' frame lines out to the title's width and moved the counts right.
// In every form that draws frames the frame ends at the sum's right edge and the count stays
// at its own.
TEST_F(RtfLibreOfficeTest, FramedSumsUnderAWiderTitleKeepTheirFramesAndCounts) {
  constexpr int kRows = 6, kTop = 60;
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(Text(QStringLiteral("Title"), QStringLiteral("Итоги по разделам отчёта"), 40, 20,
                       640, 20));
  AddFramedSums(views, QString(), kRows, kTop);
  AddViews(std::move(views));
  const std::vector<Form> forms = PictureForms();
  const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("sums"));
  ASSERT_EQ(pdfs.size(), qsizetype(forms.size()));
  for (qsizetype f = 0; f < pdfs.size(); ++f) {
    SCOPED_TRACE(forms[size_t(f)].name);
    ExpectFramedSumsInPlace(pdfs[f], QStringLiteral("sums-%1").arg(f), {QString()}, kRows);
  }
}

// The table RTF without page breaks runs the pages on, one under the other. A page of framed
// sums before or after a page whose title is wider keeps its frame lines and counts where the
// page has them: readers would make the rows of one table as wide as its widest, a later
// wider page stretching the rows before it.
TEST_F(RtfLibreOfficeTest, RunOnPagesKeepTheirFramesAndCountsBesideAWiderPage) {
  constexpr int kRows = 4;
  for (const QString& prefix : {QStringLiteral("А"), QString(), QStringLiteral("Б")}) {
    std::vector<std::unique_ptr<TjqView>> views;
    if (prefix.isEmpty())
      views.push_back(Text(QString(), QStringLiteral("Итоги по разделам отчёта"), 40, 20, 640, 20));
    else
      AddFramedSums(views, prefix, kRows, 30);
    AddViews(std::move(views));
  }
  TjqRtfAdvExport filter;
  filter.PageBreaks = false;
  const QByteArray doc = Export(filter, QStringLiteral("running-sums.rtf"));
  ASSERT_FALSE(doc.isEmpty());
  const QStringList pdfs = ToPdf({Out(QStringLiteral("running-sums.rtf"))});
  ASSERT_EQ(pdfs.size(), 1);
  ExpectFramedSumsInPlace(pdfs[0], QStringLiteral("running-sums"),
                          {QStringLiteral("А"), QStringLiteral("Б")}, kRows);
}

// Without page breaks a page run on after another keeps the unfilled frames drawn around its
// rows (a frame around each row's picture and texts): they stand down from the page's first row
// where the page has them, as on the first page, where the sheet's top is the page's.
TEST_F(RtfLibreOfficeTest, RunOnPagesKeepTheFramesAroundTheirRows) {
  constexpr int kRows = 3;
  for (int page = 0; page < 2; ++page) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < kRows; ++r) {
      const int top = 30 + 70 * r;
      auto frame = std::make_unique<TjqShapeView>();
      frame->SetBounds(40, top, 500, 54);
      views.push_back(std::move(frame));
      views.push_back(Picture(46, top + 4, 60, 46, 6, 4, clBlue));
      views.push_back(
          Text(QString(), QStringLiteral("Товар%1%2").arg(page).arg(r), 120, top + 18, 200, 18));
    }
    AddViews(std::move(views));
  }
  TjqRtfAdvExport filter;
  filter.PageBreaks = false;
  ASSERT_FALSE(Export(filter, QStringLiteral("running-frames.rtf")).isEmpty());
  const QStringList pdfs = ToPdf({Out(QStringLiteral("running-frames.rtf"))});
  ASSERT_EQ(pdfs.size(), 1);
  const QImage sheet = FirstPage(pdfs[0], QStringLiteral("running-frames"));
  ASSERT_FALSE(sheet.isNull());
  std::map<QString, QRectF> at;
  for (const auto& [text, box] : WordsOf(Tool(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"),
                                               QStringLiteral("-bbox"), pdfs[0],
                                               QStringLiteral("-")},
                                              "poppler-utils")))
    at[text] = box;
  for (int page = 0; page < 2; ++page) {
    for (int r = 0; r < kRows; ++r) {
      SCOPED_TRACE(testing::Message() << "page " << page << " row " << r);
      const QRectF text = at[QStringLiteral("Товар%1%2").arg(page).arg(r)];
      ASSERT_FALSE(text.isEmpty()) << "the row's text is missing";
      // The frame's sides beside the text, its top and bottom edges 22 and 18 pixels off it.
      const double middle = text.center().y() / kPagePoints;
      EXPECT_TRUE(DarkAt(sheet, 40, middle)) << "no frame's left side";
      EXPECT_TRUE(DarkAt(sheet, 540, middle)) << "no frame's right side";
      EXPECT_TRUE(DarkAt(sheet, 400, middle - 27)) << "no frame's top";
      EXPECT_TRUE(DarkAt(sheet, 400, middle + 27)) << "no frame's bottom";
    }
  }
}

// A cross-tab's pages whose sum cells each hold their count in their lower half, framed, as
// the preview shows them, beside the region's name standing in the middle of the row: a full
// page and a short one. In both enhanced layouts each count stands under its sum at the sum's
// right edge, the frame lines of the region and of the sums go down the whole row, and each
// report page stays one page.
TEST_F(RtfLibreOfficeTest, CrossTabCountsStandUnderTheirSumsOnePageAPage) {
  constexpr int kMonths = 5, kTop = 40, kRow = 44, kLeft = 200, kWide = 110;
  constexpr int kRows[] = {22, 9};
  constexpr int kPages = int(std::size(kRows));
  int regions = 0;
  for (int rows : kRows) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < rows; ++r) {
      const int top = kTop + r * kRow, n = regions++;
      auto region = Text(QString(), QStringLiteral("Регион%1").arg(n), 20, top, kLeft - 20, kRow);
      region->FrameTyp = frAll;
      region->Alignment = jqtaLeft | jqtaMiddle;
      views.push_back(std::move(region));
      for (int m = 0; m < kMonths; ++m) {
        const int left = kLeft + m * kWide;
        auto sum = Text(QString(), QStringLiteral("%1,50").arg(n * 100 + m), left, top, kWide, kRow);
        sum->FrameTyp = frAll;
        sum->Alignment = jqtaRight;
        views.push_back(std::move(sum));
        auto count = Text(QString(), QStringLiteral("%1шт").arg(n * 100 + m), left,
                          top + kRow / 2, kWide, kRow / 2);
        count->FrameTyp = frAll;
        count->Alignment = jqtaRight;
        views.push_back(std::move(count));
      }
    }
    AddViews(std::move(views));
  }
  const QStringList pdfs = LayoutPdfs(QStringLiteral("cross"));
  ASSERT_EQ(pdfs.size(), 2);
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[layout]}, "poppler-utils")
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kPages))));
    std::map<QString, QRectF> at;
    for (const auto& [text, box] : WordsOf(Tool(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-bbox"), pdfs[layout],
                                                 QStringLiteral("-")},
                                                "poppler-utils")))
      at[text] = box;
    const QImage page = FirstPage(pdfs[layout], QStringLiteral("cross-%1").arg(layout));
    ASSERT_FALSE(page.isNull());
    for (int n = 0; n < regions; ++n) {
      SCOPED_TRACE(n);
      const QRectF region = at[QStringLiteral("Регион%1").arg(n)];
      ASSERT_FALSE(region.isEmpty()) << "the region is missing";
      for (int m = 0; m < kMonths; ++m) {
        const QRectF sum = at[QStringLiteral("%1,50").arg(n * 100 + m)];
        const QRectF count = at[QStringLiteral("%1шт").arg(n * 100 + m)];
        ASSERT_FALSE(sum.isEmpty() || count.isEmpty()) << "a sum or its count is missing";
        // The region's name in the middle of the row, the sum at its top.
        EXPECT_NEAR(region.top() - sum.top(), (kRow / 2 - 8) * kPagePoints, 4)
            << "the sum is not on its region's row";
        EXPECT_NEAR(count.top() - sum.top(), kRow / 2 * kPagePoints, 3) << "the count is not under its sum";
        EXPECT_NEAR(count.right(), sum.right(), 3);
        EXPECT_NEAR(sum.right(), (kLeft + (m + 1) * kWide - 2) * kPagePoints, 4);
      }
      // Down the row's lower half, beside the counts: the region's frame lines and the sums'.
      if (n >= kRows[0]) continue;
      const double lower = at[QStringLiteral("%1,50").arg(n * 100)].top() / kPagePoints + kRow / 2 + 6;
      for (int x : {20, kLeft, kLeft + kWide, kLeft + kMonths * kWide})
        EXPECT_TRUE(DarkAt(page, x, lower)) << "no frame line at " << x;
    }
  }
}


// Pages whose objects reach down to the bottom margin, each of a kind a reader may set taller
// than the page has it: rows of type a little taller than their boxes, notes wrapped in boxes
// just tall enough, captions turned 90 degrees beside the rows they name, framed sums holding a
// count in their lower half, a heading in large type, rows of small type closer than the text
// grid, three lines in a box that shows two, each row's picture inside an unfilled rectangle,
// labels three across with codes, two columns with turned captions and codes. In the table RTF,
// both enhanced layouts and the simple RTF's tab stops and table each report page stays one
// page, its last text on it.
TEST_F(RtfLibreOfficeTest, PagesFilledToTheirFootStayOnePageEach) {
  report->Pages->Pages(0)->PageMargins = {36, 36, 36, 36};
  const int height = jqPaperToPixels(2970), foot = height - 36;
  struct Kind {
    const char* name;
    int rowHeight;
    std::function<void(std::vector<std::unique_ptr<TjqView>>&, int row, int top)> add;
  };
  const Kind kinds[] = {
      {"tight", 14,
       [](auto& views, int row, int top) {
         views.push_back(Text(QString(), QStringLiteral("Тесно%1").arg(row), 40, top, 200, 14));
         auto sum = Text(QString(), QStringLiteral("%1,00").arg(row), 240, top, 120, 14);
         sum->Alignment = jqtaRight;
         views.push_back(std::move(sum));
       }},
      {"wrapped", 34,
       [](auto& views, int row, int top) {
         auto note = Text(QString(),
                          QStringLiteral("Примечание %1: цена указана с учётом скидки и доставки")
                              .arg(row),
                          40, top, 230, 34);
         note->Flags |= TjqMemoView::flWordWrap;
         note->FrameTyp = frAll;
         views.push_back(std::move(note));
         views.push_back(Text(QString(), QStringLiteral("Обёрнуто%1").arg(row), 300, top, 120, 17));
       }},
      {"turned", 20,
       [](auto& views, int row, int top) {
         if (row % 5 == 0) {
           auto caption = Text(QString(), QStringLiteral("Раздел %1").arg(row / 5), 10, top, 24, 100);
           caption->Alignment = jqtaLeft | jqtaVertical;
           views.push_back(std::move(caption));
         }
         views.push_back(Text(QString(), QStringLiteral("Повёрнуто%1").arg(row), 40, top, 200, 20));
       }},
      {"overlapping", 30,
       [](auto& views, int row, int top) {
         auto sum = Text(QString(), QStringLiteral("Сумма%1").arg(row), 40, top, 200, 30);
         sum->FrameTyp = frAll;
         views.push_back(std::move(sum));
         auto count = Text(QString(), QStringLiteral("Счёт%1").arg(row), 140, top + 15, 90, 15);
         count->Alignment = jqtaRight;
         views.push_back(std::move(count));
       }},
      {"large", 26,
       [](auto& views, int row, int top) {
         auto head = Text(QString(), QStringLiteral("Крупно%1").arg(row), 40, top, 400, 26);
         head->Font.SetSize(16);
         head->Font.SetStyle(fsBold);
         views.push_back(std::move(head));
       }},
      // Rows of 8-point type 12 pixels apart, closer than the text grid of the simple RTF.
      {"close", 12,
       [](auto& views, int row, int top) {
         auto name = Text(QString(), QStringLiteral("Плотно%1").arg(row), 40, top, 200, 12);
         name->Font.SetSize(8);
         views.push_back(std::move(name));
         auto sum = Text(QString(), QStringLiteral("Плотная%1").arg(row), 240, top, 120, 12);
         sum->Font.SetSize(8);
         sum->Alignment = jqtaRight;
         views.push_back(std::move(sum));
       }},
      // Three lines in a box that shows two of them, as the page clips it.
      {"deep", 30,
       [](auto& views, int row, int top) {
         views.push_back(Text(QString(),
                              QStringLiteral("Строка %1\nвторая строка\nтретья строка").arg(row),
                              40, top, 200, 30));
         views.push_back(Text(QString(), QStringLiteral("Глубоко%1").arg(row), 300, top, 120, 15));
       }},
      // Each row's picture, name and price inside an unfilled rectangle drawn before them.
      {"framed", 56,
       [](auto& views, int row, int top) {
         auto frame = std::make_unique<TjqShapeView>();
         frame->SetBounds(40, top, 500, 54);
         views.push_back(std::move(frame));
         views.push_back(Picture(46, top + 4, 60, 46, 6, 4, clBlue));
         views.push_back(Text(QString(), QStringLiteral("Товар%1").arg(row), 120, top + 4, 200, 18));
         auto price = Text(QString(), QStringLiteral("Цена%1").arg(row), 330, top + 30, 200, 18);
         price->Alignment = jqtaRight;
         views.push_back(std::move(price));
       }},
      // Address labels three across: a rounded frame, the address, a check box, a picture and
      // an EAN-13 code in each.
      {"labels", 170,
       [](auto& views, int row, int top) {
         for (int column = 0; column < 3; ++column)
           AddLabel(views, 12 + 246 * column, top,
                    QStringLiteral("Адрес%1%2").arg(row).arg(QChar(u'а' + column)),
                    QStringLiteral("46012345%1").arg(1000 + row * 3 + column));
       }},
      // Two columns of rows, each with a caption turned 90 degrees every five rows and a
      // code turned 270 degrees beside the rows.
      {"columns", 20,
       [foot](auto& views, int row, int top) {
         for (int column = 0; column < 2; ++column) {
           const int left = 10 + 390 * column;
           if (row % 5 == 0 && top + 100 <= foot) {
             auto caption = Text(QString(), QStringLiteral("Часть %1").arg(row / 5), left, top, 24, 100);
             caption->Alignment = jqtaLeft | jqtaVertical;
             views.push_back(std::move(caption));
             auto code = std::make_unique<TjqBarCodeView>();
             code->SetBounds(left + 300, top, 60, 100);
             code->BarType = bcCode128B;
             code->Rotation = 270;
             code->Memo.SetText(QStringLiteral("C%1").arg(row));
             views.push_back(std::move(code));
           }
           views.push_back(Text(QString(),
                                QStringLiteral("Колонка%1%2").arg(row).arg(QChar(u'а' + column)),
                                left + 30, top, 150, 20));
           auto sum = Text(QString(), QStringLiteral("%1 шт.").arg(row), left + 180, top, 100, 20);
           sum->Alignment = jqtaRight;
           views.push_back(std::move(sum));
         }
       }},
  };
  for (const Kind& kind : kinds) {
    std::vector<std::unique_ptr<TjqView>> views;
    const int rows = (foot - 40) / kind.rowHeight;
    // The first row starts where the last ends on the bottom margin.
    const int first = foot - rows * kind.rowHeight;
    for (int r = 0; r < rows; ++r) kind.add(views, r, first + r * kind.rowHeight);
    AddViews(std::move(views));
  }
  const QStringList last = {QStringLiteral("%1,00"), QStringLiteral("Обёрнуто%1"),
                            QStringLiteral("Повёрнуто%1"), QStringLiteral("Счёт%1"),
                            QStringLiteral("Крупно%1"),   QStringLiteral("Плотная%1"),
                            QStringLiteral("Глубоко%1"),  QStringLiteral("Цена%1"),
                            QStringLiteral("Адрес%1в"),   QStringLiteral("Колонка%1б")};
  const int pages = int(std::size(kinds));
  std::vector<Form> forms = PictureForms();
  forms.push_back({"simple", [] { return std::make_unique<TjqRTFExport>(); }});
  forms.push_back({"simple-table", [] {
                     auto filter = std::make_unique<TjqRTFExport>();
                     filter->ConvertToTable = true;
                     return filter;
                   }});
  const QStringList pdfs = ExportedPdfs(forms, QStringLiteral("foot"));
  ASSERT_EQ(pdfs.size(), qsizetype(forms.size()));
  for (qsizetype f = 0; f < pdfs.size(); ++f) {
    SCOPED_TRACE(forms[size_t(f)].name);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdfs[f]}, "poppler-utils")
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
        << Tool(QStringLiteral("pdfinfo"), {pdfs[f]}, "poppler-utils").toStdString();
    for (int p = 0; p < pages; ++p) {
      SCOPED_TRACE(kinds[p].name);
      const QString number = QString::number(p + 1);
      const QString text = Tool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                 pdfs[f], QStringLiteral("-")},
                                "poppler-utils");
      const int rows = (foot - 40) / kinds[p].rowHeight;
      EXPECT_TRUE(text.contains(last[p].arg(rows - 1))) << "the page's last row is not on it";
    }
  }
}

}  // namespace
}  // namespace quarnel::test
