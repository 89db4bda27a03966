// The designer window's property window: the properties the selection shares, values in the
// designer's units, changes applied with one undo step, and the page's own properties.
#include <QLineEdit>
#include <QTemporaryDir>

#include "designer/insp_form.h"
#include "designer/tests/editing_support.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/line_view.h"
#include "engine/views/picture_view.h"
#include "platform/rtl/formatting.h"

namespace quarnel::test {
namespace {

class CommonPropertiesTest : public EditingTestBase {
 protected:
  TjqInspForm& Insp() { return *form->InspForm; }
  int Row(const QString& name) {
    for (int i = 0; i < Insp().RowCount(); ++i)
      if (Insp().RowName(i) == name) return i;
    return -1;
  }
  QString Text(const QString& name) { return Insp().RowText(Row(name)); }
  TjqView* Line(const QString& name, int x, int y, int w) {
    auto line = std::make_unique<TjqLineView>();
    line->Name = name;
    line->SetBounds(x, y, w, 1);
    TjqView* result = line.get();
    page->Add(std::move(line));
    return result;
  }
  // Types text into the row as the user does and presses Enter.
  void Type(const QString& name, const QString& text) {
    ASSERT_GE(Row(name), 0) << name.toStdString();
    Insp().SelectRow(Row(name));
    Insp().Edit1->setText(text);
    Insp().Edit1->setModified(true);
    QTest::keyClick(Insp().Edit1, Qt::Key_Return);
  }
};

// One row as the property window shows it.
struct ShownRow {
  QString name, text;
  quint16 kind = 0;
  QStringList choices;
  bool editor = false;
  bool operator==(const ShownRow&) const = default;
};

void PrintTo(const ShownRow& row, std::ostream* os) {
  *os << row.name.toStdString() << "=" << row.text.toStdString() << " kind " << row.kind
      << (row.editor ? " editor" : "");
}

// The rows by the plain reading (it declares the properties again, so it runs after the rows
// shown were taken): every object declares its properties and is asked for every
// row's value by name, the values turned into text and compared one by one.
std::vector<ShownRow> PlainRows(TjqDesignerForm& form, TjqPage& page) {
  std::vector<TjqObject*> objects;
  for (TjqView* view : jqSelectedViews(&page)) objects.push_back(view);
  if (objects.empty()) objects.push_back(&page);
  const bool several = objects.size() > 1;
  QStringList names;
  for (size_t k = 0; k < objects.size(); ++k) {
    objects[k]->DefineProperties();
    QStringList own;
    for (const auto& rec : objects[k]->PropertyList())
      if (rec->KindBits != 0) own << rec->PropertyName;
    if (k == 0)
      names = own;
    else
      names.removeIf([&](const QString& n) { return !own.contains(n); });
    if (several)
      names.removeIf([&](const QString& n) {
        const TjqPropRec* rec = objects[k]->FindPropRec(n);
        return rec && (rec->KindBits & jqpkSingle);
      });
  }
  names.sort();
  const bool inUnits = form.Units != 0 && page.PageKind == ptReport;
  std::vector<ShownRow> rows;
  for (const QString& name : names) {
    QString common = QStringLiteral("-");
    for (TjqObject* object : objects) {
      const TjqPropRec* rec = object->FindPropRec(name);
      if (!rec) continue;
      QString value;
      if ((rec->KindBits & jqpkEditor) && !(rec->KindBits & jqpkString)) {
        value = QLatin1Char('(') + name + QLatin1Char(')');
      } else {
        if (common.isEmpty()) continue;
        value = VarToStr(object->GetPropValue(name));
        if (value != common && common != u"-") value.clear();
      }
      common = value;
    }
    const TjqPropRec* rec = objects.back()->FindPropRec(name);
    quint16 kind = rec->KindBits;
    if ((kind & jqpkSize) && !common.isEmpty()) {
      const double pixels = jqStrToFloat(common);
      common = inUnits ? FloatToStrF(form.PixelsToUnits(pixels), TFloatFormat::ffFixed, 4, 2)
                       : FloatToStrF(pixels, TFloatFormat::ffGeneral, 4, 0);
    }
    if (kind == jqpkSize) kind |= inUnits ? jqpkFloat : jqpkInteger;
    TProp prop(Variant(common), kind, rec->ChoiceNames.get(), rec->ChoiceValues, {});
    rows.push_back({name, prop.ValueText, kind,
                    rec->ChoiceNames ? rec->ChoiceNames->ToStringList() : QStringList(),
                    bool(rec->EditorHook)});
  }
  return rows;
}

std::vector<ShownRow> ShownRows(TjqInspForm& insp) {
  std::vector<ShownRow> shown;
  for (int i = 0; i < insp.RowCount(); ++i) {
    const TProp& prop = *insp.RowList[size_t(i)].second;
    shown.push_back({insp.RowName(i), prop.ValueText, prop.KindBits,
                     prop.ChoiceNames ? prop.ChoiceNames->ToStringList() : QStringList(),
                     bool(prop.EditorMethod)});
  }
  return shown;
}

TEST_F(CommonPropertiesTest, RowsAreThoseOfThePlainReading) {
  TjqBandView* title = Band(QStringLiteral("Band1"), btReportTitle, 20, 60);
  TjqBandView* data = Band(QStringLiteral("Band2"), btMasterData, 100, 60);
  TjqBandView* group1 = Band(QStringLiteral("Band3"), btGroupHeader, 180, 30);
  TjqBandView* group2 = Band(QStringLiteral("Band4"), btGroupHeader, 220, 30);
  group1->SetPropValue(QStringLiteral("Condition"), QStringLiteral("-"));
  group2->SetPropValue(QStringLiteral("Condition"), QStringLiteral("[x]"));
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  TjqMemoView* c = Memo(QStringLiteral("Memo3"), 36, 120, 100, 20);
  a->FrameWidth = 0.0f;
  b->FrameWidth = -0.0f;  // equal as numbers, not as text
  c->FrameWidth = 0.0f;
  b->FrameStyle = 2;
  c->FrameColor = clRed;
  b->Flags &= quint16(~TjqMemoView::flWordWrap);
  c->Font.SetSize(14);
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Picture1");
  picture->SetBounds(200, 36, 50, 50);
  TjqView* pic = picture.get();
  page->Add(std::move(picture));
  TjqView* ln = Line(QStringLiteral("Line1"), 200, 100, 50);
  struct Case {
    const char* name;
    std::vector<TjqView*> selection;
    int units;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"page", {}, 0},
      {"page in units", {}, 1},
      {"one memo", {a}, 0},
      {"memos equal but for -0", {a, c}, 0},
      {"memos differing", {a, b, c}, 0},
      {"memos differing in units", {a, b, c}, 1},
      // A memo in the middle whose declarations were cut declares them again.
      {"memo with a cut list", {a, b, c}, 0, [b] { b->DelProperty(QStringLiteral("WordWrap")); }},
      {"memo, picture, memo", {a, pic, c}, 0},
      {"memo and line", {a, ln}, 0},
      {"bands of two types", {title, data}, 0},
      {"group headers", {group1, group2}, 0},
      {"memo and band", {b, data}, 0},
      {"everything", {title, data, group1, group2, a, b, c, pic, ln}, 1},
  };
  for (const Case& kase : cases) {
    SCOPED_TRACE(kase.name);
    form->SetUnits(kase.units);
    Select({});
    if (kase.before) kase.before();
    for (TjqView* v : kase.selection) v->Selected = 1;
    jqSelectedCount = int(kase.selection.size());
    form->RefreshInspector();
    const std::vector<ShownRow> shown = ShownRows(Insp());
    EXPECT_EQ(shown, PlainRows(*form, *page));
    EXPECT_FALSE(shown.empty());
  }
}

// A refresh that follows another keeps the declarations the window made while they are
// unchanged; whatever changed in between shows as the plain reading shows it.
TEST_F(CommonPropertiesTest, ARefreshAfterARefreshShowsWhatChanged) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  TjqMemoView* c = Memo(QStringLiteral("Memo3"), 36, 120, 100, 20);
  TjqView* ln = Line(QStringLiteral("Line1"), 200, 100, 50);
  struct Case {
    const char* name;
    std::vector<TjqView*> selection;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"nothing changed", {a, b, c}, [] {}},
      {"a value changed", {a, b, c}, [b] { b->GapX = 7; }},
      {"the last one's value changed", {a, b, c}, [c] { c->Flags ^= TjqMemoView::flWordWrap; }},
      {"a list cut in the middle", {a, b, c}, [b] { b->DelProperty(QStringLiteral("GapX")); }},
      {"the first one's list cleared", {a, b, c}, [a] { a->ClearPropList(); }},
      {"the last one's list cut", {a, b, c}, [c] { c->DelProperty(QStringLiteral("Font")); }},
      {"one memo, cut", {b}, [b] { b->DelProperty(QStringLiteral("Alignment")); }},
      {"memo, line, memo", {a, ln, c}, [ln] { ln->DelProperty(QStringLiteral("Left")); }},
  };
  for (const Case& kase : cases) {
    SCOPED_TRACE(kase.name);
    Select({});
    for (TjqView* v : kase.selection) v->Selected = 1;
    jqSelectedCount = int(kase.selection.size());
    form->RefreshInspector();
    kase.between();
    form->RefreshInspector();
    // Taken first: the rows point into the declarations.
    const std::vector<ShownRow> shown = ShownRows(Insp());
    // Every object holds its whole declaration again.
    for (TjqView* v : kase.selection) {
      const quint64 stamp = v->DeclarationStamp();
      const size_t count = v->PropertyList().size();
      v->DefineProperties();
      EXPECT_EQ(count, v->PropertyList().size()) << v->Name.toStdString();
      EXPECT_NE(stamp, v->DeclarationStamp());
    }
    EXPECT_EQ(shown, PlainRows(*form, *page));
    EXPECT_FALSE(shown.empty());
  }
  // Unchanged objects are not declared again.
  Select({a, b, c});
  form->RefreshInspector();
  const quint64 stamps[] = {a->DeclarationStamp(), b->DeclarationStamp(), c->DeclarationStamp()};
  form->RefreshInspector();
  EXPECT_EQ(a->DeclarationStamp(), stamps[0]);
  EXPECT_EQ(b->DeclarationStamp(), stamps[1]);
  EXPECT_EQ(c->DeclarationStamp(), stamps[2]);
  // The last one's editors are its own.
  const int font = Row(QStringLiteral("DisplayFormat"));
  ASSERT_GE(font, 0);
  EXPECT_TRUE(Insp().RowList[size_t(font)].second->EditorMethod);
}

