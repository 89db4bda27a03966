// The rich edit control: defaults, the plain-text switch, window re-creation, the text limit,
// protected text, link clicks, the clipboard formats and printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include "components/rich_edit.h"
#include "platform/printing/file_backend.h"
#include "platform/printing/printer.h"
#include "platform/richtext/rich_formats.h"
#include "platform/rtl/streams.h"
#include "platform/tests/printing/pdf_probe.h"
#include "platform/tests/richtext/richtext_test_support.h"
#include "platform/ui/clipboard.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

TEST(RichEditControl, Defaults) {
  TKzRichEdit edit;
  EXPECT_TRUE(edit.AllowObjects());
  EXPECT_TRUE(edit.AllowInPlace());
  EXPECT_TRUE(edit.AutoURLDetect());
  EXPECT_TRUE(edit.AutoVerbMenu());
  EXPECT_TRUE(edit.HideSelection());
  EXPECT_TRUE(edit.HideScrollBars());
  EXPECT_EQ(edit.LangOptions(), rlAutoFont);
  EXPECT_FALSE(edit.PlainText());
  EXPECT_EQ(edit.ScrollBars(), ssBoth);
  EXPECT_TRUE(edit.SelectionBar());
  EXPECT_EQ(edit.StreamFormat(), sfDefault);
  EXPECT_EQ(edit.StreamMode(), 0u);
  EXPECT_EQ(edit.Title(), QString());
  EXPECT_EQ(edit.UndoLimit(), 100);
  EXPECT_TRUE(edit.WantReturns());
  EXPECT_FALSE(edit.WantTabs());
  EXPECT_TRUE(edit.WordSelection());
  EXPECT_TRUE(edit.WordWrap());
  EXPECT_EQ(edit.Width(), 185);
  EXPECT_EQ(edit.Height(), 89);
  EXPECT_TRUE(edit.PrintPageRect.IsEmpty());
  EXPECT_FALSE(edit.HandleAllocated());
  EXPECT_EQ(RichEditLibraryVersion, 3);
  // The library's start-up registered the rich-text clipboard formats.
  EXPECT_EQ(CF_RTF(), RegisterClipboardFormat(QStringLiteral("Rich Text Format")));
  EXPECT_EQ(CF_RTFNOOBJS(),
            RegisterClipboardFormat(QStringLiteral("Rich Text Format Without Objects")));
  EXPECT_GE(CF_RTF(), 0xC000u);
}

TEST(RichEditControl, PlainTextSwitchAndRecreation) {
  QWidget form;
  TKzRichEdit edit;
  edit.SetParentWidget(&form);
  edit.HandleNeeded();
  edit.SetText(QStringLiteral("keep these characters"));
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  edit.SelectionAttributes().SetStyle(fsBold);
  edit.SetModified(true);
  // Re-creating the window keeps text, formats and the modified flag.
  edit.SetHideScrollBars(false);
  EXPECT_TRUE(edit.HandleAllocated());
  EXPECT_EQ(edit.Text(), QStringLiteral("keep these characters"));
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  EXPECT_EQ(edit.SelectionAttributes().GetStyle(), fsBold);
  EXPECT_TRUE(edit.Modified());
  // Plain text keeps the characters and drops the formats.
  edit.SetPlainText(true);
  EXPECT_EQ(edit.Text(), QStringLiteral("keep these characters"));
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  EXPECT_EQ(edit.SelectionAttributes().GetStyle(), 0);
  EXPECT_EQ(edit.Lines().SaveFormatCode(), SF_TEXT);
}

