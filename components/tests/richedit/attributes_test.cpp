// Character and paragraph attributes of the rich edit: points in, twips inside.
#include <gtest/gtest.h>

#include "components/rich_edit.h"
#include "components/tests/library_environment.h"
#include "platform/richtext/rich_attributes.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/streams.h"
#include "platform/tests/richtext/richtext_test_support.h"

namespace quarnel {
namespace {

TEST(RichEditAttributes, CharacterRows) {
  TKzRichEdit edit;
  // Without a window the attributes read empty and writes are lost.
  EXPECT_EQ(edit.SelectionAttributes().GetName(), QString());
  EXPECT_EQ(edit.SelectionAttributes().GetSize(), 0);
  edit.SelectionAttributes().SetSize(30);
  edit.HandleNeeded();
  edit.SetText(QStringLiteral("some text"));
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  EXPECT_NE(edit.SelectionAttributes().GetSize(), 30);

  struct Row {
    const char* name;
    std::function<void(TKzTextAttributes&)> write;
    std::function<void(TKzTextAttributes&)> check;
  } rows[] = {
      {"size in points, twips inside", [](TKzTextAttributes& a) { a.SetSize(12); },
       [&edit](TKzTextAttributes& a) {
         EXPECT_EQ(a.GetSize(), 12);
         EXPECT_EQ(ReadCharRecord(edit.Engine(), atSelected).Height, 240);
       }},
      {"face name cut at 32",
       [](TKzTextAttributes& a) { a.SetName(QString(40, QLatin1Char('F'))); },
       [](TKzTextAttributes& a) { EXPECT_EQ(a.GetName(), QString(32, QLatin1Char('F'))); }},
      {"styles", [](TKzTextAttributes& a) { a.SetStyle(fsBold | fsStrikeOut); },
       [](TKzTextAttributes& a) { EXPECT_EQ(a.GetStyle(), fsBold | fsStrikeOut); }},
      {"colour", [](TKzTextAttributes& a) { a.SetColor(clRed); },
       [](TKzTextAttributes& a) { EXPECT_EQ(a.Color(), clRed); }},
      {"window-text colour is automatic", [](TKzTextAttributes& a) { a.SetColor(clWindowText); },
       [](TKzTextAttributes& a) { EXPECT_EQ(a.Color(), clWindowText); }},
      {"character set", [](TKzTextAttributes& a) { a.SetCharset(ANSI_CHARSET); },
       [](TKzTextAttributes& a) { EXPECT_EQ(a.Charset(), ANSI_CHARSET); }},
      {"pitch alone changes nothing", [](TKzTextAttributes& a) { a.SetPitch(fpFixed); },
       [](TKzTextAttributes& a) { EXPECT_EQ(a.Pitch(), fpDefault); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.write(edit.SelectionAttributes());
    row.check(edit.SelectionAttributes());
  }

  // 10.5 points (210 twips) read back as 10.
  TMemoryStream rtf;
  rtf.WriteBytes("{\\rtf1 {\\fs21 half}}");
  rtf.SetPosition(0);
  edit.Lines().LoadFromStream(rtf);
  edit.SetSelStart(0);
  edit.SetSelLength(2);
  EXPECT_EQ(edit.SelectionAttributes().GetSize(), 10);
}

TEST(RichEditAttributes, FontAssignmentBothWays) {
  TKzRichEdit edit;
  edit.HandleNeeded();
  edit.SetText(QStringLiteral("abc"));
  edit.SelectAll();
  TFont font;
  font.SetName(QStringLiteral("Courier New"));
  font.SetSize(14);
  font.SetStyle(fsItalic | fsUnderline);
  font.SetColor(clBlue);
  font.SetCharset(RUSSIAN_CHARSET);
  edit.SelectionAttributes().Assign(font);
  TFont back;
  edit.SelectionAttributes().AssignTo(back);
  EXPECT_EQ(back.Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(back.Size(), 14);
  EXPECT_EQ(back.Style(), fsItalic | fsUnderline);
  EXPECT_EQ(back.Color(), clBlue);
  EXPECT_EQ(back.Charset(), RUSSIAN_CHARSET);

  // The platform's rich edit attributes: no size travels.
  TRichEdit other;
  other.SetText(QStringLiteral("xyz"));
  other.Engine().SetSelection(0, 3);
  edit.SelectionAttributes().AssignTo(other.SelAttributes());
  EXPECT_EQ(other.SelAttributes().Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(other.SelAttributes().Style(), fsItalic | fsUnderline);
  EXPECT_NE(other.SelAttributes().Size(), 14);
  other.SelAttributes().SetName(QStringLiteral("Arial"));
  edit.SelectionAttributes().Assign(other.SelAttributes());
  EXPECT_EQ(edit.SelectionAttributes().GetName(), QStringLiteral("Arial"));
  EXPECT_EQ(edit.SelectionAttributes().GetSize(), 14);

  // The control's font becomes its default attributes.
  edit.Font().SetName(QStringLiteral("Times New Roman"));
  EXPECT_EQ(edit.DefaultAttributes().GetName(), QStringLiteral("Times New Roman"));
}

TEST(RichEditAttributes, ParagraphRows) {
  TKzRichEdit edit;
  EXPECT_EQ(edit.ParagraphAttributes().GetAlignment(), -1);  // no window yet
  edit.SetText(QStringLiteral("one\r\ntwo"));
  edit.ParagraphAttributes().SetLeftIndent(4);  // creates the window
  EXPECT_TRUE(edit.HandleAllocated());
  EXPECT_EQ(edit.ParagraphAttributes().GetLeftIndent(), 4);
  edit.ParagraphAttributes().SetNumbering(1);
  EXPECT_EQ(edit.ParagraphAttributes().GetLeftIndent(), 10);
  EXPECT_EQ(edit.ParagraphAttributes().GetNumbering(), 1);
  edit.ParagraphAttributes().SetNumbering(0);
  EXPECT_EQ(edit.ParagraphAttributes().GetLeftIndent(), 0);

  edit.ParagraphAttributes().SetFirstIndent(18);
  edit.ParagraphAttributes().SetRightIndent(7);
  EXPECT_EQ(edit.ParagraphAttributes().GetFirstIndent(), 18);
  EXPECT_EQ(edit.ParagraphAttributes().GetRightIndent(), 7);

  EXPECT_EQ(edit.ParagraphAttributes().TabCount(), 0);
  edit.ParagraphAttributes().SetTab(0, 36);
  EXPECT_EQ(edit.ParagraphAttributes().TabCount(), 1);
  EXPECT_EQ(edit.ParagraphAttributes().Tab(0), 36);

  struct Row {
    const char* name;
    bool rightToLeft;
    int set;
    int reads;
  } rows[] = {
      {"centre", false, 2, 2},
      {"right", false, 1, 1},
      {"justified", false, 3, 3},
      {"rtl centre stays", true, 2, 2},
      {"rtl left shows right", true, 0, 1},
      {"rtl right shows left", true, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    edit.SetRightToLeft(row.rightToLeft);
    edit.ParagraphAttributes().SetAlignment(row.set);
    EXPECT_EQ(edit.ParagraphAttributes().GetAlignment(), row.reads);
  }
  edit.SetRightToLeft(false);

  // To and from the platform's paragraph attributes; justified becomes left.
  TRichEdit other;
  other.SetText(QStringLiteral("p"));
  edit.ParagraphAttributes().SetAlignment(3);
  edit.ParagraphAttributes().AssignTo(other.Paragraph());
  EXPECT_EQ(other.Paragraph().Alignment(), taLeftJustify);
  EXPECT_EQ(other.Paragraph().FirstIndent(), 18);
  EXPECT_EQ(other.Paragraph().Tab(0), 36);
  other.Paragraph().SetAlignment(taCenter);
  other.Paragraph().SetNumbering(nsBullet);
  edit.ParagraphAttributes().Assign(other.Paragraph());
  EXPECT_EQ(edit.ParagraphAttributes().GetAlignment(), 2);
  EXPECT_EQ(edit.ParagraphAttributes().GetNumbering(), 1);
}

}  // namespace
}  // namespace quarnel
