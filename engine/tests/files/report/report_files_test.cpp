// Older forms, dictionaries (.jqd), templates (.jqt), prepared reports (.jqp), the successor XML
// (.jq3) and the design page.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include "engine/files/form_stream.h"
#include "engine/files/xml_writer.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "engine/tests/files/report/report_test_support.h"
#include "platform/graphics/canvas.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class ReportFilesTest : public ReportTestBase {};

void WriteAll(const QString& fileName, const QByteArray& bytes) {
  QFile f(fileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST_F(ReportFilesTest, FormOfVersion21WithoutVersionByte) {
  TjqReport r;
  ASSERT_TRUE(r.LoadFromFile(dataPath(QStringLiteral("form_v21.jqf"))));
  EXPECT_TRUE(r.StayOnDefaultPrinter);
  EXPECT_EQ(r.PrinterName, jqLoadStr(55007));
  ASSERT_EQ(r.Pages->Count(), 1);
  TjqPage* page = r.Pages->Pages(0);
  EXPECT_EQ(page->Name, QStringLiteral("Page1"));
  EXPECT_EQ(page->PaperSize, 9);
  EXPECT_EQ(page->PaperBin, 0xFFFF);
  ASSERT_EQ(page->Count(), 1);
  auto* band = dynamic_cast<TjqBandView*>(page->Objects(0));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->GetBandType(), btMasterData);
  EXPECT_EQ(band->Name, QStringLiteral("Band1"));
  EXPECT_EQ(band->Memo.Get(0), QStringLiteral("Data"));
  // The older dictionary, converted to today's convention.
  const TjqVariables& v = r.Dictionary->Variables;
  ASSERT_EQ(v.Count(), 3);
  EXPECT_EQ(v.GetName(0), QStringLiteral(" Main"));
  EXPECT_EQ(v.GetName(1), QStringLiteral("CustName"));
  EXPECT_EQ(v.GetValue(1).AsString(), QStringLiteral("Table1.\"NAME\""));
  EXPECT_EQ(v.GetValue(2).AsString(), QStringLiteral("TOTALPAGES"));
  EXPECT_TRUE(r.InfoName.isEmpty());  // no information block: cleared
}

TEST_F(ReportFilesTest, FormOfVersion23) {
  TjqReport r;
  ASSERT_TRUE(r.LoadFromFile(dataPath(QStringLiteral("form_v23.jqf"))));
  ASSERT_EQ(r.Pages->Count(), 1);
  TjqPage* page = r.Pages->Pages(0);
  EXPECT_EQ(page->Name, QStringLiteral("Page1"));
  EXPECT_EQ(page->PaperSize, 256);
  EXPECT_EQ(page->PaperWidth, 1000);
  EXPECT_EQ(page->PaperHeight, 1500);
  EXPECT_EQ(page->PaperOrientation, 1);
  EXPECT_EQ(page->PageMargins, (TjqPageMargins{10, 20, 30, 40}));
  EXPECT_FALSE(page->WithinMargins);
  EXPECT_EQ(page->ColumnCount, 2);
  EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("MasterData1"));
  EXPECT_EQ(r.Dictionary->Variables.GetValue(1).AsString(), QStringLiteral("[A] + [B]"));
  EXPECT_EQ(r.Dictionary->SourceAliasList.Count(), 0);  // cleaned up
  EXPECT_EQ(r.InfoName, QStringLiteral("Отчёт"));
  EXPECT_EQ(r.InfoVersionBuild, QStringLiteral("7"));
  EXPECT_EQ(r.InfoChanged, 40001.5);
  EXPECT_TRUE(r.CheckOpenPassword(QStringLiteral("ABC")));
  EXPECT_EQ(MessageBoxes(), 0);
}

TEST_F(ReportFilesTest, FormOfVersion24WithDialogPageAndSkippedRecord) {
  TjqReport r;
  ASSERT_TRUE(r.LoadFromFile(dataPath(QStringLiteral("form_v24.jqf"))));
  TjqPage* page = r.Pages->Pages(0);
  EXPECT_EQ(page->PageKind, ptDialog);
  EXPECT_EQ(page->Name, QStringLiteral("Dialog"));
  EXPECT_EQ(page->FormBorderStyle, 2);  // stored 1
  EXPECT_EQ(page->FormPosition, 4);     // stored 1
  EXPECT_EQ(page->FormCaption, QStringLiteral("Ввод"));
  EXPECT_EQ(page->Script.Get(0), QStringLiteral("ModalResult := 1;"));
  ASSERT_EQ(page->Count(), 2);
  EXPECT_EQ(page->Objects(1)->Name, QStringLiteral("Footer1"));
  EXPECT_EQ(page->Objects(1)->Memo.Get(0), QStringLiteral("x"));
}