// The object box follows renames and new objects between refreshes.
TEST_F(CommonPropertiesTest, ObjectBoxFollowsNamesBetweenRefreshes) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  auto items = [this] {
    QStringList list;
    for (int i = 0; i < Insp().CB1->count(); ++i) list << Insp().CB1->itemText(i);
    return list;
  };
  // With several objects selected the box names none and is listed on every refresh.
  Select({a, b});
  form->RefreshInspector();
  EXPECT_EQ(items(), QStringList({"Memo1", "Memo2", "Page1"}));
  a->Name = QStringLiteral("Total");
  form->RefreshInspector();
  EXPECT_EQ(items(), QStringList({"Memo2", "Page1", "Total"}));
  Memo(QStringLiteral("Memo3"), 36, 120, 100, 20);
  form->RefreshInspector();
  EXPECT_EQ(items(), QStringList({"Memo2", "Memo3", "Page1", "Total"}));
  report.Pages->Add();
  form->RefreshInspector();
  EXPECT_EQ(items(), QStringList({"Memo2", "Memo3", "Page1", "Page2", "Total"}));
}

TEST_F(CommonPropertiesTest, InspFormExistsWithOneEmptyRowAndF11ShowsIt) {
  ASSERT_NE(form->InspForm, nullptr);
  Insp().hide();
  Key(VK_F11);
  EXPECT_TRUE(Insp().isVisible());
}

