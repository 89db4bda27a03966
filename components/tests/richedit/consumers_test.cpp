// What other programs make of our RTF, and what we make of theirs: LibreOffice (headless, with a
// private profile made ready for a quick start) and unrtf read what the rich edit writes; RTF that
// LibreOffice writes from small HTML documents loads with the same text, fonts, sizes,
// alignment and bullets. LibreOffice starts slowly, so every conversion of a direction runs in
// one call.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include "components/rich_edit.h"
#include "components/tests/richedit/rich_edit_test_support.h"
#include "platform/richtext/rich_formats.h"
#include "platform/rtl/streams.h"
#include "platform/tests/richtext/richtext_test_support.h"
#include "tests/common/soffice.h"

namespace quarnel {
namespace {

// LibreOffice runs as one instance on a profile it has set up before (see soffice.h).
[[maybe_unused]] const bool kSofficeResident = test::KeepSofficeResident();

QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

QString ReadUtf8(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// The visible text of an HTML page, blanks collapsed.
QString HtmlText(const QString& html) {
  QTextDocument doc;
  doc.setHtml(html);
  return doc.toPlainText().simplified();
}

bool Has(const QString& html, const QString& pattern) {
  return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
      .match(html)
      .hasMatch();
}

// A document with Cyrillic and Latin text, the four styles, sizes, colours, alignments,
// indents, a bullet, tabs and a picture, made through the control's own operations.
void BuildDocument(TKzRichEdit& edit) {
  edit.HandleNeeded();
  edit.SetText(
      QStringLiteral("Отчёт Report\r\nBold Italic Under Strike\r\nRight side\r\n"
                     "Bullet point\r\nIndented paragraph\r\nTabs\there\r\nPicture: "));
  auto select = [&edit](const char* what) {
    const QString text = QString::fromUtf8(what);
    edit.SetSelStart(edit.FindText(text, 0, -1, stMatchCase));
    edit.SetSelLength(int(text.size()));
  };
  select("Отчёт Report");
  edit.SelectionAttributes().SetName(QStringLiteral("Times New Roman"));
  edit.SelectionAttributes().SetSize(16);
  edit.SelectionAttributes().SetColor(clRed);
  edit.ParagraphAttributes().SetAlignment(2);
  const struct {
    const char* word;
    TFontStyles style;
  } styles[] = {
      {"Bold", fsBold}, {"Italic", fsItalic}, {"Under", fsUnderline}, {"Strike", fsStrikeOut}};
  for (const auto& s : styles) {
    select(s.word);
    edit.SelectionAttributes().SetStyle(s.style);
  }
  select("Right side");
  edit.ParagraphAttributes().SetAlignment(1);
  select("Bullet point");
  edit.ParagraphAttributes().SetNumbering(1);
  select("Indented paragraph");
  edit.ParagraphAttributes().SetFirstIndent(36);
  edit.ParagraphAttributes().SetLeftIndent(0);
  select("Tabs");
  edit.ParagraphAttributes().SetTab(0, 72);
  // The picture is pasted as RTF, as a user's paste would bring it.
  const QByteArray png = test::EncodedPicture(QSize(8, 6), Qt::blue, "PNG");
  edit.SetSelStart(edit.GetTextLen());
  edit.SetStreamMode(smSelection);
  Load(edit,
       "{\\rtf1{\\pict\\pngblip\\picw8\\pich6\\picwgoal480\\pichgoal360 " + png.toHex() + "}}");
  edit.SetStreamMode(0);
}

TEST(RichEditConsumers, OurRtfInLibreOfficeAndUnrtf) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const QString dir = test::scratchDir();
  TKzRichEdit edit;
  BuildDocument(edit);
  const QByteArray rtf = Save(edit);
  EXPECT_EQ(edit.Lines().Count(), 7);

  // Write, read, write gives the same bytes.
  TKzRichEdit again;
  Load(again, rtf);
  EXPECT_EQ(Save(again).toStdString(), rtf.toStdString());

  QFile out(dir + QStringLiteral("/ours.rtf"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(rtf);
  out.close();

  test::SofficeConvert({dir + QStringLiteral("/ours.rtf")}, QStringLiteral("html"),
                       QStringLiteral("html"), dir);
  const QString html = ReadUtf8(dir + QStringLiteral("/ours.html"));
  ASSERT_FALSE(html.isEmpty());
  SCOPED_TRACE(html.toStdString());
  const QString text = HtmlText(html);
  for (const char* part : {"Отчёт Report", "Bold Italic Under Strike", "Right side", "Bullet point",
                           "Indented paragraph", "Tabs", "here", "Picture:"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
  EXPECT_TRUE(Has(html, QStringLiteral("<p align=\"center\"[^>]*>(<[^>]+>|\\s)*Отчёт")));
  EXPECT_TRUE(Has(html, QStringLiteral("#ff0000")));
  EXPECT_TRUE(Has(html, QStringLiteral("font-size: 16pt")));
  EXPECT_TRUE(Has(html, QStringLiteral("Times New Roman")));
  EXPECT_TRUE(Has(html, QStringLiteral("<b>Bold</b>")));
  EXPECT_TRUE(Has(html, QStringLiteral("<i>(<[^>]+>)*Italic")));
  EXPECT_TRUE(Has(html, QStringLiteral("<u>(<[^>]+>)*Under")));
  EXPECT_TRUE(Has(html, QStringLiteral("<strike>(<[^>]+>)*Strike")));
  EXPECT_TRUE(Has(html, QStringLiteral("<p align=\"right\"[^>]*>(<[^>]+>|\\s)*Right\\s+side")));
  EXPECT_TRUE(Has(html, QStringLiteral("<li>(<[^>]+>|\\s)*Bullet\\s+point")));
  // Half an inch, which LibreOffice writes in the unit of the user's locale.
  EXPECT_TRUE(
      Has(html, QStringLiteral("margin-left: (0\\.5in|1\\.27cm)[^>]*>(<[^>]+>|\\s)*Indented")));
  EXPECT_TRUE(Has(html, QStringLiteral("<img ")));

  QProcess unrtf;
  unrtf.setWorkingDirectory(dir);  // it writes the pictures beside itself
  unrtf.start(QStringLiteral("unrtf"),
              {QStringLiteral("--html"), dir + QStringLiteral("/ours.rtf")});
  ASSERT_TRUE(unrtf.waitForFinished(60000));
  const QString runs = QString::fromUtf8(unrtf.readAllStandardOutput());
  SCOPED_TRACE(runs.toStdString());
  EXPECT_TRUE(HtmlText(runs).contains(QStringLiteral("Отчёт Report")));
  EXPECT_TRUE(Has(runs, QStringLiteral("<b>(<[^>]+>)*Bold</")));
  EXPECT_TRUE(Has(runs, QStringLiteral("<i>Italic</i>")));
  EXPECT_TRUE(Has(runs, QStringLiteral("<u>Under</u>")));
  EXPECT_TRUE(Has(runs, QStringLiteral("<s>Strike")));
  EXPECT_TRUE(Has(runs, QStringLiteral("font-size:16pt")));
  EXPECT_TRUE(Has(runs, QStringLiteral("#ff0000")));
  EXPECT_TRUE(Has(runs, QStringLiteral("<center>")));
  EXPECT_TRUE(Has(runs, QStringLiteral("<div align=\"right\">\\s*Right side")));
  EXPECT_TRUE(Has(runs, QStringLiteral("&bull;[^<]*Bullet point")));
}

TEST(RichEditConsumers, LibreOfficeRtfLoads) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const QString dir = test::scratchDir();
  for (const char* name : {"styles.html", "bullets.html"})
    QFile::copy(test::dataPath(QString::fromLatin1(name)), dir + QLatin1Char('/') + name);
  test::SofficeConvert({dir + QStringLiteral("/styles.html"), dir + QStringLiteral("/bullets.html")},
                       QStringLiteral("rtf:Rich Text Format"), QStringLiteral("rtf"), dir,
                       QStringLiteral("HTML (StarWriter)"));
  ASSERT_FALSE(HasFailure());

  TKzRichEdit edit;
  edit.HandleNeeded();
  edit.Lines().LoadFromFile(dir + QStringLiteral("/styles.rtf"));
  ASSERT_GE(edit.Lines().Count(), 3);
  EXPECT_EQ(edit.Lines().Get(0), QStringLiteral("Заголовок отчёта"));
  EXPECT_EQ(edit.Lines().Get(1), QStringLiteral("Обычный курсив and underlined text"));
  EXPECT_EQ(edit.Lines().Get(2), QStringLiteral("Right side"));
  struct Row {
    const char* name;
    const char* word;
    QString face;
    int size;
    TFontStyles style;
    int alignment;
  } rows[] = {
      {"title", "Заголовок", QStringLiteral("Arial"), 14, fsBold, 2},
      {"body", "Обычный", QStringLiteral("Times New Roman"), 12, 0, 0},
      {"italic", "курсив", QStringLiteral("Times New Roman"), 12, fsItalic, 0},
      {"underlined", "underlined", QStringLiteral("Times New Roman"), 12, fsUnderline, 0},
      {"right", "Right", QStringLiteral("Arial"), 10, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString word = QString::fromUtf8(row.word);
    edit.SetSelStart(edit.FindText(word, 0, -1, stMatchCase));
    edit.SetSelLength(int(word.size()));
    EXPECT_EQ(edit.SelectionAttributes().GetName(), row.face);
    EXPECT_EQ(edit.SelectionAttributes().GetSize(), row.size);
    EXPECT_EQ(edit.SelectionAttributes().GetStyle(), row.style);
    EXPECT_EQ(edit.ParagraphAttributes().GetAlignment(), row.alignment);
  }

  edit.Lines().LoadFromFile(dir + QStringLiteral("/bullets.rtf"));
  ASSERT_GE(edit.Lines().Count(), 4);
  const QString lines[] = {QStringLiteral("Before the list"), QStringLiteral("First bullet"),
                           QStringLiteral("Второй пункт"), QStringLiteral("After the list")};
  const int bullets[] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(edit.Lines().Get(i), lines[i]);
    edit.SetSelStart(edit.FindText(lines[i], 0, -1, stMatchCase));
    EXPECT_EQ(edit.ParagraphAttributes().GetNumbering(), bullets[i]);
  }
}

}  // namespace
}  // namespace quarnel
