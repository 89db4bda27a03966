// The OLE object: blocks over compound documents written here with libgsf (with a DIB, with a
// metafile and without a presentation), their round trips through report forms, prepared pages
// and blob fields, the drawing of the presentation or the placeholder, and damaged blocks.
#include "report_addins/ole/ole_view.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <sqlite3.h>

#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

#include "platform/db/bde/query.h"
#include "platform/ole/ole_container.h"
#include "platform/rtl/exceptions.h"
#include "report_addins/tests/addins_fixture.h"

namespace quarnel::test {
namespace {

void Put32(QByteArray& out, quint32 v) {
  char le[4];
  qToLittleEndian<quint32>(v, le);
  out.append(le, 4);
}
void Put16(QByteArray& out, quint16 v) {
  char le[2];
  qToLittleEndian<quint16>(v, le);
  out.append(le, 2);
}

// A compound document holding the given streams.
QByteArray Compound(const std::vector<std::pair<QByteArray, QByteArray>>& streams) {
  gsf_init();
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* doc = gsf_outfile_msole_new(sink);
  for (const auto& [name, data] : streams) {
    GsfOutput* child = gsf_outfile_new_child(doc, name.constData(), FALSE);
    gsf_output_write(child, data.size(), reinterpret_cast<const guint8*>(data.constData()));
    gsf_output_close(child);
    g_object_unref(child);
  }
  gsf_output_close(GSF_OUTPUT(doc));
  g_object_unref(doc);
  const QByteArray bytes(
      reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
      qsizetype(gsf_output_size(sink)));
  g_object_unref(sink);
  return bytes;
}

QByteArray Presentation(quint32 format, const QByteArray& data, quint32 himetric = 2540) {
  QByteArray out;
  Put32(out, 0xFFFFFFFF);
  Put32(out, format);
  Put32(out, 4);  // no target device
  Put32(out, 1);  // content
  Put32(out, 0xFFFFFFFF);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, himetric);  // the extent, one inch square by default
  Put32(out, himetric);
  Put32(out, quint32(data.size()));
  return out + data;
}

// A 2 x 2 red DIB.
QByteArray RedDib() {
  QByteArray out;
  Put32(out, 40);
  Put32(out, 2);
  Put32(out, 2);
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int row = 0; row < 2; ++row) out.append(QByteArray::fromHex("0000ff0000ff0000"));
  return out;
}

// A metafile (no placeable header) filling its 100 x 100 window with a blue rectangle.
QByteArray BlueWmf() {
  QByteArray records;
  auto rec = [&](quint16 function, std::initializer_list<quint16> params) {
    Put32(records, quint32(3 + params.size()));
    Put16(records, function);
    for (quint16 p : params) Put16(records, p);
  };
  rec(0x020B, {0, 0});                  // SetWindowOrg
  rec(0x020C, {100, 100});              // SetWindowExt
  rec(0x02FC, {0, 0x0000, 0x00FF, 0});  // CreateBrushIndirect: solid, RGB(0, 0, 255)
  rec(0x012D, {0});                     // SelectObject
  rec(0x041B, {100, 100, 0, 0});        // Rectangle
  rec(0x0000, {});                      // end
  QByteArray out;
  Put16(out, 1);
  Put16(out, 9);
  Put16(out, 0x0300);
  Put32(out, quint32((18 + records.size()) / 2));
  Put16(out, 1);
  Put32(out, 7);
  Put16(out, 0);
  return out + records;
}

QByteArray Block(const QByteArray& storage, const char* signature = "BDOC") {
  QByteArray out(signature, 4);
  Put32(out, 1);
  Put32(out, quint32(storage.size()));
  return out + storage;
}

const QByteArray kContents = QByteArrayLiteral("CONTENTS of the object");

QByteArray WithDib() {
  return Compound({{"\x01"
                    "CompObj",
                    "comp"},
                   {"\x02OlePres000", Presentation(8, RedDib())},
                   {"CONTENTS", kContents}});
}
QByteArray WithWmf() {
  return Compound({{"\x02OlePres000", Presentation(3, BlueWmf())}, {"CONTENTS", kContents}});
}
QByteArray WithoutPresentation() { return Compound({{"CONTENTS", kContents}}); }

void LoadBlock(TjqOLEView& view, const QByteArray& block) {
  TMemoryStream s;
  s.WriteBytes(block);
  s.SetPosition(0);
  view.OleContainer->LoadFromStream(s);
}

using OleViewTest = AddInsTest;