TEST_F(CommonPropertiesTest, SharedValuesAndSingleSelectionRows) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  a->FrameWidth = 1;
  b->FrameWidth = 2;
  Select({a, b});
  EXPECT_EQ(Row(QStringLiteral("Name")), -1);
  EXPECT_EQ(Text(QStringLiteral("FrameWidth")), QString());
  EXPECT_EQ(Text(QStringLiteral("Left")), QStringLiteral("36"));
  EXPECT_EQ(Insp().ListedObject, nullptr);
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Picture1");
  picture->SetBounds(200, 36, 50, 50);
  TjqView* pic = picture.get();
  page->Add(std::move(picture));
  Select({a, pic});
  EXPECT_EQ(Row(QStringLiteral("Name")), -1);
  EXPECT_EQ(Row(QStringLiteral("Highlight")), -1);  // memos only
  EXPECT_GE(Row(QStringLiteral("Left")), 0);
  Select({a});
  EXPECT_EQ(Text(QStringLiteral("Name")), QStringLiteral("Memo1"));
  EXPECT_EQ(Text(QStringLiteral("Highlight")), QStringLiteral("(Highlight)"));
  EXPECT_EQ(Insp().ListedObject, a);
  EXPECT_EQ(Insp().CB1->currentText(), QStringLiteral("Memo1"));
  EXPECT_EQ(Insp().ObjectBoxText(), QStringLiteral("Memo1: TjqMemoView"));
  Select({});
  EXPECT_EQ(Insp().ObjectBoxText(), QStringLiteral("Page1: TjqPage"));
}

