// The syntax memo driven through real key and mouse events: editing commands, undo, bookmarks,
// search, read-only, the style scanner and what the painted picture shows.
#include "designer/syntax_memo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/graphics/color.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/form.h"

namespace quarnel {
namespace {

QColor Rgb(TColor color) {
  const quint32 c = ColorToRGB(color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

class SyntaxMemoTest : public testing::Test {
 public:
  SyntaxMemoTest() {
    form_.SetClientSize(420, 320);
    memo = new TjqSyntaxMemo(&form_);
    memo->SetBounds(0, 0, 400, 300);
    form_.show();
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    memo->setFocus();
  }

  void Load(const QStringList& lines) { memo->SetLines(lines); }
  QStringList Lines() {
    QStringList result;
    TStrings& lines = memo->GetLines();
    for (int i = 0; i < lines.Count(); ++i) result << lines.Get(i);
    return result;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(memo, key, mods);
  }
  void Type(const QString& text) { QTest::keyClicks(memo, text); }
  // The centre of a text cell.
  QPoint CellPoint(int column, int line) const {
    return QPoint(memo->GutterPixels + (column - 1) * memo->CellWidth + memo->CellWidth / 2,
                  (line - 1) * memo->CellHeight + memo->CellHeight / 2);
  }

  TForm form_;
  TjqSyntaxMemo* memo;
};

struct EditCase {
  const char* name;
  QStringList start;
  QPoint caret;
  std::function<void(SyntaxMemoTest&)> keys;
  QStringList expected;
  QPoint expectedCaret;
};

TEST_F(SyntaxMemoTest, KeySequences) {
  using S = SyntaxMemoTest;
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, int n = 1) {
    return [=](S& t) { t.Key(k, m, n); };
  };
  const std::vector<EditCase> cases = {
      {"typing beyond the text pads with blanks",
       {""},
       {5, 1},
       [](S& t) { t.Type("x"); },
       {"    x"},
       {6, 1}},
      {"Ctrl+Y on the only line empties it",
       {"abc"},
       {2, 1},
       key(Qt::Key_Y, Qt::ControlModifier),
       {""},
       {1, 1}},
      {"Ctrl+Y removes a line before the last",
       {"a", "b", "c"},
       {1, 2},
       key(Qt::Key_Y, Qt::ControlModifier),
       {"a", "c"},
       {1, 2}},
      {"Enter carries the indentation",
       {"    abcdef"},
       {7, 1},
       key(Qt::Key_Return),
       {"    ab", "    cdef"},
       {5, 2}},
      {"Enter under a blank line indents to the caret column",
       {"", "  xy"},
       {3, 2},
       key(Qt::Key_Return),
       {"", "", "  xy"},
       {3, 3}},
      {"Enter replaces a selection",
       {"abcdef"},
       {2, 1},
       [](S& t) {
         t.Key(Qt::Key_Right, Qt::ShiftModifier, 3);
         t.Key(Qt::Key_Return);
       },
       {"a", "ef"},
       {1, 2}},
      {"outdenting 1 and 4 blanks removes one from each",
       {" a", "    b", ""},
       {1, 1},
       [](S& t) {
         t.Key(Qt::Key_Down, Qt::ShiftModifier, 2);
         t.Key(Qt::Key_U, Qt::ControlModifier);
       },
       {"a", "   b", ""},
       {1, 3}},
      {"Ctrl+I indents every selected line by two",
       {"a", "", "b"},
       {1, 1},
       [](S& t) {
         t.Key(Qt::Key_Down, Qt::ShiftModifier, 2);
         t.Key(Qt::Key_End, Qt::ShiftModifier);
         t.Key(Qt::Key_I, Qt::ControlModifier);
       },
       {"  a", "", "  b"},
       {2, 3}},
      {"upward selection deletes like a downward one",
       {"one", "two", "three"},
       {2, 3},
       [](S& t) {
         t.Key(Qt::Key_Up, Qt::ShiftModifier, 2);
         t.Key(Qt::Key_Delete);
       },
       {"ohree"},
       {2, 1}},
      {"upward selection indents like a downward one",
       {"one", "two"},
       {2, 2},
       [](S& t) {
         t.Key(Qt::Key_Up, Qt::ShiftModifier);
         t.Key(Qt::Key_I, Qt::ControlModifier);
       },
       {"  one", "  two"},
       {2, 1}},
      {"Backspace at column 1 joins with the line above",
       {"ab", "cd"},
       {1, 2},
       key(Qt::Key_Backspace),
       {"abcd"},
       {3, 1}},
      {"Backspace on the first non-blank column outdents",
       {"  a", "      b"},
       {7, 2},
       key(Qt::Key_Backspace),
       {"  a", "  b"},
       {3, 2}},
      {"outdenting Backspace with its target right of the caret deletes nothing",
       {"      a", "  b"},
       {3, 2},
       key(Qt::Key_Backspace),
       {"      a", "  b"},
       {3, 2}},
      {"Delete right of the text joins the next line",
       {"ab", "cd"},
       {5, 1},
       key(Qt::Key_Delete),
       {"ab  cd"},
       {5, 1}},
      {"Tab aligns with the next word of the line above",
       {"begin  x := 1;", ""},
       {1, 2},
       key(Qt::Key_Tab),
       {"begin  x := 1;", ""},
       {8, 2}},
      {"Ctrl+Right and Ctrl+Left move by words",
       {"alpha  beta"},
       {1, 1},
       [](S& t) {
         t.Key(Qt::Key_Right, Qt::ControlModifier);
         t.Type("X");
         t.Key(Qt::Key_Left, Qt::ControlModifier);
         t.Type("Y");
       },
       {"alpha  YXbeta"},
       {9, 1}},
  };
  for (const EditCase& row : cases) {
    SCOPED_TRACE(row.name);
    Load(row.start);
    memo->MoveCaret(row.caret.x(), row.caret.y());
    row.keys(*this);
    EXPECT_EQ(Lines(), row.expected);
    EXPECT_EQ(memo->CaretPos(), row.expectedCaret);
  }
}

TEST_F(SyntaxMemoTest, EnterIsOneUndoStep) {
  Load({"  abc def"});
  memo->MoveCaret(4, 1);
  Key(Qt::Key_Right, Qt::ShiftModifier, 2);
  Key(Qt::Key_Return);
  EXPECT_EQ(Lines(), QStringList({"  a", "   def"}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Lines(), QStringList({"  abc def"}));
  EXPECT_EQ(memo->UndoCount(), 0);
}

TEST_F(SyntaxMemoTest, UndoKeepsThe32NewestSnapshots) {
  Load({""});
  Type(QString(33, QLatin1Char('a')));
  EXPECT_EQ(memo->UndoCount(), 32);
  Key(Qt::Key_Z, Qt::ControlModifier, 33);
  // The state before the first character was dropped with the 33rd edit.
  EXPECT_EQ(Lines(), QStringList({"a"}));
  EXPECT_EQ(memo->CaretPos(), QPoint(2, 1));
}

TEST_F(SyntaxMemoTest, UndoRestoresAHundredThousandLines) {
  QStringList big;
  for (int i = 0; i < 100000; ++i) big << QStringLiteral("line %1").arg(i);
  Load(big);
  memo->MoveCaret(3, 100000);
  Type("Z");
  EXPECT_EQ(Lines().at(99999), QStringLiteral("liZne 99999"));
  memo->MoveCaret(1, 99999);
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier, 2);
  EXPECT_EQ(Lines(), big);
  EXPECT_EQ(memo->CaretPos(), QPoint(3, 100000));
}

TEST_F(SyntaxMemoTest, Bookmarks) {
  Load({"a", "b", "c"});
  memo->MoveCaret(1, 2);
  Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->BookmarkLines[3], 1);
  Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->BookmarkLines[3], -1);
  Key(Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->BookmarkLines[5], 1);
  EXPECT_EQ(memo->BookmarkLines[3], -1);
  // Bookmarks follow inserted and removed lines; Ctrl+digit jumps.
  memo->MoveCaret(1, 1);
  Key(Qt::Key_End);
  Key(Qt::Key_Return);
  EXPECT_EQ(memo->BookmarkLines[5], 2);
  memo->MoveCaret(1, 1);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(memo->BookmarkLines[5], 1);
  Key(Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(memo->CaretPos(), QPoint(1, 2));
}

TEST_F(SyntaxMemoTest, SearchAndItsNotice) {
  Load({"find me", "nothing", "Find me too"});
  memo->LastFindText = QStringLiteral("FIND");
  memo->MoveCaret(4, 1);
  Key(Qt::Key_F3);
  // The caret's own line is never searched.
  EXPECT_EQ(memo->CaretPos(), QPoint(1, 3));
  EXPECT_TRUE(memo->Notice().isEmpty());
  Key(Qt::Key_F3);
  EXPECT_EQ(memo->Notice(), QStringLiteral("Text \"FIND\" not found."));
  EXPECT_EQ(memo->CaretPos(), QPoint(1, 3));
  // Any caret move removes the notice.
  Key(Qt::Key_Left);
  EXPECT_TRUE(memo->Notice().isEmpty());

  // Ctrl+F asks for the text and remembers it, even when cancelled.
  memo->MoveCaret(1, 1);
  memo->OnAskFindText = [](QString& text) {
    text = QStringLiteral("too");
    return true;
  };
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(memo->CaretPos(), QPoint(9, 3));
  EXPECT_EQ(memo->LastFindText, QStringLiteral("too"));
}

TEST_F(SyntaxMemoTest, SearchDialogRunsModally) {
  Load({"a", "xyz"});
  QTimer::singleShot(0, [] {
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Search")) dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QTest::keyClicks(edit, QStringLiteral("YZ"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(memo->CaretPos(), QPoint(2, 2));
  EXPECT_EQ(memo->LastFindText, QStringLiteral("YZ"));
}

TEST_F(SyntaxMemoTest, ClipboardAndSelections) {
  Load({"one", "two", "three"});
  memo->MoveCaret(2, 3);
  Key(Qt::Key_Up, Qt::ShiftModifier, 2);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString upward = Clipboard().AsText();
  QTest::mouseClick(memo, Qt::LeftButton, Qt::NoModifier, CellPoint(2, 1));
  Key(Qt::Key_Down, Qt::ShiftModifier, 2);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().AsText(), upward);
  EXPECT_EQ(upward, QStringLiteral("ne\r\ntwo\r\nt"));
  // Paste replaces the selection; Ctrl+X cuts; copy without a selection keeps the clipboard.
  Clipboard().SetAsText(QStringLiteral("X\nY"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Lines(), QStringList({"oX", "Yhree"}));
  EXPECT_EQ(memo->CaretPos(), QPoint(2, 2));
  Key(Qt::Key_Home, Qt::ShiftModifier);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().AsText(), QStringLiteral("Y"));
  EXPECT_EQ(Lines(), QStringList({"oX", "hree"}));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().AsText(), QStringLiteral("Y"));
  // Ctrl+A then typing replaces everything.
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("z");
  EXPECT_EQ(Lines(), QStringList({"z"}));
}

TEST_F(SyntaxMemoTest, ReadOnlyRefusesEveryEdit) {
  const QStringList text = {"begin", "  x := 1;", "end"};
  Load(text);
  memo->SetReadOnly(true);
  Clipboard().SetAsText(QStringLiteral("pasted"));
  memo->MoveCaret(3, 2);
  Type("abc");
  for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab}) Key(k);
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_X, Qt::ControlModifier);
  Key(Qt::Key_Delete, Qt::ShiftModifier);
  Key(Qt::Key_I, Qt::ControlModifier);
  Key(Qt::Key_U, Qt::ControlModifier);
  memo->ReplaceSelection(QStringLiteral("direct"));
  EXPECT_EQ(Lines(), text);
  EXPECT_EQ(memo->UndoCount(), 0);
  // Copy still works.
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().AsText(), QStringLiteral("x := 1;\r\nen"));
}

