// Well-formed but hostile report forms, made by the tests' own encoder rather than by saving a
// report: values out of range, thousands of pages and bands, a band of a hundred thousand
// objects, sub-reports that show their own page, and links that come round (child bands, group
// masters, sub-reports, variables). Each is loaded over an open report, built, drawn as the
// preview draws it, saved and read back. A form is either refused with a Russian message that
// names the file, leaving the open report as it was, or it builds whole; a build that cannot be
// made says why in Russian. Nothing ends the program and nothing takes long.
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <limits>

#include "engine/tests/build/build/build_test_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "tests/common/form_encoder.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

enum Band : int {
  kTitle = 0,
  kSummary = 1,
  kPageHeader = 2,
  kPageFooter = 3,
  kMasterData = 5,
  kDetailData = 8,
  kOverlay = 13,
  kColumnHeader = 14,
  kColumnFooter = 15,
  kGroupHeader = 16,
  kGroupFooter = 17,
  kChild = 21
};

// Band view flags as the form stores them.
enum : int { kStretched = 0x1, kFormNewPage = 0x2, kBreaked = 0x8, kOnFirstPage = 0x10,
             kOnLastPage = 0x20 };

// A report page with a title and five data rows: what most cases change one thing of.
FormEncoder Plain() {
  FormEncoder f;
  f.AddPage(QStringLiteral("Page1"));
  f.Band(0, QStringLiteral("Title1"), kTitle, 20, 30);
  f.Memo(0, QStringLiteral("TitleText"), 20, 24, QStringLiteral("Title"));
  f.Band(0, QStringLiteral("MasterData1"), kMasterData, 80, 20, BandRecord(), QStringLiteral("5"));
  f.Memo(0, QStringLiteral("Row"), 20, 82, QStringLiteral("Row [LINE#]"));
  return f;
}

struct Case {
  const char* name;
  std::function<QByteArray()> form;
  bool refused;  // at load; otherwise it loads (and builds or is refused by the build)
  // What one of the messages the case gives must say, when it must give one.
  const char* told = nullptr;
};

// A page or column request in the script of a band of the page's frame: a new page would show
// the band again, and it would ask again.
std::function<QByteArray()> FrameBandAsking(int type, const QString& name, const QString& script,
                                            int flags = 0) {
  return [=] {
    FormEncoder f = Plain();
    EncodedView& band = f.Band(0, name, type, 52, 20);
    band.script = {script};
    band.flags = flags;
    return f.Form();
  };
}