TEST_F(OleViewTest, DrawsThePresentationOrThePlaceholder) {
  NewReport();
  struct Case {
    const char* name;
    QByteArray storage;
    QRgb center;  // 0: the placeholder
  } cases[] = {
      {"dib", WithDib(), 0xFF0000},
      {"wmf", WithWmf(), 0x0000FF},
      {"none", WithoutPresentation(), 0},
      {"empty", QByteArray(), 0},
  };
  for (const Case& c : cases) {
    TjqOLEView view;
    view.SetBounds(10, 10, 80, 60);
    view.FrameTyp = 0;
    if (!c.storage.isEmpty()) LoadBlock(view, Block(c.storage));
    const QImage image = Draw(view, 120, 90, 1);
    if (c.center) {
      EXPECT_EQ(At(image, 50, 40), c.center) << c.name;
    } else {
      int dark = 0;
      for (int x = 30; x < 60; ++x)
        for (int y = 12; y < 26; ++y) dark += qRed(image.pixel(x, y)) < 128;
      EXPECT_GT(dark, 5) << c.name << ": the [OLE] text";
      EXPECT_EQ(At(image, 50, 50), 0xFFFFFFu) << c.name;
    }
  }
}

// Stretched off keeps the object's own extent (at 96 pixels per inch) from the view's corner and
// cuts it at the view's edge; Stretched on fills the view.
TEST_F(OleViewTest, StretchedOffDrawsTheObjectAtItsOwnExtent) {
  NewReport();
  struct Case {
    const char* name;
    quint32 himetric;
    bool stretched;
    QRgb inside, right, beyond;  // at (30, 30), (70, 30) and (100, 30)
  } cases[] = {
      {"half inch, stretched", 1270, true, 0xFF0000, 0xFF0000, 0xFFFFFF},
      {"half inch, own size", 1270, false, 0xFF0000, 0xFFFFFF, 0xFFFFFF},
      {"one inch, cut at the edge", 2540, false, 0xFF0000, 0xFF0000, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjqOLEView view;
    view.SetBounds(10, 10, 80, 60);
    view.FrameTyp = 0;
    view.SetPropValue(QStringLiteral("Stretched"), Variant(c.stretched));
    LoadBlock(view, Block(Compound({{"\x02OlePres000", Presentation(8, RedDib(), c.himetric)}})));
    EXPECT_EQ(view.OleContainer->Extent(), QSize(int(c.himetric), int(c.himetric)));
    const QImage image = Draw(view, 120, 90, 1);
    EXPECT_EQ(At(image, 30, 30), c.inside);
    EXPECT_EQ(At(image, 70, 30), c.right);
    EXPECT_EQ(At(image, 100, 30), c.beyond);
    EXPECT_EQ(At(image, 30, 66), c.stretched || c.himetric > 1270 ? 0xFF0000u : 0xFFFFFFu);
  }
}

TEST_F(OleViewTest, FormsAndPreparedPagesKeepTheBlockByteForByte) {
  NewReport();
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("Title1");
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 700, 100);
  Page().Add(std::move(band));
  const QByteArray storages[] = {WithDib(), WithWmf(), WithoutPresentation()};
  int top = 22;
  for (const QByteArray& storage : storages) {
    auto* v =
        Place(std::make_unique<TjqOLEView>(), QStringLiteral("Ole%1").arg(top), 10, top, 80, 20);
    LoadBlock(*v, Block(storage));
    top += 25;
  }
  Place(std::make_unique<TjqOLEView>(), QStringLiteral("Empty"), 100, 22, 50, 20);

  const QByteArray form = SaveForm();
  EXPECT_EQ(FirstDifference(ReloadForm(form), form), -1);
  int found = 0;
  for (const auto& v : Page().ObjectList)
    if (auto* o = dynamic_cast<TjqOLEView*>(v.get()); o && o->OleContainer->HasObject()) {
      EXPECT_EQ(o->OleContainer->Storage(), storages[found++]);
    }
  EXPECT_EQ(found, 3);

  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  TMemoryStream a;
  report_->PreparedPages->SaveToStream(&a);
  a.SetPosition(0);
  report_->PreparedPages->LoadFromStream(&a);
  TMemoryStream b;
  report_->PreparedPages->SaveToStream(&b);
  EXPECT_EQ(FirstDifference(b.Bytes(), a.Bytes()), -1);
  found = 0;
  for (TjqView* v : PreparedObjects(0))
    if (auto* o = dynamic_cast<TjqOLEView*>(v); o && o->OleContainer->HasObject()) {
      EXPECT_EQ(o->OleContainer->Storage(), storages[found++]);
    }
  EXPECT_EQ(found, 3);
}

TEST_F(OleViewTest, DamagedBlocksAreReadErrors) {
  const QByteArray block = Block(WithDib());
  {
    TjqOLEView view;
    try {
      LoadBlock(view, Block(WithDib(), "XDOC"));
      ADD_FAILURE() << "another signature was accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid stream format"));
    }
    EXPECT_FALSE(view.OleContainer->HasObject());
  }
  // Every truncation, including inside the header.
  for (qsizetype n = 0; n < block.size(); n += (n < 16 ? 1 : 97)) {
    TjqOLEView view;
    EXPECT_THROW(LoadBlock(view, block.left(n)), EReadError) << n;
    EXPECT_FALSE(view.OleContainer->HasObject());
  }
  // A size field pointing far beyond the data.
  QByteArray huge = block;
  qToLittleEndian<qint32>(0x7FFFFFF0, huge.data() + 8);
  TjqOLEView view;
  EXPECT_THROW(LoadBlock(view, huge), EReadError);
  // A compound document whose presentation is damaged draws the placeholder.
  QByteArray bad = Compound({{"\x02OlePres000", Presentation(8, QByteArray(10, 'x'))}});
  LoadBlock(view, Block(bad));
  EXPECT_EQ(view.OleContainer->Presentation(), nullptr);
}