TEST(RichEditControl, TextLimitAndProtection) {
  TKzRichEdit edit;
  edit.SetMaxLength(0);
  EXPECT_EQ(edit.Engine().MaxLength(), 16777215);
  edit.SetMaxLength(5);
  edit.SetSelText(QStringLiteral("abcdefgh"));
  EXPECT_EQ(edit.Text(), QStringLiteral("abcde"));
  edit.SetMaxLength(0);

  edit.HandleNeeded();
  edit.SetText(QStringLiteral("open LOCK open"));
  edit.SetSelStart(5);
  edit.SetSelLength(4);
  edit.SelectionAttributes().SetProtected(true);
  edit.SetSelStart(6);
  edit.SetSelLength(1);
  edit.SetSelText(QStringLiteral("x"));
  EXPECT_EQ(edit.Text(), QStringLiteral("open LOCK open"));  // refused: nobody allowed it

  int asked = 0;
  edit.OnProtectChange = [&asked](TObject*, int start, int end, bool& allow) {
    ++asked;
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    allow = true;
  };
  edit.SetSelText(QStringLiteral("x"));
  EXPECT_EQ(edit.Text(), QStringLiteral("open LxCK open"));
  EXPECT_EQ(asked, 1);
  // The extended event wins over the plain one.
  int askedEx = 0;
  edit.OnProtectChangeEx = [&askedEx](TObject*, unsigned message, quintptr, qintptr, int, int,
                                      bool& allow) {
    ++askedEx;
    EXPECT_EQ(message, 0x00C2u);  // a replacement of the selection
    allow = false;
  };
  edit.SetSelStart(7);
  edit.SetSelLength(1);
  edit.SetSelText(QStringLiteral("y"));
  EXPECT_EQ(askedEx, 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(edit.Text(), QStringLiteral("open LxCK open"));
}

TEST(RichEditControl, LinkClickOnReleaseOverThePressedLink) {
  TKzRichEdit edit;
  edit.SetText(QStringLiteral("see http://one.example and www.two.example"));
  std::vector<std::pair<QString, TMouseButton>> clicks;
  edit.OnURLClick = [&clicks](TObject*, const QString& url, TMouseButton button) {
    clicks.emplace_back(url, button);
  };
  const int one = edit.FindText(QStringLiteral("one"), 0, -1, 0);
  const int two = edit.FindText(QStringLiteral("two"), 0, -1, 0);
  edit.LinkMouseDown(one, mbLeft);
  EXPECT_TRUE(clicks.empty());  // nothing on the press
  edit.LinkMouseUp(one + 2, mbLeft);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, QStringLiteral("http://one.example"));
  EXPECT_EQ(clicks[0].second, mbLeft);
  edit.LinkMouseDown(one, mbLeft);
  edit.LinkMouseUp(two, mbLeft);  // released over another link
  edit.LinkMouseDown(two, mbRight);
  edit.LinkMouseUp(two, mbLeft);   // another button
  edit.LinkMouseUp(two, mbRight);  // the press was forgotten by the last release
  EXPECT_EQ(clicks.size(), 1u);
  edit.LinkMouseDown(two, mbRight);
  edit.LinkMouseUp(two, mbRight);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].first, QStringLiteral("www.two.example"));

  // Through the window: a real press and release on the link's glyphs.
  QWidget form;
  form.resize(400, 100);
  edit.SetParentWidget(&form);
  edit.SetBounds(0, 0, 400, 100);
  edit.HandleNeeded();
  form.show();
  auto* view = static_cast<QTextEdit*>(edit.Widget());
  QTextCursor c(view->document());
  c.setPosition(one + 2);
  const QPoint at = view->cursorRect(c).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(clicks.size(), 3u);
}