std::vector<Case> Cases() {
  const auto plain = [](std::function<void(FormEncoder&)> change) {
    return [change] {
      FormEncoder f = Plain();
      change(f);
      return f.Form();
    };
  };
  const auto memo = [](const MemoRecord& record) {
    return [record](FormEncoder& f) { f.views[3].own = record.Bytes(); };
  };
  std::vector<Case> cases = {
      {"a page kind out of range", plain([](FormEncoder& f) { f.pages[0].pageKind = 200; }), false},
      {"a custom paper of the largest size", plain([](FormEncoder& f) {
         f.pages[0].paperSize = 256;
         f.pages[0].paperWidth = f.pages[0].paperHeight = kMax;
       }),
       false},
      {"a custom paper of negative size", plain([](FormEncoder& f) {
         f.pages[0].paperSize = 256;
         f.pages[0].paperWidth = kMin;
         f.pages[0].paperHeight = -1;
       }),
       false},
      {"an unknown paper code and bin", plain([](FormEncoder& f) {
         f.pages[0].paperSize = kMin;
         f.pages[0].bin = kMax;
         f.pages[0].orientation = 255;
       }),
       false},
      {"margins past the paper", plain([](FormEncoder& f) {
         f.pages[0].margins[0] = f.pages[0].margins[1] = kMax;
         f.pages[0].margins[2] = f.pages[0].margins[3] = kMin;
       }),
       false},
      {"page columns without end", plain([](FormEncoder& f) {
         f.pages[0].columnCount = kMax;
         f.pages[0].columnGap = kMin;
       }),
       false},
      {"a band type out of range", plain([](FormEncoder& f) { f.views[0].frameTyp = 127; }), false},
      {"every band type on one page",
       [] {
         FormEncoder f;
         f.AddPage(QStringLiteral("Page1"));
         for (int type = 0; type < 128; ++type)
           f.Band(0, QStringLiteral("Band%1").arg(type), type, 20 + type * 8, 8, BandRecord(),
                  QStringLiteral("2"));
         return f.Form();
       },
       false},
      {"data band columns of no width", plain([](FormEncoder& f) {
         BandRecord r;
         r.columns = kMax;
         r.columnWidth = 0;
         r.columnGap = kMin;
         r.newColumnAfter = kMin;
         f.views[2].own = r.Bytes();
       }),
       false},
      {"a data band of negative columns", plain([](FormEncoder& f) {
         BandRecord r;
         r.columns = -5;
         r.newColumnAfter = 0;
         f.views[2].own = r.Bytes();
       }),
       false},
      {"a memo of the largest font", plain(memo([] {
         MemoRecord r;
         r.fontSize = kMax;
         r.fontStyle = 0xFFFF;
         r.charset = 0xFFFF;
         return r;
       }())),
       false},
      {"a memo of negative font and spacings", plain(memo([] {
         MemoRecord r;
         r.fontSize = kMin;
         r.lineSpacing = kMin;
         r.charSpacing = kMax;
         r.alignment = -1;
         return r;
       }())),
       false},
      {"a memo of every flag, frame and fill", plain([](FormEncoder& f) {
         EncodedView& v = f.views[3];
         v.flags = 0xFFFF;
         v.frameTyp = 0xFFFF;
         v.frameWidth = kMax;
         v.frameStyle = 0xFFFF;
         v.fillColor = kMin;
         v.bandAlign = 255;
         v.restrictions = 0xFFFF;
         v.streamVersion = 255;
         v.subVersion = 255;
       }),
       false},
      {"a display format of no category", plain([](FormEncoder& f) {
         f.views[3].format = -1;
         f.views[3].formatStr = QString(3000, u'#');
       }),
       false},
      {"a memo of brackets nested ten thousand deep", plain([](FormEncoder& f) {
         f.views[3].memo = {QString(10000, u'[') + QStringLiteral("1") + QString(10000, u']')};
       }),
       false},
      {"a memo of unclosed brackets",
       plain([](FormEncoder& f) { f.views[3].memo = {QString(20000, u'[')}; }), false},
      {"a highlight that names itself", plain(memo([] {
         MemoRecord r;
         r.highlight = QStringLiteral("[Row]");
         return r;
       }())),
       false},
      {"an object on a page the form lacks", plain([](FormEncoder& f) { f.views[3].page = 7; }),
       true},
      {"objects of one name", plain([](FormEncoder& f) {
         f.views[1].name = f.views[3].name = QStringLiteral("MasterData1");
       }),
       false},
      {"an object without a name", plain([](FormEncoder& f) { f.views[3].name.clear(); }), false},
      {"an add-in of an unknown class", plain([](FormEncoder& f) {
         EncodedView v;
         v.type = kAddIn;
         v.className = QStringLiteral("TjqNoSuchView");
         v.name = QStringLiteral("Foreign1");
         f.Add(v);
       }),
       false},
      {"a picture of an unknown kind and one of a bitmap too large to hold",
       plain([](FormEncoder& f) {
         for (int kind : {9, 1}) {
           EncodedView v;
           v.type = kPicture;
           v.name = QStringLiteral("Picture%1").arg(kind);
           v.top = 82;
           FormBytes own;
           own.U8(kind);
           own.U8(0);
           // A bitmap file whose header asks for 40960 x 40960 pixels of 24 bits.
           QByteArray bitmap("BM");
           bitmap +=
               QByteArray::fromHex("ffffff7f00000000360000002800000000a0000000a0000001001800");
           bitmap += QByteArray(24, '\0') + QByteArray(64, '\x55');
           v.ownEndAt = 2;
           own.I32(0);
           own.Bytes(bitmap);
           v.own = own.Data();
           f.Add(v);
         }
       }),
       false},
      {"a sub-report of a page beyond the report", plain([](FormEncoder& f) {
         f.SubReport(0, QStringLiteral("SubReport1"), 82, 300);
         f.SubReport(0, QStringLiteral("SubReport2"), 82, kMin);
         f.SubReport(0, QStringLiteral("SubReport3"), 82, kMax);
       }),
       false},
      {"a sub-report that shows the page it lies on",
       plain([](FormEncoder& f) { f.SubReport(0, QStringLiteral("SubReport1"), 82, 0); }), false},
      {"a sub-report that shows its own page", plain([](FormEncoder& f) {
         f.AddPage(QStringLiteral("Page2"));
         f.SubReport(0, QStringLiteral("SubReport1"), 82, 1);
         f.Band(1, QStringLiteral("Title2"), kTitle, 20, 30);
         f.SubReport(1, QStringLiteral("SubReport2"), 24, 1);
       }),
       false},
      {"sub-reports that show each other's pages", plain([](FormEncoder& f) {
         f.AddPage(QStringLiteral("Page2"));
         f.AddPage(QStringLiteral("Page3"));
         f.SubReport(0, QStringLiteral("SubReport1"), 82, 1);
         f.Band(1, QStringLiteral("Title2"), kTitle, 20, 30);
         f.SubReport(1, QStringLiteral("SubReport2"), 24, 2);
         f.Band(2, QStringLiteral("Title3"), kTitle, 20, 30);
         f.SubReport(2, QStringLiteral("SubReport3"), 24, 1);
       }),
       false},
      {"a sub-report of a dialog page", plain([](FormEncoder& f) {
         f.AddPage(QStringLiteral("Dialog1")).pageKind = 1;
         f.SubReport(0, QStringLiteral("SubReport1"), 82, 1);
       }),
       false},
      {"a band that is its own child", plain([](FormEncoder& f) {
         BandRecord r;
         r.childBand = QStringLiteral("Title1");
         f.views[0].own = r.Bytes();
       }),
       false},
      {"child bands in a ring of three", plain([](FormEncoder& f) {
         for (int i = 1; i <= 3; ++i) {
           BandRecord r;
           r.childBand = QStringLiteral("Child%1").arg(i % 3 + 1);
           f.Band(0, QStringLiteral("Child%1").arg(i), kChild, 100 + 30 * i, 20, r);
         }
         BandRecord title;
         title.childBand = QStringLiteral("Child1");
         f.views[0].own = title.Bytes();
       }),
       false},
      {"a group whose master is itself and a footer without a header", plain([](FormEncoder& f) {
         BandRecord r;
         r.master = QStringLiteral("Group1");
         f.Band(0, QStringLiteral("Group1"), kGroupHeader, 60, 16, r, QStringLiteral("[LINE#]"));
         f.Band(0, QStringLiteral("GroupFooter1"), kGroupFooter, 110, 16);
       }),
       false},
      {"groups whose masters name each other", plain([](FormEncoder& f) {
         for (int i = 1; i <= 2; ++i) {
           BandRecord r;
           r.master = QStringLiteral("Group%1").arg(3 - i);
           f.Band(0, QStringLiteral("Group%1").arg(i), kGroupHeader, 40 + 14 * i, 12, r,
                  QStringLiteral("[Group%1]").arg(3 - i));
         }
       }),
       false},
      {"a detail band over its own name", plain([](FormEncoder& f) {
         f.Band(0, QStringLiteral("DetailData1"), kDetailData, 120, 16, BandRecord(),
                QStringLiteral("DetailData1"));
         f.views[2].formatStr = QStringLiteral("MasterData1");
       }),
       false},
      {"variables that refer to each other", plain([](FormEncoder& f) {
         f.variables = {{QStringLiteral(" Cat"), QString()},
                        {QStringLiteral("A"), QStringLiteral("[B] + 1")},
                        {QStringLiteral("B"), QStringLiteral("[A] + 1")},
                        {QStringLiteral("Self"), QStringLiteral("[Self]")},
                        {QStringLiteral("Bare"), QStringLiteral("Bare")}};
         f.views[3].memo = {QStringLiteral("[A] [Self] [Bare]")};
       }),
       false},
      {"a page script and a band script that show their band",
       plain([](FormEncoder& f) { f.views[2].script = {QStringLiteral("ShowBand(MasterData1)")}; }),
       false},
      {"three thousand bands on a page",
       [] {
         FormEncoder f;
         f.AddPage(QStringLiteral("Page1"));
         for (int i = 0; i < 3000; ++i)
           f.Band(0, QStringLiteral("Band%1").arg(i), i % 2 ? kChild : kTitle, 20 + i, 1);
         return f.Form();
       },
       false},
      {"a hundred thousand memos in a page header",
       [] {
         FormEncoder f;
         f.AddPage(QStringLiteral("Page1"));
         f.Band(0, QStringLiteral("PageHeader1"), kPageHeader, 20, 400);
         for (int i = 0; i < 100000; ++i)
           f.Memo(0, QStringLiteral("M%1").arg(i), (i % 50) * 14, 20 + (i / 50) % 400,
                  QStringLiteral("x"));
         return f.Form();
       },
       false},
      {"as many pages as a form holds, each shown by a sub-report of the one before",
       [] {
         FormEncoder f;
         for (int i = 0; i < 256; ++i) {
           f.AddPage(QStringLiteral("Page%1").arg(i + 1));
           f.Band(i, QStringLiteral("Title%1").arg(i + 1), kTitle, 20, 30);
           if (i < 255) f.SubReport(i, QStringLiteral("SubReport%1").arg(i + 1), 24, i + 1);
         }
         return f.Form();
       },
       false},
      {"a page header whose script starts a new page",
       FrameBandAsking(kPageHeader, QStringLiteral("PageHeader1"), QStringLiteral("NewPage"),
                       kOnFirstPage),
       false, "Бэнд PageHeader1 входит в оформление каждой страницы"},
      {"a page footer whose script starts a new page",
       FrameBandAsking(kPageFooter, QStringLiteral("PageFooter1"), QStringLiteral("NewPage"),
                       kOnFirstPage | kOnLastPage),
       false, "Бэнд PageFooter1 входит в оформление каждой страницы"},
      {"a column header whose script starts a new column",
       FrameBandAsking(kColumnHeader, QStringLiteral("ColumnHeader1"),
                       QStringLiteral("NewColumn")),
       false, "Бэнд ColumnHeader1 входит в оформление каждой страницы"},
      {"an overlay whose script starts a new page",
       FrameBandAsking(kOverlay, QStringLiteral("Overlay1"), QStringLiteral("NEWPAGE(1, 2)")),
       false, "Бэнд Overlay1 входит в оформление каждой страницы"},
      {"a page header that forms a new page",
       FrameBandAsking(kPageHeader, QStringLiteral("PageHeader1"), QString(),
                       kFormNewPage | kOnFirstPage),
       false, "Бэнд PageHeader1 входит в оформление каждой страницы"},
      {"NEWPAGE(1, 2) in every band's script",
       [] {
         FormEncoder f;
         f.AddPage(QStringLiteral("Page1"));
         for (int type = 0; type <= kChild; ++type)
         {
           EncodedView& band = f.Band(0, QStringLiteral("Band%1").arg(type), type, 20 + type * 30,
                                      20, BandRecord(),
                                      type == kMasterData ? QStringLiteral("3") : QString());
           band.script = {QStringLiteral("NEWPAGE(1, 2)")};
           band.flags = kOnFirstPage | kOnLastPage;
         }
         return f.Form();
       },
       false, "входит в оформление каждой страницы"},
      {"a page header's child band whose script starts a new page", plain([](FormEncoder& f) {
         BandRecord header;
         header.childBand = QStringLiteral("Child1");
         f.Band(0, QStringLiteral("PageHeader1"), kPageHeader, 52, 10, header).flags =
             kOnFirstPage;
         f.Band(0, QStringLiteral("Child1"), kChild, 120, 10).script = {QStringLiteral("NewPage")};
       }),
       false, "Бэнд Child1 (печатается с бэндом PageHeader1)"},
      {"a page header taller than the page, split, with a memo at its foot",
       plain([](FormEncoder& f) {
         f.Band(0, QStringLiteral("PageHeader1"), kPageHeader, 52, 3000).flags =
             kBreaked | kOnFirstPage;
         f.Memo(0, QStringLiteral("Foot"), 20, 2900, QStringLiteral("foot"));
       }),
       false},
      {"a stretched page footer whose memo outgrows the page", plain([](FormEncoder& f) {
         f.Band(0, QStringLiteral("PageFooter1"), kPageFooter, 300, 20).flags =
             kStretched | kOnFirstPage | kOnLastPage;
         EncodedView& memo = f.Memo(0, QStringLiteral("Long"), 20, 302, QString());
         memo.flags = 2 | 1;  // word wrap, stretched
         for (int i = 0; i < 400; ++i) memo.memo << QStringLiteral("line %1").arg(i);
       }),
       false},
      {"child bands two thousand deep",
       [] {
         FormEncoder f;
         f.AddPage(QStringLiteral("Page1"));
         for (int i = 0; i < 2000; ++i) {
           BandRecord r;
           if (i < 1999) r.childBand = QStringLiteral("Child%1").arg(i + 1);
           f.Band(0, QStringLiteral("Child%1").arg(i), i == 0 ? kTitle : kChild, 20 + i % 1000, 1,
                  r);
         }
         return f.Form();
       },
       false, "бэнды вложены друг в друга глубже 1000 уровней"},
      {"a memo whose script doubles a text for ever", plain([](FormEncoder& f) {
         f.views[3].script = {QStringLiteral("begin s := 'a'; while 1 = 1 do s := s + s end")};
       }),
       false, "Текст длиннее 67108864 символов"},
      {"a remainder of a division by zero",
       plain([](FormEncoder& f) { f.views[3].memo = {QStringLiteral("[7 mod 0]")}; }), false,
       "Деление на ноль"},
      {"a product beyond the largest number",
       plain([](FormEncoder& f) { f.views[3].memo = {QStringLiteral("[1e300 * 1e300]")}; }),
       false, "Переполнение"},
      {"ROUND() without its number",
       plain([](FormEncoder& f) { f.views[3].memo = {QStringLiteral("[ROUND()]")}; }), false,
       "В выражении не хватает операнда"},
      {"STR() without its value",
       plain([](FormEncoder& f) { f.views[3].memo = {QStringLiteral("[STR()]")}; }), false,
       "В выражении не хватает операнда"},
      {"MOD(1) without its second number",
       plain([](FormEncoder& f) { f.views[3].script = {QStringLiteral("x := MOD(1)")}; }), false,
       "В выражении не хватает операнда"},
      {"a text multiplied by a number",
       plain([](FormEncoder& f) { f.views[3].memo = {QStringLiteral("['abc' * 2]")}; }), false,
       "нельзя преобразовать"},
      {"a dialog page of 30,000 by 30,000 pixels far off the screen", plain([](FormEncoder& f) {
         EncodedPage& dialog = f.AddPage(QStringLiteral("Dialog1"));
         dialog.pageKind = 1;
         dialog.formLeft = dialog.formTop = 30000;
         dialog.formWidth = dialog.formHeight = 30000;
       }),
       false, "Dialog1: значения Width, Height, Left, Top ограничены размерами экрана"},
      {"five thousand pages",
       [] {
         FormEncoder f;
         for (int i = 0; i < 5000; ++i) f.AddPage(QStringLiteral("Page%1").arg(i + 1));
         return f.Form();
       },
       true},
  };
  return cases;
}