TEST_F(SyntaxMemoTest, LoadingTextStartsAfresh) {
  Load({"abc"});
  memo->MoveCaret(3, 1);
  Type("x");
  memo->GetLines().SetText(QStringLiteral("new\r\ntext\r\n"));
  EXPECT_EQ(memo->CaretPos(), QPoint(1, 1));
  EXPECT_EQ(memo->UndoCount(), 0);
  memo->GetLines().Clear();
  EXPECT_EQ(Lines(), QStringList({""}));
  // A key handler assigned by the owner runs first and may consume the key.
  int seen = 0;
  memo->OnKeyDown = [&](TObject*, quint16& k, TShiftState) {
    if (k == VK_INSERT) {
      ++seen;
      k = 0;
    }
  };
  Clipboard().SetAsText(QStringLiteral("p"));
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Lines(), QStringList({""}));
}

TEST_F(SyntaxMemoTest, MouseSelectsAndDoubleClickTakesAWord) {
  Load({"alpha beta_1 gamma", "second"});
  QTest::mouseClick(memo, Qt::LeftButton, Qt::NoModifier, CellPoint(4, 1));
  EXPECT_EQ(memo->CaretPos(), QPoint(4, 1));
  QTest::mousePress(memo, Qt::LeftButton, Qt::NoModifier, CellPoint(2, 2));
  QTest::mouseMove(memo, CellPoint(5, 2));
  QMouseEvent move(QEvent::MouseMove, CellPoint(4, 1), memo->mapToGlobal(CellPoint(4, 1)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo, &move);
  QTest::mouseRelease(memo, Qt::LeftButton, Qt::NoModifier, CellPoint(4, 1));
  EXPECT_EQ(memo->SelectedText(), QStringLiteral("ha beta_1 gamma\r\ns"));
  QTest::mouseClick(memo, Qt::LeftButton, Qt::NoModifier, CellPoint(10, 1), 500);
  QTest::mouseDClick(memo, Qt::LeftButton, Qt::NoModifier, CellPoint(10, 1));
  EXPECT_EQ(memo->SelectedText(), QStringLiteral("beta_1"));
  // The right button opens the memo's own menu; its "Cut" acts on the selection.
  QTest::mousePress(memo, Qt::RightButton, Qt::NoModifier, CellPoint(2, 2));
  ASSERT_TRUE(memo->EditMenu->isVisible());
  QStringList items;
  for (QAction* a : memo->EditMenu->actions()) items << a->text();
  EXPECT_EQ(items, QStringList({"Cut", "Copy", "Paste"}));
  memo->EditMenu->actions().at(0)->trigger();
  memo->EditMenu->hide();
  EXPECT_EQ(Clipboard().AsText(), QStringLiteral("beta_1"));
  EXPECT_EQ(Lines(), QStringList({"alpha  gamma", "second"}));
}

// ---- the scanner

struct ScanCase {
  TSyntaxType type;
  const char* text;
  const char* styles;  // per character: 1 text, 3 comment, 4 keyword, 5 string; '.' control
};

TEST_F(SyntaxMemoTest, ScannerTable) {
  const ScanCase cases[] = {
      {stSQL, "'select' x", "1444444111"},
      {stSQL, "a -- b", "113333"},
      {stSQL, "a - b", "11111"},
      {stSQL, "\"s\" /* c */ from", "5551333333314444"},
      {stPascal, "(*)begin", "33344444"},
      {stPascal, "(* a *)begin", "333333344444"},
      {stPascal, "{ open", "333333"},
      {stPascal, "'it''s' x1 1x", "5555555111111"},
      {stPascal, "BEGIN Begin", "44444144444"},
      {stPascal, "\"x\"", "111"},
      {stCpp, "a/b // c", "11113333"},
      {stCpp, "/* x", "3333"},
      {stCpp, "\"open", "55555"},
      {stCpp, "int x = 'c';", "444111111111"},
      {stText, "begin // 'x'", "111111111111"},
  };
  for (const ScanCase& row : cases) {
    SCOPED_TRACE(row.text);
    memo->SetSyntaxType(row.type);
    Load({QString::fromUtf8(row.text)});
    QString got;
    const QString line = memo->StyleLines.Get(0);
    for (QChar c : line) got += QChar('0' + c.unicode());
    EXPECT_EQ(got.toStdString(), std::string(row.styles));
  }
  // Comments and strings across lines: a brace comment runs on, an open string stops.
  memo->SetSyntaxType(stPascal);
  Load({"{ a", "b } end", "'open", "end"});
  EXPECT_EQ(memo->StyleAt(1, 2), jqStyleComment);
  EXPECT_EQ(memo->StyleAt(5, 2), jqStyleKeyword);
  EXPECT_EQ(memo->StyleAt(3, 3), jqStyleString);
  EXPECT_EQ(memo->StyleAt(1, 4), jqStyleKeyword);
  EXPECT_EQ(memo->StyleLines.Count(), 5);
  EXPECT_EQ(memo->StyleLines.Get(4), QStringLiteral(" "));
}

TEST_F(SyntaxMemoTest, KeywordListsAsGiven) {
  memo->SetSyntaxType(stSQL);
  EXPECT_EQ(memo->KeywordList.count(QLatin1Char(',')) + 1, 126);
  memo->SetSyntaxType(stCpp);
  EXPECT_TRUE(memo->KeywordList.startsWith(QStringLiteral("bool,break,case,char,continue,define")));
  EXPECT_EQ(memo->KeywordList.count(QLatin1Char(',')) + 1, 27);
  memo->SetSyntaxType(stPascal);
  EXPECT_EQ(memo->KeywordList.count(QLatin1Char(',')) + 1, 37);
  EXPECT_TRUE(memo->IsKeyword(QStringLiteral("Downto")));
  EXPECT_FALSE(memo->IsKeyword(QStringLiteral("down")));
  memo->SetSyntaxType(stText);
  EXPECT_FALSE(memo->IsKeyword(QStringLiteral("begin")));
}

// ---- the picture

int DarkPixels(const QImage& image, const QRect& rect) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) ++n;
    }
  }
  return n;
}