// Ctrl+S typed in the property window saves the report, every time, with what was typed into
// the row so far; Ctrl+A there still selects the row's text.
TEST_F(CommonPropertiesTest, CtrlSSavesFromThePropertyWindowEveryTime) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.jqf"));
  form->SetDocumentName(file);
  TjqMemoView* memo = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  Select({memo});
  QLineEdit* edit = Insp().Edit1;
  for (const char* left : {"40", "64"}) {
    SCOPED_TRACE(left);
    Insp().SelectRow(Row(QStringLiteral("Left")));
    Insp().activateWindow();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    ASSERT_EQ(Insp().focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), edit->text());
    QTest::keyClicks(edit, QString::fromLatin1(left));
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(memo->Left, QString::fromLatin1(left).toInt());
    EXPECT_FALSE(form->IsModified());
    TjqReport saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    jqCurReport = &report;
    const TjqView* stored = saved.FindObject(QStringLiteral("Memo1"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Left, memo->Left);
  }
}

// Folding either tool window stacks them over the design area when they overlap horizontally.
TEST_F(CommonPropertiesTest, FoldingStacksTheToolWindows) {
  QWidget fields(form.get(), Qt::Tool | Qt::FramelessWindowHint);
  form->InsFieldsWindow = &fields;
  const int top = form->ScrollBox1->mapToGlobal(QPoint(0, 0)).y() - 1;
  const int area = form->ScrollBox1->height();
  struct Case {
    const char* name;
    QRect fields, insp;
    bool fold;
    QRect fieldsAfter, inspAfter;  // empty: unchanged
  };
  const int caption = Insp().height() - Insp().InspClientHeight();
  const Case cases[] = {
      {"fields above",
       {500, 100, 180, 200},
       {520, 400, 140, 235},
       false,
       {500, top, 180, 200},
       {520, top + 200, 140, area - 200}},
      {"property window above",
       {500, 400, 180, 200},
       {400, 100, 140, 235},
       false,
       {500, top + area - 200, 180, 200},
       {400, top, 140, area - 200}},
      {"folded property window",
       {500, 100, 180, 200},
       {520, 400, 140, 235},
       true,
       {500, top, 180, 200},
       {520, top + 200, 140, caption}},
      {"apart", {100, 100, 180, 200}, {520, 400, 140, 235}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fields.setGeometry(c.fields);
    fields.show();
    Insp().ShowUnfolded();
    Insp().setGeometry(c.insp);
    QTest::mouseDClick(Insp().CaptionStrip, Qt::LeftButton);  // folds
    if (!c.fold) QTest::mouseDClick(Insp().CaptionStrip, Qt::LeftButton);
    if (c.fieldsAfter.isEmpty()) {
      EXPECT_EQ(fields.geometry(), c.fields);
      EXPECT_EQ(Insp().pos(), c.insp.topLeft());
    } else {
      EXPECT_EQ(fields.geometry(), c.fieldsAfter);
      EXPECT_EQ(Insp().geometry(), c.inspAfter);
    }
  }
  // A hidden insert-fields window moves nothing.
  fields.hide();
  Insp().ShowUnfolded();
  Insp().setGeometry(520, 400, 140, 235);
  QTest::mouseDClick(Insp().CaptionStrip, Qt::LeftButton);
  EXPECT_EQ(Insp().pos(), QPoint(520, 400));
}

TEST_F(CommonPropertiesTest, UnitsAndOneUndoStep) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  b->Restrictions = 32;  // may not move
  form->SetUnits(1);
  Select({a, b});
  EXPECT_EQ(Text(QStringLiteral("Left")), QStringLiteral("10,00"));
  const size_t steps = form->UndoList.size();
  Type(QStringLiteral("Left"), QStringLiteral("20"));
  EXPECT_EQ(a->Left, 72);
  EXPECT_EQ(b->Left, 36);
  EXPECT_EQ(form->UndoList.size(), steps + 1);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(Text(QStringLiteral("Left")), QString());  // now they differ
  Type(QStringLiteral("Top"), QStringLiteral("5.5"));  // a point is taken too
  EXPECT_EQ(a->Top, 20);                               // 5.5 mm are 19.8 pixels
  form->UndoBClick();
  EXPECT_EQ(a->Top, 36);
}