class EncodedFormsTest : public BuildTest {
 protected:
  // The open report: a page with a band, a memo and a variable.
  void Open() {
    TjqPage* page = AddPage();
    AddBand(page, btReportTitle, QStringLiteral("OpenTitle"), 20, 30);
    AddMemo(page, QStringLiteral("OpenMemo"), 20, 24, 200, 18, QStringLiteral("[Total]"));
    report->Dictionary->Variables.SetVariable(QStringLiteral("Total"), QStringLiteral("1 + 1"));
    report->ReportFileName = QStringLiteral("open.jqf");
  }
  QByteArray Saved() {
    TMemoryStream s;
    report->SaveToStream(s);
    return s.Bytes().chopped(8);  // the time of the save
  }
  void DrawPages(int upTo) {
    TBitmap bitmap;
    bitmap.SetSize(200, 280);
    TjqEMFPages& pages = *report->PreparedPages;
    for (int i = 0; i < pages.Count() && i < upTo; ++i)
      pages.Draw(i, bitmap.Canvas(), TRect(0, 0, 200, 280));
  }
  // Every message shown since `from`.
  QStringList Messages(size_t from) const {
    QStringList out;
    for (size_t i = from; i < ui.Calls().size(); ++i)
      if (ui.Calls()[i].Kind == ucMessageBox) out << ui.Calls()[i].Text;
    return out;
  }
};