TEST_F(OleViewTest, ABlobFieldFillsTheView) {
  const QByteArray block = Block(WithDib());
  const QString file = scratchDir() + QStringLiteral("/ole.db");
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_exec(db, "CREATE TABLE docs (id INTEGER, obj BLOB)", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO docs VALUES (1, ?)", -1, &st, nullptr);
  sqlite3_bind_blob(st, 1, block.constData(), int(block.size()), SQLITE_TRANSIENT);
  sqlite3_step(st);
  sqlite3_finalize(st);
  sqlite3_close(db);
  TQuery query;
  query.SetDatabaseName(file);
  query.SetSQL(QStringLiteral("SELECT obj FROM docs"));
  query.Open();
  TjqOLEView view;
  view.LoadFromBlobField(query.FieldByName(QStringLiteral("obj")));
  EXPECT_EQ(view.OleContainer->Storage(), WithDib());
}

TEST_F(OleViewTest, TheWrittenDocumentListsTheSameStreams) {
  NewReport();
  TjqOLEView view;
  LoadBlock(view, Block(WithDib()));
  TMemoryStream out;
  view.OleContainer->SaveToStream(out);
  const QByteArray written = out.Bytes().mid(12);
  const QString path = scratchDir() + QStringLiteral("/written.ole");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(written);
  f.close();
  QProcess gsf;
  gsf.start(QStringLiteral("gsf"), {QStringLiteral("list"), path});
  ASSERT_TRUE(gsf.waitForFinished(30000));
  const QString listing = QString::fromUtf8(gsf.readAllStandardOutput());
  for (const QString& name : TOleContainer::StreamNames(WithDib())) {
    QString shown = name;
    shown.remove(QChar(1)).remove(QChar(2));
    EXPECT_TRUE(listing.contains(shown)) << shown.toStdString() << "\n" << listing.toStdString();
  }
  EXPECT_EQ(TOleContainer::StreamNames(written).size(), 3);
}

// A CompObj stream: its head, the user type, a clipboard format and the class name.
QByteArray CompObj(const QByteArray& userType, quint32 formatMarker, const QByteArray& className) {
  QByteArray out(28, '\0');
  Put32(out, quint32(userType.size() + 1));
  out += userType + '\0';
  Put32(out, formatMarker);
  if (formatMarker == 0xFFFFFFFF) Put32(out, 3);
  Put32(out, quint32(className.size() + 1));
  out += className + '\0';
  return out;
}

TEST_F(OleViewTest, TheClassNameComesFromTheCompObjStream) {
  struct Row {
    const char* name;
    QByteArray compObj;
    QString className;
  };
  const Row rows[] = {
      {"with a clipboard format number", CompObj("Paintbrush Picture", 0xFFFFFFFF, "PBrush"),
       QStringLiteral("PBrush")},
      {"without a clipboard format", CompObj("Document", 0, "Word.Document.8"),
       QStringLiteral("Word.Document.8")},
      {"truncated", CompObj("Document", 0, "Word.Document.8").left(45), QString()},
      {"a length past the end", CompObj("Document", 0x7FFFFFF0, "X"), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TOleContainer container;
    TMemoryStream s;
    s.WriteBytes(Block(Compound({{"\x01"
                                  "CompObj",
                                  row.compObj},
                                 {"CONTENTS", kContents}})));
    s.SetPosition(0);
    container.LoadFromStream(s);
    EXPECT_EQ(container.ClassName(), row.className);
  }
  EXPECT_EQ(TOleContainer().ClassName(), QString());
}

TEST_F(OleViewTest, CloseTakesTheObjectOverAndTheCloseBoxDoesNot) {
  NewReport();
  TjqOLEView view;
  LoadBlock(view, Block(WithDib()));
  TjqOleForm* form = jqOleForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Button1->isEnabled());
  EXPECT_FALSE(form->Button2->isEnabled());

  // The close box: the dialog's copy is emptied first, and the view keeps its object.
  QTimer::singleShot(0, form, [form] {
    form->OleContainer1->DestroyObject();
    form->Close();
  });
  view.ShowEditor();
  EXPECT_EQ(view.OleContainer->Storage(), WithDib());
  EXPECT_EQ(form->Caption(), QStringLiteral("OLE объект"));

  // Close takes the dialog's object over, an empty one included.
  QTimer::singleShot(0, form, [form] {
    form->OleContainer1->DestroyObject();
    form->Button4->click();
  });
  view.ShowEditor();
  EXPECT_FALSE(view.OleContainer->HasObject());
  EXPECT_FALSE(form->OleContainer1->HasObject());
}

}  // namespace
}  // namespace quarnel::test