TEST(RichEditControl, TypingInTheWindow) {
  QWidget form;
  form.resize(300, 100);
  TKzRichEdit edit;
  edit.SetParentWidget(&form);
  edit.SetBounds(0, 0, 300, 100);
  edit.HandleNeeded();
  form.show();
  QWidget* view = edit.Widget();
  int selectionChanges = 0;
  edit.OnSelectionChange = [&selectionChanges](TObject*) { ++selectionChanges; };
  QTest::keyClicks(view, QStringLiteral("hello world"));
  EXPECT_EQ(edit.Text(), QStringLiteral("hello world"));
  EXPECT_EQ(edit.SelStart(), 11);
  EXPECT_GT(selectionChanges, 0);
  EXPECT_TRUE(edit.Modified());
  // One typing run is one undo step.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QString());
  QTest::keyClicks(view, QStringLiteral("abc"));
  edit.SetMaxLength(4);
  QTest::keyClicks(view, QStringLiteral("def"));
  EXPECT_EQ(edit.Text(), QStringLiteral("abcd"));
  edit.SetMaxLength(0);
  // Tabs go to the next control unless WantTabs; returns break paragraphs.
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(edit.Text(), QStringLiteral("abcd"));
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClicks(view, QStringLiteral("x"));
  EXPECT_EQ(edit.Text(), QStringLiteral("abcd\r\nx"));
  // Protected text refuses keys too.
  edit.SelectAll();
  edit.SelectionAttributes().SetProtected(true);
  edit.SetSelStart(2);
  std::vector<unsigned> messages;
  edit.OnProtectChangeEx = [&messages](TObject*, unsigned message, quintptr, qintptr, int, int,
                                       bool&) { messages.push_back(message); };
  QTest::keyClick(view, Qt::Key_Delete);
  QTest::keyClick(view, Qt::Key_Backspace);
  QTest::keyClicks(view, QStringLiteral("z"));
  EXPECT_EQ(edit.Text(), QStringLiteral("abcd\r\nx"));
  EXPECT_EQ(messages, (std::vector<unsigned>{0x0100, 0x0100, 0x0102}));  // keys, then a character
  // Cutting protected text is refused too; copying and pasting go through the control.
  edit.SelectAll();
  QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QStringLiteral("abcd\r\nx"));
  EXPECT_TRUE(Clipboard().Data(CF_RTF()).startsWith("{\\rtf1"));
}

// Counts the dark pixels of a rectangle of the window's picture.
int DarkPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  return dark;
}

TEST(RichEditControl, WindowShowsBulletsAtTheFirstLineIndent) {
  QWidget form;
  form.resize(300, 120);
  TKzRichEdit edit;
  edit.SetParentWidget(&form);
  edit.SetBounds(0, 0, 300, 120);
  edit.HandleNeeded();
  edit.SetText(QStringLiteral("bulleted"));
  form.show();
  auto* view = static_cast<QTextEdit*>(edit.Widget());
  // Left of the text, between the window's edge and the text's left indent.
  auto leftOfText = [view]() {
    QTextCursor c(view->document());
    const QRect caret = view->cursorRect(c);
    const QPoint origin = view->viewport()->pos();
    return QRect(origin.x() + 1, origin.y() + caret.top(), caret.left() - 3, caret.height());
  };
  edit.ParagraphAttributes().SetNumbering(1);  // the text moves to the left indent, 10 points
  edit.ParagraphAttributes().SetFirstIndent(0);
  QRect area = leftOfText();
  EXPECT_GT(area.width(), 8);
  EXPECT_GT(DarkPixels(view->grab().toImage(), area), 0);
  edit.ParagraphAttributes().SetNumbering(0);
  edit.ParagraphAttributes().SetFirstIndent(10);  // the same place without a bullet
  EXPECT_EQ(leftOfText(), area);
  EXPECT_EQ(DarkPixels(view->grab().toImage(), area), 0);
}