// The encoder follows the format: what it writes, the program reads and writes back byte for
// byte (but for the time of the save).
TEST_F(EncodedFormsTest, TheProgramWritesBackWhatTheEncoderWrote) {
  FormEncoder f = Plain();
  f.variables = {{QStringLiteral(" Cat"), QString()}, {QStringLiteral("A"), QStringLiteral("1")}};
  f.SubReport(0, QStringLiteral("SubReport1"), 82, 1);
  f.AddPage(QStringLiteral("Page2"));
  const QByteArray form = f.Form();
  TBytesStream in(form);
  ASSERT_TRUE(report->LoadFromStream(in));
  const QByteArray saved = Saved();
  qsizetype i = 0;
  while (i < saved.size() && i < form.size() && saved[i] == form[i]) ++i;
  EXPECT_TRUE(saved == form.chopped(8)) << "first difference at offset " << i;
}

TEST_F(EncodedFormsTest, HostileFormsAreRefusedNamedOrBuiltWhole) {
  const QString dir = scratchDir();
  const QString file = dir + QStringLiteral("/hostile.jqf");
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(c.form());
    }
    report->Pages->Clear();
    report->Dictionary->Clear();
    Open();
    const QByteArray before = Saved();
    const size_t from = ui.Calls().size();
    QElapsedTimer timer;
    timer.start();
    const bool loaded = report->LoadFromFile(file);
    ASSERT_EQ(!loaded, c.refused) << Messages(from).join(u'\n').toStdString();
    if (!loaded) {
      ASSERT_EQ(Messages(from).size(), 1);
      const QString said = Messages(from).front();
      EXPECT_TRUE(said.contains(file)) << said.toStdString();
      EXPECT_FALSE(HasEnglish(said, {file})) << said.toStdString();
      EXPECT_EQ(Saved(), before);
      EXPECT_LT(timer.elapsed(), 20000);
      continue;
    }
    const size_t built = ui.Calls().size();
    if (report->PrepareReport()) {
      DrawPages(3);
      const QString prepared = dir + QStringLiteral("/hostile.jqp");
      report->SavePreparedReport(prepared);
      const int count = report->PreparedPages->Count();
      report->LoadPreparedReport(prepared);
      EXPECT_EQ(report->PreparedPages->Count(), count);
      DrawPages(3);
    } else {
      // A build that cannot be made says why.
      EXPECT_EQ(Messages(built).size(), 1);
    }
    if (c.told) {
      const QString told = QString::fromUtf8(c.told);
      EXPECT_TRUE(Messages(from).join(u'\n').contains(told))
          << Messages(from).join(u'\n').toStdString();
    }
    // What loaded saves and reads back whole.
    int objects = 0;
    for (int p = 0; p < report->Pages->Count(); ++p) objects += report->Pages->Pages(p)->Count();
    const QString again = dir + QStringLiteral("/again.jqf");
    report->SaveToFile(again);
    TjqReport back(&owner);
    ASSERT_TRUE(back.LoadFromFile(again)) << Messages(from).join(u'\n').toStdString();
    int backObjects = 0;
    for (int p = 0; p < back.Pages->Count(); ++p) backObjects += back.Pages->Pages(p)->Count();
    EXPECT_EQ(backObjects, objects);
    jqCurReport = report;
    // Generous for a loaded machine under the sanitizers; a loop over a stored number takes
    // hours, a quadratic pass over the objects minutes.
    EXPECT_LT(timer.elapsed(), 60000);
    QStringList names;
    for (int p = 0; p < back.Pages->Count(); ++p) {
      names << back.Pages->Pages(p)->Name;
      for (const auto& v : back.Pages->Pages(p)->ObjectList) names << v->Name;
    }
    for (const QString& said : Messages(from)) {
      // The list of classes this program lacks keeps its own words.
      if (said.startsWith(QStringLiteral("Report contains the following non-plugged"))) continue;
      EXPECT_FALSE(HasEnglish(said, names)) << said.toStdString();
    }
  }
}

}  // namespace
}  // namespace quarnel::test