TEST_F(SyntaxMemoTest, PaintedStyles) {
  EXPECT_TRUE(memo->FixedPitch);
  EXPECT_GT(memo->CellWidth, 1);
  memo->SetSyntaxType(stPascal);
  Load({"begin xxxxx", "// navy comment", "", "last"});
  memo->clearFocus();
  const QImage image = memo->Buffer();
  const int cw = memo->CellWidth, ch = memo->CellHeight, g = memo->GutterPixels;
  // The keyword "begin" is bold: more ink than the same word painted as plain text.
  const int boldInk = DarkPixels(image, QRect(g, 0, 5 * cw, ch));
  memo->SetSyntaxType(stText);
  const int plainInk = DarkPixels(memo->Buffer(), QRect(g, 0, 5 * cw, ch));
  EXPECT_GT(boldInk, plainInk + 10);
  memo->SetSyntaxType(stPascal);
  const QImage styled = memo->Buffer();
  // The comment is navy.
  int navy = 0;
  for (int x = g; x < g + 15 * cw; ++x) {
    for (int y = ch; y < 2 * ch; ++y) {
      if (styled.pixelColor(x, y) == Rgb(clNavy)) ++navy;
    }
  }
  EXPECT_GT(navy, 20);
  EXPECT_TRUE(memo->CommentAttr().Style() & fsItalic);

  // A selected empty line shows the selection colour to the right edge.
  memo->SelectAll();
  const QImage selected = memo->Buffer();
  EXPECT_EQ(selected.pixelColor(g + 20 * cw, 2 * ch + ch / 2), Rgb(clHighlight));
  EXPECT_EQ(selected.pixelColor(memo->ClientRect().Right - 3, 2 * ch + ch / 2), Rgb(clHighlight));

  // A bookmark box in the gutter: black shadow, green face.
  memo->MoveCaret(1, 2);
  Key(Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
  const QImage marked = memo->Buffer();
  EXPECT_EQ(marked.pixelColor(12, ch + 5), Rgb(clBlack));
  EXPECT_EQ(marked.pixelColor(2, ch + 12), Rgb(clGreen));
  EXPECT_EQ(marked.pixelColor(2, 12), Rgb(clBtnFace));

  // The notice bar is maroon across the bottom.
  memo->ShowNotice(QStringLiteral("Line 1/1: error"));
  const QImage notice = memo->Buffer();
  EXPECT_EQ(notice.pixelColor(1, memo->height() - 2), Rgb(clMaroon));
  EXPECT_EQ(notice.pixelColor(memo->width() - 2, memo->height() - 2), Rgb(clMaroon));
}

// Mean x of the dark pixels in rect; comparing the upper and lower halves of upright strokes
// shows whether they lean.
double InkCentre(const QImage& image, const QRect& rect) {
  double sum = 0;
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 160) {
        sum += x;
        ++n;
      }
    }
  }
  return n ? sum / n : 0;
}