TEST(RichEditControl, ResizeRequestAndFormattingRect) {
  TKzRichEdit edit;
  edit.SetBounds(0, 0, 200, 40);
  std::vector<TRect> requests;
  edit.OnResizeRequest = [&requests](TObject*, const TRect& rect) { requests.push_back(rect); };
  edit.SetText(QStringLiteral("one"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Width(), 200);
  const int oneLine = requests[0].Height();
  EXPECT_GT(oneLine, 5);
  edit.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_GE(requests[1].Height(), 3 * oneLine - 2);
  edit.SetText(QStringLiteral("uno\r\ndos\r\ntres"));
  EXPECT_EQ(requests.size(), 2u);  // the same height asks nothing

  edit.SetRect(TRect(10, 5, 150, 35));
  EXPECT_EQ(edit.FormattingRect(), TRect(10, 5, 150, 35));
  edit.HandleNeeded();
  auto* view = static_cast<QTextEdit*>(edit.Widget());
  // The selection bar (8 pixels, on by default) lies left of the formatting rectangle.
  EXPECT_EQ(view->viewport()->geometry().left(), view->frameWidth() + 8 + 10);
}

// The selection bar selects whole lines; WordSelection makes a drag that leaves its first word
// select whole words.
TEST(RichEditControl, SelectionBarAndWordSelectionUnderTheMouse) {
  QWidget form;
  form.resize(400, 120);
  TKzRichEdit edit;
  edit.SetParentWidget(&form);
  edit.SetBounds(0, 0, 400, 120);
  edit.SetText(QStringLiteral("alpha beta gamma\r\nsecond line"));
  form.show();
  auto view = [&] {
    edit.HandleNeeded();
    return static_cast<QTextEdit*>(edit.Widget());
  };
  auto at = [&](int position) {
    QTextCursor c(view()->document());
    c.setPosition(position);
    return view()->cursorRect(c).center();
  };
  auto drag = [&](int from, int to) {
    QWidget* port = view()->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(from));
    QMouseEvent move(QEvent::MouseMove, QPointF(at(to)), port->mapToGlobal(QPointF(at(to))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(to));
  };
  struct Row {
    const char* name;
    bool wordSelection;
    int from, to;
    int selStart, selLength;
  } rows[] = {
      {"words on, across words", true, 2, 8, 0, 10},    // "alpha beta"
      {"words on, backwards", true, 8, 2, 0, 10},       // the same words
      {"words on, inside one word", true, 1, 4, 1, 3},  // characters
      {"words off, across words", false, 2, 8, 2, 6},   // characters
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    edit.SetWordSelection(row.wordSelection);
    // No press may land in a selection, which would start dragging the text.
    edit.SetSelStart(28);
    edit.SetSelLength(0);
    drag(row.from, row.to);
    EXPECT_EQ(edit.SelStart(), row.selStart);
    EXPECT_EQ(edit.SelLength(), row.selLength);
  }

  // A press in the bar beside the second line selects that line; a drag up takes the first too.
  QTextEdit* v = view();
  const int barX = v->viewport()->geometry().left() - 4;
  const QPoint second(barX, v->viewport()->y() + at(20).y());
  const QPoint first(barX, v->viewport()->y() + at(2).y());
  QWidget* bar = v->childAt(second);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar, v->viewport());
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFrom(v, second));
  EXPECT_EQ(edit.SelText(), QStringLiteral("second line"));
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFrom(v, second));
  QMouseEvent up(QEvent::MouseMove, QPointF(bar->mapFrom(v, first)),
                 bar->mapToGlobal(QPointF(bar->mapFrom(v, first))), Qt::NoButton, Qt::LeftButton,
                 Qt::NoModifier);
  QApplication::sendEvent(bar, &up);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFrom(v, first));
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_TRUE(edit.SelText().startsWith(QStringLiteral("alpha beta gamma")));
  EXPECT_TRUE(edit.SelText().endsWith(QStringLiteral("second line")));

  // Without the bar the text starts at the frame and a press there is a press in the text.
  edit.SetSelectionBar(false);
  v = view();
  EXPECT_EQ(v->viewport()->geometry().left(), v->frameWidth());
  EXPECT_EQ(v->childAt(QPoint(v->frameWidth() + 1, v->viewport()->y() + at(20).y())),
            v->viewport());
}

TEST(RichEditControl, SaveClipboardAtTheEnd) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    int asked = 0;
    {
      TKzRichEdit edit;
      edit.SetText(QStringLiteral("copied"));
      edit.SelectAll();
      edit.CopyToClipboard();
      edit.OnSaveClipboard = [&](TObject*, int objects, int chars, bool& save) {
        ++asked;
        EXPECT_EQ(objects, 0);
        EXPECT_EQ(chars, 6);
        save = keep;
      };
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Clipboard().AsText(), keep ? QStringLiteral("copied") : QString());
  }
}