TEST_F(ReportFilesTest, DataDictionaryFiles) {
  TjqReport r;
  FillFullReport(r);
  const QString file = scratchDir() + QStringLiteral("/dict.jqd");
  r.Dictionary->SaveToFile(file);
  const QByteArray first = ReadAll(file);
  EXPECT_EQ(first.left(3), QByteArray("\x19\xFE\xFF", 3));

  TjqDataDictionary d;
  d.LoadFromFile(file);
  const QString again = scratchDir() + QStringLiteral("/again.jqd");
  d.SaveToFile(again);
  EXPECT_EQ(ReadAll(again), first);

  // Edge cases: categories, their variables, hidden data sets.
  TStringList list;
  d.GetCategoryList(list);
  EXPECT_EQ(list.Text(), QStringLiteral("Итоги\r\n"));
  d.GetVariablesList(QStringLiteral("ИТОГИ"), list);
  EXPECT_EQ(list.Text(), QStringLiteral("Total\r\nCust\r\n"));
  d.HiddenDataSets.Add(QStringLiteral("Temp*"));
  EXPECT_FALSE(d.IsDatasetEnabled(QStringLiteral("TempOrders")));
  EXPECT_TRUE(d.IsDatasetEnabled(QStringLiteral("Orders")));
  EXPECT_EQ(d.GetRealFieldName(QStringLiteral("customers")), QStringLiteral("Table1"));
  EXPECT_EQ(d.ExtractRealFieldName(QStringLiteral("Name")), QStringLiteral("NAME"));
  QString ds = QStringLiteral("-"), field = QStringLiteral("-");
  TjqDataDictionary::SplitFieldRef(QStringLiteral("Form1.Table1.\"A.B\""), ds, field);
  EXPECT_EQ(ds, QStringLiteral("Form1.Table1"));
  EXPECT_EQ(field, QStringLiteral("A.B"));

  // The older block, and damaged files that change nothing.
  TjqDataDictionary old;
  old.LoadFromFile(dataPath(QStringLiteral("dictionary_old.jqd")));
  ASSERT_EQ(old.Variables.Count(), 2);
  EXPECT_EQ(old.Variables.GetName(0), QStringLiteral(" Stats"));
  EXPECT_EQ(old.Variables.GetName(1), QStringLiteral("Share"));
  EXPECT_EQ(old.Variables.GetValue(1).AsString(), QStringLiteral("[A] * 100"));
  for (int n = 0; n < first.size(); ++n) {
    const QString cut = scratchDir() + QStringLiteral("/cut.jqd");
    WriteAll(cut, first.left(n));
    EXPECT_THROW(d.LoadFromFile(cut), Exception) << n;
  }
  EXPECT_EQ(d.Variables.Count(), 3);
  QByteArray huge = first;
  huge[3] = char(0xFF);  // a variable count far beyond the file
  WriteAll(file, huge);
  EXPECT_THROW(d.LoadFromFile(file), EReadError);
}

// A list in the older convention (variables marked with a leading blank) is renamed on load
// in one pass: a large one loads in time linear in its size.
TEST_F(ReportFilesTest, LargeDictionaryOfTheOlderConventionLoads) {
  constexpr int kVariables = 50000;
  TjqDataDictionary d;
  d.Variables.SetVariable(QStringLiteral("Stats"), QString());
  for (int i = 0; i < kVariables; ++i)
    d.Variables.SetVariable(" V" + QString::number(i), "V" + QString::number(i + 1));
  TMemoryStream stream;
  d.SaveToStream(stream);
  stream.SetPosition(0);
  TjqDataDictionary loaded;
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Variables.Count(), kVariables + 1);
  EXPECT_EQ(loaded.Variables.GetName(0), QStringLiteral(" Stats"));
  EXPECT_EQ(loaded.Variables.GetName(kVariables), "V" + QString::number(kVariables - 1));
  EXPECT_EQ(loaded.Variables.FindVariable(QStringLiteral("v7"))->AsString(), QStringLiteral("V8"));
}