TEST_F(SyntaxMemoTest, CommentsLeanRight) {
  Load({"{IIIIIIII}"});
  memo->clearFocus();
  const int cw = memo->CellWidth, ch = memo->CellHeight, g = memo->GutterPixels;
  const QRect upper(g + cw, 0, 8 * cw, ch / 2);
  const QRect lower(g + cw, ch / 2, 8 * cw, ch / 2);
  const auto lean = [&] {
    const QImage image = memo->Buffer();
    return InkCentre(image, upper) - InkCentre(image, lower);
  };
  memo->SetSyntaxType(stText);
  const double upright = lean();
  memo->SetSyntaxType(stPascal);
  const double comment = lean();
  EXPECT_LT(std::abs(upright), 0.5);
  EXPECT_GT(comment, upright + 0.8);
}

TEST_F(SyntaxMemoTest, DropOfATreeNodeInsertsItsText) {
  Load({"SUM()", "second"});
  QTreeWidget tree;
  auto* root = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Orders")));
  auto* node = new QTreeWidgetItem(root, QStringList(QStringLiteral("[Orders.\"Amount\"]")));
  tree.setCurrentItem(node);
  std::unique_ptr<QMimeData> data(
      tree.model()->mimeData({tree.model()->index(0, 0, tree.model()->index(0, 0))}));
  ASSERT_NE(data, nullptr);
  // The toolkit hands a drop only to the widget that took the drag's entry.
  const auto dropAt = [&](const QPoint& at, const QMimeData* mime) {
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(memo, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo, &drop);
    return drop.isAccepted();
  };
  const QPoint at = CellPoint(5, 1);
  EXPECT_TRUE(dropAt(at, data.get()));
  EXPECT_EQ(Lines(), QStringList({"SUM([Orders.\"Amount\"])", "second"}));
  // Past the end of a line the text is padded with blanks up to the drop cell.
  EXPECT_TRUE(dropAt(CellPoint(9, 2), data.get()));
  EXPECT_EQ(Lines()[1], QStringLiteral("second  [Orders.\"Amount\"]"));
  // Plain text is no tree node, and a read-only memo takes nothing.
  QMimeData plain;
  plain.setText(QStringLiteral("plain"));
  EXPECT_FALSE(dropAt(at, &plain));
  // Cut-short or garbled item data inserts nothing.
  const QByteArray whole = data->data(QStringLiteral("application/x-qabstractitemmodeldatalist"));
  for (const QByteArray& bytes : {whole.left(whole.size() / 2), QByteArray(40, '\xff')}) {
    QMimeData broken;
    broken.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), bytes);
    dropAt(at, &broken);
    EXPECT_EQ(Lines()[0], QStringLiteral("SUM([Orders.\"Amount\"])"));
  }
  memo->SetReadOnly(true);
  dropAt(at, data.get());
  EXPECT_EQ(Lines()[0], QStringLiteral("SUM([Orders.\"Amount\"])"));
}