TEST(RichEditControl, UndoThroughTheControl) {
  TKzRichEdit edit;
  edit.SetSelText(QStringLiteral("first"));
  edit.SetSelStart(5);
  edit.SetSelText(QStringLiteral(" second"));
  EXPECT_TRUE(edit.CanUndo());
  EXPECT_TRUE(edit.Undo());
  EXPECT_EQ(edit.Text(), QStringLiteral("first"));
  edit.SetUndoLimit(1);
  edit.SetSelText(QStringLiteral("x"));
  EXPECT_FALSE(edit.CanUndo());  // one level only: a selection replacement is not undoable
}

TEST(RichEditControl, SelectionAndClipboard) {
  TKzRichEdit edit;
  edit.SetText(QStringLiteral("alpha\r\nbeta"));
  edit.SetSelStart(3);
  edit.SetSelLength(4);
  EXPECT_EQ(edit.SelText(), QStringLiteral("ha\rb"));
  QChar buffer[3];
  EXPECT_EQ(edit.GetSelTextBuf(buffer, 3), 3);
  EXPECT_EQ(QString(buffer, 3), QStringLiteral("ha\r"));
  EXPECT_EQ(edit.CaretPos(), TPoint(1, 1));
  EXPECT_EQ(edit.SelectionType(), stText | stMultiChar);
  edit.CopyToClipboard();
  EXPECT_TRUE(Clipboard().Data(CF_RTF()).startsWith("{\\rtf1"));
  edit.SetSelStart(edit.GetTextLen());
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), QStringLiteral("alpha\r\nbetaha\r\nb"));
}

TEST(RichEditControl, PrintDocumentPageByPage) {
  if (!test::PopplerAvailable()) GTEST_SKIP() << "poppler-utils are not installed";
  const QString dir = test::scratchDir();
  TFilePrintBackend backend(dir);
  backend.AddPrinter(TFilePrintBackend::StandardPrinter(QStringLiteral("Office")));
  backend.SetDefaultPrinter(QStringLiteral("Office"));
  TPrinter printer(backend);
  TPrinterScope scope(printer);

  TKzRichEdit edit;
  edit.SetText(QStringLiteral("One page only"));
  edit.PrintDocument(QStringLiteral("Short"));
  ASSERT_EQ(backend.Jobs().size(), 1u);
  EXPECT_EQ(backend.Jobs()[0].Title, QStringLiteral("Short"));
  EXPECT_EQ(backend.Jobs()[0].Pages, 1);

  QString text;
  for (int i = 0; i < 160; ++i) text += QStringLiteral("Строка номер %1\r\n").arg(i);
  edit.SetText(text);
  edit.PrintDocument(QStringLiteral("Long"));
  ASSERT_EQ(backend.Jobs().size(), 2u);
  const TFilePrintJobRecord job = backend.Jobs()[1];
  EXPECT_GT(job.Pages, 1);
  EXPECT_EQ(int(test::PdfPages(job.FileName).size()), job.Pages);
  const QString printed = test::RunTool(
      QStringLiteral("pdftotext"), {QStringLiteral("-layout"), job.FileName, QStringLiteral("-")});
  // Every line once, in order, on one page or the next.
  int from = 0;
  for (int i = 0; i < 160; ++i) {
    const QString line = QStringLiteral("Строка номер %1").arg(i);
    const qsizetype at = printed.indexOf(line + QLatin1Char('\n'), from);
    ASSERT_GE(at, 0) << line.toStdString();
    from = int(at + line.size());
  }
  EXPECT_EQ(printed.count(QLatin1Char('\f')), job.Pages);

  // A page rectangle in printer pixels makes more pages.
  edit.PrintPageRect = TRect(0, 0, 2000, 1500);
  edit.PrintDocument(QStringLiteral("Small"));
  EXPECT_GT(backend.Jobs()[2].Pages, job.Pages);
}

}  // namespace
}  // namespace quarnel