// A block with the clean-up marker of an older version, holding a hundred thousand empty
// aliases that resolve to nothing: the clean-up drops them all in time linear in their number,
// read alone (.jqd) or inside a form.
TEST_F(ReportFilesTest, CleanUpOfAHundredThousandEmptyAliasesIsLinear) {
  constexpr int kAliases = 100000;
  TjqReport source;
  jqCurReport = &source;
  source.Pages->Add();
  TjqDataDictionary& d = *source.Dictionary;
  for (int i = 0; i < kAliases; ++i) {
    d.FieldAliasList.SetVariable("Gone" + QString::number(i) + ".F", QString());
    d.SourceAliasList.SetVariable("Gone" + QString::number(i), QString());
  }
  d.FieldAliasList.SetVariable(QStringLiteral("Kept.F"), QStringLiteral("Named"));
  d.SourceAliasList.SetVariable(QStringLiteral("Kept"), QStringLiteral("Shown"));
  TMemoryStream block;
  d.SaveToStream(block);
  const QByteArray current = block.Bytes();
  QByteArray cleanUp = current;
  cleanUp[0] = char(0xFF);  // marker -1
  const QByteArray form = SaveForm(source);
  const qsizetype at = form.indexOf(current.left(64));
  ASSERT_GE(at, 0);
  QByteArray formCleanUp = form;
  formCleanUp[at] = char(0xFF);
  jqCurReport = nullptr;

  const QString dictionary = scratchDir() + QStringLiteral("/aliases.jqd");
  WriteAll(dictionary, QByteArray(1, char(25)) + cleanUp);
  const QString report = scratchDir() + QStringLiteral("/aliases.jqf");
  WriteAll(report, formCleanUp);
  const auto check = [](const TjqDataDictionary& loaded) {
    ASSERT_EQ(loaded.FieldAliasList.Count(), 1);
    EXPECT_EQ(loaded.FieldAliasList.GetName(0), QStringLiteral("Kept.F"));
    ASSERT_EQ(loaded.SourceAliasList.Count(), 1);
    EXPECT_EQ(loaded.SourceAliasList.GetValue(0).AsString(), QStringLiteral("Shown"));
  };
  const qint64 peakBefore = PeakMemory();
  const double cpuBefore = ThreadSeconds();
  {
    SCOPED_TRACE("dictionary file");
    TjqDataDictionary loaded;
    loaded.LoadFromFile(dictionary);
    check(loaded);
  }
  {
    SCOPED_TRACE("inside a form");
    TjqReport r;
    ASSERT_TRUE(r.LoadFromFile(report)) << LastMessage().toStdString();
    check(*r.Dictionary);
  }
  // About a second each in a release build; a quadratic clean-up takes hours.
  EXPECT_LT(ThreadSeconds() - cpuBefore, 30.0);
  EXPECT_LT(PeakMemory() - peakBefore, 512LL << 20);
}

TEST_F(ReportFilesTest, DictionaryValues) {
  TjqReport r;
  jqCurReport = &r;
  TjqDataDictionary& d = *r.Dictionary;
  d.Variables.SetVariable(QStringLiteral(" Cat"), QString());
  d.Variables.SetVariable(QStringLiteral("Total"), QStringLiteral("2 + 3"));
  d.Variables.SetVariable(QStringLiteral("Empty"), QString());
  EXPECT_TRUE(d.IsVariable(QStringLiteral("total")));
  EXPECT_FALSE(d.IsVariable(QStringLiteral("Missing")));
  EXPECT_EQ(d.GetValue(QStringLiteral("Total")).AsInteger(), 5);
  EXPECT_EQ(d.GetValue(QStringLiteral("Empty")).AsString(), QString());
  EXPECT_TRUE(d.GetValue(QStringLiteral("Missing")).IsNull());
  // A global variable of the same name wins.
  jqVariables->SetVariable(QStringLiteral("Total"), 7);
  EXPECT_EQ(d.GetValue(QStringLiteral("Total")).AsInteger(), 7);
  jqVariables->Delete(jqVariables->IndexOf(QStringLiteral("Total")));
}