TEST_F(SyntaxMemoTest, WheelScrollsByLines) {
  const auto wheel = [&](int notches) {
    const QPointF at(50, 50);
    QWheelEvent e(at, memo->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo, &e);
  };
  Load({"one", "two"});
  wheel(-3);
  EXPECT_EQ(memo->ScrollOffset.y(), 0);
  QStringList many;
  for (int i = 1; i <= 200; ++i) many << QString::number(i);
  Load(many);
  const int step = memo->LineScroller->singleStep();
  wheel(-2);
  EXPECT_EQ(memo->ScrollOffset.y(), 2 * step);
  wheel(1);
  EXPECT_EQ(memo->ScrollOffset.y(), step);
  wheel(5);
  EXPECT_EQ(memo->ScrollOffset.y(), 0);
  // The caret stays where it was.
  EXPECT_EQ(memo->CaretPos(), QPoint(1, 1));
}

TEST_F(SyntaxMemoTest, ZeroMetricsAndScrolling) {
  QStringList many;
  for (int i = 1; i <= 200; ++i) many << QString::number(i);
  Load(many);
  EXPECT_FALSE(memo->LineScroller->isHidden());
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(memo->CaretPos(), QPoint(4, 200));
  EXPECT_EQ(memo->ScrollOffset.y(), 200 - memo->VisibleCells.y());
  Key(Qt::Key_PageUp);
  EXPECT_EQ(memo->CaretPos().y(), 200 - memo->VisibleCells.y() + 1);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(memo->ScrollOffset, QPoint(0, 0));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(memo->CaretPos().y(), memo->VisibleCells.y());
  // A column far right scrolls both ways at once.
  memo->MoveCaret(300, 150);
  EXPECT_EQ(memo->ScrollOffset.x(), 300 - memo->VisibleCells.x());
  EXPECT_EQ(memo->ScrollOffset.y(), 150 - memo->VisibleCells.y());
  TFont tiny;
  tiny.SetName(QStringLiteral("Courier New"));
  tiny.SetHeight(0);
  memo->SetFont(tiny);
  EXPECT_GE(memo->CellWidth, 1);
  EXPECT_GE(memo->CellHeight, 1);
}

}  // namespace
}  // namespace quarnel