TEST_F(CommonPropertiesTest, BadTextLeavesTheOldValue) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  Select({a});
  ui.Queue(TUiAnswer::Button(IDOK));
  Type(QStringLiteral("Left"), QStringLiteral("abc"));
  // The conversion error reaches a message box; the old value comes back.
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls().back().Kind, ucMessageBox);
  EXPECT_FALSE(Insp().Committing);
  EXPECT_EQ(a->Left, 36);
  EXPECT_EQ(Text(QStringLiteral("Left")), QStringLiteral("36"));
}

// Numbers no page holds: an object's place is refused with a message, the page's own numbers
// are brought within its paper.
TEST_F(CommonPropertiesTest, NumbersBeyondThePageAreRefusedOrBounded) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  Select({a});
  const struct {
    const char* name;
    const char* property;
    const char* text;
    int expected;  // the value afterwards
    bool refused;
  } rows[] = {
      {"far right", "Left", "100000", 36, true},
      {"far up", "Top", "-2000000000", 36, true},
      {"wider than any page", "Width", "20000000", 100, true},
      {"taller than any page", "Height", "99999999", 20, true},
      {"a little off the page", "Left", "-10", -10, false},
      {"within the page", "Width", "300", 300, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t calls = ui.Calls().size();
    const QString property = QLatin1String(row.property);
    Type(property, QLatin1String(row.text));
    EXPECT_EQ(a->GetPropValue(property).AsInteger(), row.expected);
    EXPECT_EQ(ui.Calls().size(), calls + (row.refused ? 1 : 0));
    if (row.refused && ui.Calls().size() > calls) {
      EXPECT_TRUE(ui.Calls().back().Text.contains(property))
          << ui.Calls().back().Text.toStdString();
    }
    EXPECT_EQ(Text(property), QString::number(row.expected));
  }

  // The page: twenty million columns become one per pixel of the printable width.
  Select({});
  const size_t calls = ui.Calls().size();
  Type(QStringLiteral("Columns"), QStringLiteral("20000000"));
  EXPECT_EQ(page->ColumnCount, page->RightMargin() - page->LeftMargin());
  ASSERT_EQ(ui.Calls().size(), calls + 1);
  EXPECT_TRUE(ui.Calls().back().Text.contains(QStringLiteral("Columns")));
  Type(QStringLiteral("Columns"), QStringLiteral("3"));
  EXPECT_EQ(page->ColumnCount, 3);
  EXPECT_EQ(ui.Calls().size(), calls + 1);
}

TEST_F(CommonPropertiesTest, RenamingAChildBandKeepsTheLinkThroughUndo) {
  TjqBandView* master = Band(QStringLiteral("Band1"), 5, 40, 30);
  TjqBandView* child = Band(QStringLiteral("Child1"), 21, 80, 30);
  master->ChildBand = QStringLiteral("Child1");
  Select({child});
  Type(QStringLiteral("Name"), QStringLiteral("Child2"));
  EXPECT_EQ(child->Name, QStringLiteral("Child2"));
  EXPECT_EQ(master->ChildBand, QStringLiteral("Child2"));
  form->UndoBClick();
  const auto objects = page->ObjectPointers();
  EXPECT_EQ(page->FindObject(QStringLiteral("Child1")) != nullptr, true);
  EXPECT_EQ(static_cast<TjqBandView*>(page->FindObject(QStringLiteral("Band1")))->ChildBand,
            QStringLiteral("Child1"));
  // A name in use stays unchanged.
  Select({page->FindObject(QStringLiteral("Child1"))});
  Type(QStringLiteral("Name"), QStringLiteral("Band1"));
  EXPECT_NE(page->FindObject(QStringLiteral("Child1")), nullptr);
}