TEST_F(ReportFilesTest, Templates) {
  TjqReport r;
  FillFullReport(r);
  TStringList description;
  description.Add(QStringLiteral("Счёт-фактура"));
  description.Add(QStringLiteral("second line"));
  TPicture picture;
  picture.SetGraphic(std::make_unique<TBitmap>(5, 4));
  const QString file = scratchDir() + QStringLiteral("/t.jqt");
  r.SaveTemplate(file, description, &picture);
  const QByteArray first = ReadAll(file);

  TStringList readBack;
  TPicture readPicture;
  TjqReport other;
  other.LoadTemplate(file, readBack, false, &readPicture);
  EXPECT_EQ(readBack.Text(), description.Text());
  EXPECT_EQ(readPicture.Width(), 5);
  EXPECT_EQ(other.Pages->Count(), 0);

  other.LoadTemplate(file, readBack, true, nullptr);
  EXPECT_EQ(other.Pages->Count(), 2);
  EXPECT_NE(other.FindObject(QStringLiteral("TestAddIn1")), nullptr);
  EXPECT_EQ(other.InfoName, QString());  // templates carry no report information
  const QString again = scratchDir() + QStringLiteral("/again.jqt");
  other.SaveTemplate(again, description, &picture);
  EXPECT_EQ(ReadAll(again), first);

  // Without a picture the pages start right after the description and 5 bytes.
  TPicture none;
  r.SaveTemplate(file, description, &none);
  const QByteArray plain = ReadAll(file);
  TMemoryStream list;
  jqWriteMemo(list, description);
  const qint32 offset = qFromLittleEndian<qint32>(plain.constData() + list.Size());
  EXPECT_EQ(offset, list.Size() + 5);
  EXPECT_EQ(plain[int(list.Size()) + 4], char(0));

  // Damaged templates raise and leave the report's pages alone.
  for (int n = 0; n < plain.size(); n += 7) {
    WriteAll(file, plain.left(n));
    EXPECT_THROW(other.LoadTemplate(file, readBack, true, nullptr), Exception) << n;
    EXPECT_EQ(other.Pages->Count(), 2);
  }
}

// A report with three prepared pages made from its design pages.
void FillPrepared(TjqReport& r) {
  FillFullReport(r);
  TjqEMFPages& pp = *r.PreparedPages;
  for (int i = 0; i < 3; ++i) {
    pp.Add(*r.Pages->Pages(0));
    auto page = std::make_unique<TjqPage>(9, 0, 0, -1, 0);
    for (const auto& view : r.Pages->Pages(0)->ObjectList) {
      std::unique_ptr<TjqView> copy = jqCreateObject(view->TypeCode, view->ClassName());
      copy->Assign(*view);
      copy->Top += i;
      page->Add(std::move(copy));
    }
    auto link = std::make_unique<TjqMemoView>();
    link->Name = QStringLiteral("URLSite");
    link->Tag = i == 0 ? QStringLiteral("/tmp/report.txt") : QStringLiteral("a@b.c");
    link->SetBounds(600, 600, 50, 20);
    page->Add(std::move(link));
    pp.Pages(i).Page = std::move(page);
    pp.SavePage(i);
    pp.Pages(i).Page.reset();
  }
  pp.Pages(1).Orientation = 1;
  pp.Pages(2).WithinMargins = 0;
}

TEST_F(ReportFilesTest, PreparedReportRoundTrip) {
  TjqReport r;
  FillPrepared(r);
  const QString file = scratchDir() + QStringLiteral("/p.jqp");
  r.SavePreparedReport(file);
  const QByteArray first = ReadAll(file);
  EXPECT_EQ(first.left(2), QByteArray("\x19\x00", 2));

  TjqReport loaded;
  loaded.Rebuildable = true;
  loaded.LoadPreparedReport(file);
  EXPECT_FALSE(loaded.Rebuildable);
  ASSERT_EQ(loaded.PreparedPages->Count(), 3);
  EXPECT_EQ(loaded.PreparedPages->Pages(1).Orientation, 1);
  EXPECT_EQ(loaded.InfoGeneratorVersion, 88);
  const QString again = scratchDir() + QStringLiteral("/again.jqp");
  loaded.SavePreparedReport(again);
  EXPECT_EQ(ReadAll(again), first);

  // Rebuilt pages hold the objects with their prepared text.
  loaded.PreparedPages->RebuildPage(2);
  TjqPage* page = loaded.PreparedPages->Pages(2).Page.get();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Count(), 8);
  EXPECT_EQ(page->Objects(1)->Memo.Get(0), QStringLiteral("Итого: [Total]"));
  EXPECT_EQ(page->Objects(1)->Top, 27);

  // Empty prepared reports, too.
  TjqReport empty;
  empty.SavePreparedReport(file);
  loaded.LoadPreparedReport(file);
  EXPECT_EQ(loaded.PreparedPages->Count(), 0);
}