TEST_F(CommonPropertiesTest, ChildBandsThatWouldComeRoundAreRefused) {
  TjqBandView* master = Band(QStringLiteral("Band1"), 5, 40, 30);
  TjqBandView* child1 = Band(QStringLiteral("Child1"), 21, 80, 30);
  TjqBandView* child2 = Band(QStringLiteral("Child2"), 21, 120, 30);
  Band(QStringLiteral("Child3"), 21, 160, 30);
  master->ChildBand = QStringLiteral("Child1");
  child1->ChildBand = QStringLiteral("Child2");
  const auto choices = [&] {
    const TProp& prop = *Insp().RowList[size_t(Row(QStringLiteral("ChildBand")))].second;
    return prop.ChoiceNames ? prop.ChoiceNames->ToStringList() : QStringList();
  };

  // The list offers only the child bands that lead nowhere back.
  Select({child2});
  EXPECT_EQ(choices(), QStringList{"Child3"});
  Select({master});
  EXPECT_EQ(choices(), (QStringList{"Child1", "Child2", "Child3"}));

  // A name typed in anyway, or a rename that closes the ring, is refused with the ring named.
  struct Row {
    const char* name;
    TjqBandView* band;
    const char* property;
    const char* text;
    const char* ring;
  } rows[] = {
      {"child names its grandparent", child2, "ChildBand", "child1", "Child2 → Child1 → Child2"},
      {"child names itself", child2, "ChildBand", "Child2", "Child2 → Child2"},
      {"rename into a dangling child name", master, "Name", "Ghost",
       "Ghost → Child1 → Child2 → Ghost"},
  };
  child2->ChildBand = QStringLiteral("Ghost");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select({row.band});
    const QString before = row.band->GetPropValue(QLatin1String(row.property)).AsString();
    const size_t calls = ui.Calls().size();
    Type(QLatin1String(row.property), QString::fromUtf8(row.text));
    EXPECT_EQ(row.band->GetPropValue(QLatin1String(row.property)).AsString(), before);
    ASSERT_EQ(ui.Calls().size(), calls + 1);
    EXPECT_TRUE(ui.Calls().back().Text.contains(QString::fromUtf8(row.ring)))
        << ui.Calls().back().Text.toStdString();
    EXPECT_EQ(Text(QLatin1String(row.property)), before);
  }
  EXPECT_EQ(child2->ChildBand, QStringLiteral("Ghost"));

  // A child that leads on to an end is taken.
  Select({child2});
  Type(QStringLiteral("ChildBand"), QStringLiteral("Child3"));
  EXPECT_EQ(child2->ChildBand, QStringLiteral("Child3"));
}

TEST_F(CommonPropertiesTest, PageTypeChangeWarnsAndClearsUndo) {
  Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  form->UnselectAll();
  form->RefreshInspector();
  EXPECT_EQ(Insp().ListedName, QStringLiteral("Page1"));
  EXPECT_EQ(Text(QStringLiteral("Type")), QStringLiteral("ptReport"));
  form->RecordUndo(ukEdit);
  ui.Queue(TUiAnswer::Button(IDNO));
  Type(QStringLiteral("Type"), QStringLiteral("ptDialog"));
  EXPECT_EQ(page->PageKind, ptReport);
  EXPECT_EQ(page->Count(), 1);
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls().back().Text, jqLoadStr(55436));
  ui.Queue(TUiAnswer::Button(IDYES));
  Type(QStringLiteral("Type"), QStringLiteral("ptDialog"));
  EXPECT_EQ(page->PageKind, ptDialog);
  EXPECT_EQ(page->Count(), 0);
  EXPECT_TRUE(form->UndoList.empty());
  EXPECT_TRUE(form->RedoList.empty());
  // On a dialog page the page's position shows plain pixels whatever the units.
  form->SetUnits(1);
  form->RefreshInspector();
  EXPECT_EQ(Text(QStringLiteral("Left")), QString::number(page->FormLeft));
}

}  // namespace
}  // namespace quarnel::test