TEST_F(ReportFilesTest, PreparedReportDamageAndCompression) {
  TjqReport r;
  FillPrepared(r);
  TMemoryStream s;
  r.PreparedPages->SaveToStream(&s);
  const QByteArray bytes = s.Bytes();

  TjqReport target;
  FillPrepared(target);
  for (int n = 1; n < bytes.size(); ++n) {
    TBytesStream in(bytes.left(n));
    EXPECT_THROW(target.PreparedPages->LoadFromStream(&in), Exception) << n;
    ASSERT_EQ(target.PreparedPages->Count(), 3);
  }
  QRandomGenerator random(77);
  for (int i = 0; i < 800; ++i) {
    QByteArray damaged = bytes;
    damaged[int(random.bounded(damaged.size()))] = char(random.bounded(256));
    TBytesStream in(damaged);
    try {
      target.PreparedPages->LoadFromStream(&in);
      for (int p = 0; p < target.PreparedPages->Count(); ++p) target.PreparedPages->RebuildPage(p);
    } catch (const Exception&) {
    }
  }
  for (char flag : {char(1), char(255)}) {
    QByteArray compressed = bytes;
    compressed[1] = flag;
    TBytesStream in(compressed);
    try {
      target.PreparedPages->LoadFromStream(&in);
      ADD_FAILURE() << "a compressed file was read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("сжат")));
    }
  }
}

TEST_F(ReportFilesTest, OlderPreparedReports) {
  TjqReport r;
  r.LoadPreparedReport(dataPath(QStringLiteral("prepared_v0.jqp")));
  ASSERT_EQ(r.PreparedPages->Count(), 1);
  TjqPreparedPageRec& rec = r.PreparedPages->Pages(0);
  EXPECT_EQ(rec.Bin, -1);
  EXPECT_EQ(rec.WithinMargins, 1);
  EXPECT_EQ(rec.Margins, TjqPageMargins());
  EXPECT_EQ(r.InfoGeneratorVersion, 77);
  r.PreparedPages->RebuildPage(0);
  ASSERT_EQ(rec.Page->Count(), 1);
  EXPECT_EQ(rec.Page->Objects(0)->Memo.Get(0), QStringLiteral("line"));

  r.LoadPreparedReport(dataPath(QStringLiteral("prepared_old.jqp")));
  ASSERT_EQ(r.PreparedPages->Count(), 1);
  TjqPreparedPageRec& old = r.PreparedPages->Pages(0);
  r.PreparedPages->RebuildPage(0);
  ASSERT_EQ(old.Page->Count(), 1);
  auto* picture = dynamic_cast<TjqPictureView*>(old.Page->Objects(0));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width, old.Geometry.PageWidth);
  EXPECT_EQ(picture->Height, old.Geometry.PageHeight);
  EXPECT_FALSE(picture->Picture().Empty());
}

TEST_F(ReportFilesTest, DrawAndObjectAtPoint) {
  TjqReport r;
  FillPrepared(r);
  TjqEMFPages& pp = *r.PreparedPages;
  TjqPreparedPageRec& rec = pp.Pages(0);

  QImage image(rec.Geometry.PageWidth, rec.Geometry.PageHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TImageCanvas canvas(&image);
    rec.Visible = 0;
    pp.Draw(0, canvas, TRect(0, 0, image.width(), image.height()));
    EXPECT_EQ(rec.Page, nullptr);  // not visible: nothing drawn, no views kept
    rec.Visible = 1;
    pp.Draw(0, canvas, TRect(0, 0, image.width(), image.height()));
    EXPECT_NE(rec.Page, nullptr);
  }
  // The line view draws a black line at y 110.
  EXPECT_EQ(QColor(image.pixel(200, 110)), QColor(Qt::black));

  QStringList opened;
  TjqEMFPages::OpenLink = [&](const QString& target) { opened.append(target); };
  QList<TjqView*> clicked;
  r.OnObjectClick = [&](TjqView* v) { clicked.append(v); };
  QString text;
  int cursor = 0;
  EXPECT_TRUE(pp.ObjectAtPoint(0, TPoint(610, 610), text, cursor, true));
  EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/report.txt")});
  EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(pp.ObjectAtPoint(1, TPoint(610, 610), text, cursor, true));
  EXPECT_EQ(text, QStringLiteral("a@b.c"));
  EXPECT_EQ(clicked.size(), 2);
  EXPECT_TRUE(pp.ObjectAtPoint(1, TPoint(610, 610), text, cursor, false));
  EXPECT_EQ(cursor, -21);
  EXPECT_FALSE(pp.ObjectAtPoint(1, TPoint(5, 5), text, cursor, true));
  // A hit on an object that is no link counts only when a handler takes it.
  EXPECT_TRUE(pp.ObjectAtPoint(1, TPoint(40, 30), text, cursor, true));
  r.OnObjectClick = nullptr;
  EXPECT_FALSE(pp.ObjectAtPoint(1, TPoint(40, 30), text, cursor, true));
  // Page 3 draws without its margins: points map through the printable area.
  const TjqPageGeometry& g = pp.Pages(2).Geometry;
  const double kx = double(g.PrintWidth - 10 - 30) / g.PageWidth;
  const double ky = double(g.PrintHeight - 20 - 40) / g.PageHeight;
  const TPoint inLink(int(610 * kx) + 10 + g.OffsetX, int(610 * ky) + 20 + g.OffsetY);
  EXPECT_TRUE(pp.ObjectAtPoint(2, inLink, text, cursor, false));
  EXPECT_EQ(text, QStringLiteral("a@b.c"));
  TjqEMFPages::OpenLink = nullptr;
}

bool XmlLintAccepts(const QString& file, QString& output) {
  const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  if (xmllint.isEmpty()) return true;
  QProcess p;
  p.start(xmllint, {QStringLiteral("--noout"), file});
  p.waitForFinished(30000);
  output = QString::fromUtf8(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(ReportFilesTest, SuccessorXml) {
  if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
    GTEST_SKIP() << "xmllint is not installed";
  struct Row {
    const char* name;
    std::function<void(TjqReport&)> fill;
  };
  const Row rows[] = {
      {"one empty page", [](TjqReport& r) { r.Pages->Add(); }},
      {"full report", [](TjqReport& r) { FillFullReport(r); }},
      {"hostile texts",
       [](TjqReport& r) {
         FillFullReport(r);
         r.InfoName = QStringLiteral("\x01<\"'&>]]>");
         r.Pages->Pages(1)->FormCaption = QStringLiteral("\"><x");
         r.Dictionary->Variables.SetVariable(QStringLiteral("Q\""), QStringLiteral("<&>"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqReport r;
    row.fill(r);
    const QString file = scratchDir() + QStringLiteral("/out.jqf");
    r.SaveToJq3File(file);
    EXPECT_FALSE(r.SuccessorMode);
    const QString xmlFile = scratchDir() + QStringLiteral("/out.jq3");
    const QByteArray xml = ReadAll(xmlFile);
    ASSERT_FALSE(xml.isEmpty());
    QString lint;
    EXPECT_TRUE(XmlLintAccepts(xmlFile, lint)) << lint.toStdString();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TjqxReport "));
    EXPECT_TRUE(xml.endsWith("</TjqxReport>\r\n"));
    EXPECT_FALSE(xml.contains("s3cret"));
    EXPECT_FALSE(xml.contains("Password"));
  }

  // Objects of a report page stand relative to its left margin (10 pixels here).
  TjqReport full;
  FillFullReport(full);
  TMemoryStream fullXml;
  full.SuccessorMode = true;
  full.SaveToStream(fullXml);
  EXPECT_TRUE(fullXml.Bytes().contains("<TjqxMemoView Name=\"Memo1\" Left=\"20\" Top=\"25\""));
  EXPECT_EQ(full.FindObject(QStringLiteral("Memo1"))->Left, 30);

  // One empty page: an empty page element.
  TjqReport one;
  one.Pages->Add();
  TMemoryStream s;
  one.SuccessorMode = true;
  one.SaveToStream(s);
  const QList<QByteArray> lines = s.Bytes().split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[2].startsWith("<TjqxReportPage Name=\"Page1\" Orientation=\"poPortrait\""));
  EXPECT_TRUE(lines[2].endsWith("/>\r"));
  EXPECT_EQ(lines[3], QByteArray("</TjqxReport>\r"));
  // The property block of a report without data sets and variables.
  EXPECT_EQ(jqSuccessorPropData(one), QByteArray("\x08"
                                                 "Datasets\x0E\x00\x09Variables\x0E\x00",
                                                 23));
}

TEST_F(ReportFilesTest, SuccessorScriptProcedures) {
  TjqReport r;
  r.Pages->Add();
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Memo1");
  memo->Script.SetText(QStringLiteral("begin\r\nx := 1;\r\nend"));
  r.Pages->Pages(0)->Add(std::move(memo));
  TMemoryStream s;
  r.SuccessorMode = true;
  r.SaveToStream(s);
  const QByteArray expected =
      "procedure Memo1OnBeforePrint(Sender: TjqxComponent);&#13;&#10;begin&#13;&#10;"
      "  with Memo1, Engine do&#13;&#10;  begin&#13;&#10;x := 1;&#13;&#10;  end&#13;&#10;"
      "end;&#13;&#10;&#13;&#10;begin&#13;&#10;&#13;&#10;end.&#13;&#10;\"";
  EXPECT_TRUE(s.Bytes().contains(expected)) << s.Bytes().toStdString();
}

TEST_F(ReportFilesTest, DesignPageProperties) {
  TjqReport r;
  jqCurReport = &r;
  r.Pages->Add();
  r.Pages->Add();
  r.Pages->Add();
  r.Pages->Pages(1)->Name = QStringLiteral("Page3");
  r.Pages->Pages(2)->Name = QStringLiteral("X");
  r.Pages->Pages(2)->CreateUniqueName();
  EXPECT_EQ(r.Pages->Pages(2)->Name, QStringLiteral("Page2"));

  TjqPage* page = r.Pages->Pages(0);
  EXPECT_EQ(page->PaperSize, 9);  // a new page gets A4
  EXPECT_EQ(page->GetPropValue(QStringLiteral("WIDTH")).AsInteger(), 756);
  page->SetPropValue(QStringLiteral("Width"), 756);
  EXPECT_EQ(page->PaperWidth, 2100);
  page->SetPropValue(QStringLiteral("StretchToPrintable"), true);
  EXPECT_FALSE(page->WithinMargins);
  EXPECT_EQ(page->LeftMargin(), 0);
  EXPECT_EQ(page->TopMargin(), 0);
  EXPECT_EQ(page->RightMargin(), page->PageGeometry.PageWidth);
  EXPECT_EQ(page->BottomMargin(), page->PageGeometry.PageHeight);
  page->WithinMargins = true;
  EXPECT_EQ(page->LeftMargin(), page->PageGeometry.OffsetX);
  page->PageMargins.Right = 50;
  EXPECT_EQ(page->RightMargin(), page->PageGeometry.PageWidth - 50);

  TjqPage* dialog = r.Pages->Pages(1);
  dialog->SetPropValue(QStringLiteral("TYPE"), 1);
  dialog->SetPropValue(QStringLiteral("WIDTH"), 500);
  EXPECT_EQ(dialog->FormWidth, 500);
  dialog->DefineProperties();
  EXPECT_NE(dialog->FindPropRec(QStringLiteral("Caption")), nullptr);
  EXPECT_EQ(dialog->FindPropRec(QStringLiteral("Orientation")), nullptr);
  page->DefineProperties();
  ASSERT_NE(page->FindPropRec(QStringLiteral("Size")), nullptr);

  // Page list order and borrowing.
  r.Pages->Move(0, 2);
  EXPECT_EQ(r.Pages->Pages(2), page);
  std::unique_ptr<TjqPage> borrowed = r.Pages->Extract(2);
  EXPECT_EQ(r.Pages->Count(), 2);
  r.Pages->Append(std::move(borrowed));
  EXPECT_EQ(r.Pages->IndexOf(page), 2);
  EXPECT_THROW(r.Pages->Pages(3), EListError);
}

}  // namespace
}  // namespace quarnel::test
