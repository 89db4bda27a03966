// The report form: round trips, the version rules, passwords, unregistered classes and damaged
// input (every prefix, random byte flips).
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include "engine/files/form_stream.h"
#include "engine/files/password_dialog.h"
#include "engine/files/password_hash.h"
#include "engine/model/string_table.h"
#include "engine/tests/files/report/report_test_support.h"
#include "platform/tests/ui/ui_test_support.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class ReportFormTest : public ReportTestBase {};

// A report whose state a failed load must leave alone.
void FillMarker(TjqReport& r) {
  r.Pages->Add();
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Previous");
  r.Pages->Pages(0)->Add(std::move(memo));
  r.Dictionary->Variables.SetVariable(QStringLiteral("Kept"), QStringLiteral("1"));
  r.ReportFileName = QStringLiteral("previous.jqf");
  r.InfoName = QStringLiteral("previous");
}

void ExpectMarker(TjqReport& r) {
  ASSERT_EQ(r.Pages->Count(), 1);
  EXPECT_NE(r.FindObject(QStringLiteral("Previous")), nullptr);
  EXPECT_EQ(r.Dictionary->Variables.Count(), 1);
  EXPECT_EQ(r.ReportFileName, QStringLiteral("previous.jqf"));
  EXPECT_EQ(r.InfoName, QStringLiteral("previous"));
}

TEST_F(ReportFormTest, FullReportRoundTripIsByteIdentical) {
  TjqReport source;
  FillFullReport(source);
  const QByteArray first = SaveForm(source);
  ASSERT_EQ(quint8(first[0]), 25);

  TjqReport copy;
  TBytesStream in(first);
  ASSERT_TRUE(copy.LoadFromStream(in, TjqLoadOrigin::InternalCopy));
  EXPECT_EQ(MessageBoxes(), 0);
  const QByteArray second = SaveForm(copy);
  EXPECT_EQ(WithoutChangeTime(second), WithoutChangeTime(first));

  // What was read, object by object.
  ASSERT_EQ(copy.Pages->Count(), 2);
  EXPECT_EQ(copy.Pages->Pages(0)->Count(), 7);
  EXPECT_EQ(copy.Pages->Pages(1)->PageKind, ptDialog);
  EXPECT_EQ(copy.Pages->Pages(1)->FormCaption, QStringLiteral("Параметры \"отчёта\""));
  EXPECT_EQ(copy.Pages->Pages(1)->FormBorderStyle, 2);
  auto* addIn = dynamic_cast<TTestAddIn*>(copy.FindObject(QStringLiteral("TestAddIn1")));
  ASSERT_NE(addIn, nullptr);
  EXPECT_EQ(addIn->Extra, 4242);
  EXPECT_EQ(addIn->TypeCode, otAddIn);
  auto* memo = dynamic_cast<TjqMemoView*>(copy.FindObject(QStringLiteral("memo1")));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Memo.Get(0), QStringLiteral("Итого: [Total]"));
  EXPECT_EQ(memo->OwnerPage, copy.Pages->Pages(0));
  EXPECT_TRUE(copy.BuildInTwoPasses);
  EXPECT_EQ(copy.InfoAuthor, QStringLiteral("Author <a&b>"));
  EXPECT_EQ(copy.InfoCreated, 45000.5);
  EXPECT_EQ(copy.InfoProtected, 1);
  EXPECT_TRUE(copy.CheckOpenPassword(QStringLiteral("s3cret")));
  EXPECT_FALSE(copy.CheckOpenPassword(QStringLiteral("S3CRET")));
  EXPECT_EQ(copy.Dictionary->Variables.GetVariable(QStringLiteral("Cust")).AsString(),
            QStringLiteral("Table1.\"NAME\""));
  EXPECT_EQ(copy.Dictionary->SourceAliasList.Count(), 1);
}

TEST_F(ReportFormTest, PasswordIsStoredAsVerifierNeverInClear) {
  TjqReport r;
  FillFullReport(r);
  const QByteArray form = SaveForm(r);
  EXPECT_FALSE(form.contains("s3cret"));
  EXPECT_FALSE(form.contains(jqStrToHex(QStringLiteral("s3cret")).toLatin1()));
  EXPECT_TRUE(form.contains("$pbkdf2-sha256$"));
  EXPECT_TRUE(jqIsWellFormedVerifier(r.InfoPassword));
  // A fresh salt each time.
  EXPECT_NE(jqMakePasswordVerifier(QStringLiteral("x"), 10),
            jqMakePasswordVerifier(QStringLiteral("x"), 10));
}

TEST_F(ReportFormTest, Pbkdf2MatchesTheStandardVector) {
  // RFC 7914, section 11: PBKDF2-HMAC-SHA256 ("passwd", "salt", 1, 64).
  const QByteArray key = jqPbkdf2Sha256("passwd", "salt", 1, 64);
  EXPECT_EQ(key.toHex(),
            QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST_F(ReportFormTest, OpenPasswordOnExternalLoads) {
  TjqReport source;
  FillFullReport(source);
  const QByteArray form = SaveForm(source);
  const QString file = scratchDir() + QStringLiteral("/protected.jqf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(form);
  }
  struct Row {
    const char* name;
    bool confirm;
    QString typed;
    bool kept;
  };
  const Row rows[] = {{"right password", true, QStringLiteral("s3cret"), true},
                      {"wrong letter case", true, QStringLiteral("S3cret"), false},
                      {"cancel", false, QStringLiteral("s3cret"), false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqReport r;
    FillMarker(r);
    bool asked = false;
    WhenModal<TjqPasswForm>([&](TjqPasswForm* form) {
      asked = true;
      EXPECT_EQ(form->windowTitle(), jqLoadStr(55653));
      EXPECT_EQ(form->L1->text(), jqLoadStr(55654));
      EXPECT_EQ(form->E1->echoMode(), QLineEdit::Password);
      form->E1->setText(row.typed);
      (row.confirm ? form->OK : form->Cancel)->click();
    });
    const bool loaded = r.LoadFromFile(file);
    EXPECT_TRUE(asked);
    EXPECT_EQ(loaded, row.kept);
    if (row.kept) {
      EXPECT_EQ(r.ReportFileName, file);
      EXPECT_EQ(r.Pages->Count(), 2);
    } else {
      // An empty untitled report: nothing of the file is exposed.
      EXPECT_EQ(r.ReportFileName, jqLoadStr(55209));
      ASSERT_EQ(r.Pages->Count(), 1);
      EXPECT_EQ(r.Pages->Pages(0)->Count(), 0);
      EXPECT_EQ(r.Dictionary->Variables.Count(), 0);
      EXPECT_TRUE(r.InfoName.isEmpty());
    }
  }

  // Memory streams are asked too; only the engine's own copies are not.
  TjqReport r;
  bool asked = false;
  WhenModal<TjqPasswForm>([&](TjqPasswForm* f) {
    asked = true;
    f->E1->setText(QStringLiteral("s3cret"));
    f->OK->click();
  });
  TBytesStream in(form);
  EXPECT_TRUE(r.LoadFromStream(in));
  EXPECT_TRUE(asked);
}

TEST_F(ReportFormTest, EmptyPasswordOpensWithEmptyEntry) {
  TjqReport source;
  source.Pages->Add();
  source.InfoProtected = 1;
  TBytesStream in(SaveForm(source));
  TjqReport r;
  WhenModal<TjqPasswForm>([](TjqPasswForm* f) { f->OK->click(); });
  EXPECT_TRUE(r.LoadFromStream(in));
}

TEST_F(ReportFormTest, LegacyHexPasswordIsAcceptedAndRewrittenAsVerifier) {
  TjqReport source;
  source.Pages->Add();
  QByteArray form = SaveForm(source);
  // The information block of a report without texts is 35 bytes; it is rebuilt with the
  // legacy password "AB", stored as "4142".
  ASSERT_EQ(quint8(form[form.size() - 35]), jqmkInfo);
  QByteArray info;
  info.append(char(jqmkInfo));
  for (int i = 0; i < 7; ++i) info.append("\0\0", 2);
  info.append("\x04\x00", 2);
  info.append("4142");
  info.append(char(88));
  info.append(char(0));
  info.append(form.right(16));
  form = form.left(form.size() - 35) + info;
  TjqReport r;
  TBytesStream in(form);
  ASSERT_TRUE(r.LoadFromStream(in, TjqLoadOrigin::InternalCopy));
  EXPECT_TRUE(jqIsPasswordVerifier(r.InfoPassword));
  EXPECT_TRUE(r.CheckOpenPassword(QStringLiteral("AB")));
  // Saved again, the form holds the verifier, not the legacy text (a search of the bytes for
  // "4142" would now and then meet it inside the verifier's random salt).
  TjqReport again;
  TBytesStream saved(SaveForm(r));
  ASSERT_TRUE(again.LoadFromStream(saved, TjqLoadOrigin::InternalCopy));
  EXPECT_TRUE(jqIsPasswordVerifier(again.InfoPassword));
  EXPECT_TRUE(again.CheckOpenPassword(QStringLiteral("AB")));
}

TEST_F(ReportFormTest, VersionRules) {
  TjqReport source;
  source.Pages->Add();
  QByteArray form = SaveForm(source);

  // A newer version is refused before anything changes.
  QByteArray newer = form;
  newer[0] = char(26);
  TjqReport r;
  FillMarker(r);
  TBytesStream in(newer);
  EXPECT_FALSE(r.LoadFromStream(in));
  ExpectMarker(r);
  EXPECT_EQ(LastMessage(), jqLoadStr(55345));
  EXPECT_EQ(ui.Calls().back().Caption, jqLoadStr(55206));
  EXPECT_EQ(ui.Calls().back().Flags & MB_ICONMASK, MB_ICONERROR);

  // An empty stream changes nothing.
  TBytesStream empty{QByteArray()};
  const int boxes = MessageBoxes();
  EXPECT_FALSE(r.LoadFromStream(empty));
  ExpectMarker(r);
  EXPECT_EQ(MessageBoxes(), boxes);
}

TEST_F(ReportFormTest, VirtualPrinterIsWrittenAsCharacterOne) {
  TjqReport source;
  source.Pages->Add();
  const QByteArray form = SaveForm(source);
  // Version, two 16-bit booleans, then the stream string "\x01".
  EXPECT_EQ(form.mid(5, 4), QByteArray("\x01\x00\x01\x00", 4));
  TjqReport r;
  TBytesStream in(form);
  ASSERT_TRUE(r.LoadFromStream(in));
  EXPECT_EQ(r.PrinterName, jqLoadStr(55007));
}

TEST_F(ReportFormTest, UnregisteredClassesAreNamedOnceAndTheRestStays) {
  TjqReport source;
  FillFullReport(source);
  source.InfoProtected = 0;
  auto second = std::make_unique<TTestAddIn>();
  second->Name = QStringLiteral("TestAddIn2");
  source.Pages->Pages(1)->Add(std::move(second));
  const QByteArray form = SaveForm(source);

  jqUnRegisterObject(jqViewClassOf<TTestAddIn>());
  TjqReport r;
  TBytesStream in(form);
  EXPECT_TRUE(r.LoadFromStream(in));
  EXPECT_EQ(LastMessage(), QStringLiteral("Report contains the following non-plugged components:\r"
                                          "TTestAddIn\rTTestAddIn\r"
                                          "You must include these components into your project."));
  EXPECT_EQ(r.Pages->Count(), 2);
  EXPECT_NE(r.FindObject(QStringLiteral("Line1")), nullptr);
  EXPECT_EQ(r.FindObject(QStringLiteral("TestAddIn1")), nullptr);
  EXPECT_EQ(r.InfoName, QStringLiteral("Счёт"));  // the information is still read
}

TEST_F(ReportFormTest, ObjectReadingFewerBytesIsRepositionedByItsEndPosition) {
  TjqReport source;
  FillFullReport(source);
  source.InfoProtected = 0;
  // An add-in goes first on page 2, so that an object follows it.
  auto addIn = std::make_unique<TTestAddIn>();
  addIn->Name = QStringLiteral("Early");
  addIn->Caption = QStringLiteral("skipped by the reader");
  source.Pages->Pages(1)->Insert(0, std::move(addIn));
  const QByteArray form = SaveForm(source);
  TTestAddIn::ShortRead = true;
  TjqReport r;
  TBytesStream in(form);
  ASSERT_TRUE(r.LoadFromStream(in));
  auto* memo = dynamic_cast<TjqMemoView*>(r.FindObject(QStringLiteral("Memo2")));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Memo.Get(0), QStringLiteral("Введите дату"));
}

TEST_F(ReportFormTest, FramedMemoAndDataManagerBlockOfOtherWriters) {
  TjqReport source;
  source.Pages->Add();
  const QByteArray empty = SaveForm(source);
  // The empty dictionary (marker, -2, three counts) and the information block end the form.
  const int dictionaryAt = empty.size() - 35 - 15;
  ASSERT_EQ(empty.mid(dictionaryAt, 3), QByteArray("\xFE\xFE\xFF", 3));

  // An object record of the older framed-memo class: a memo and 8 more bytes.
  TMemoryStream form;
  form.WriteBytes(empty.left(dictionaryAt));
  form.WriteUInt8(otAddIn);
  jqWriteString(form, QStringLiteral("TJQFRAMEDMEMOVIEW"));
  form.WriteUInt8(0);
  const qint64 endAt = form.Position();
  form.WriteInt32(0);
  TjqMemoView memo;
  memo.Name = QStringLiteral("Framed1");
  memo.Memo.Add(QStringLiteral("framed"));
  memo.SaveToStream(form);
  form.WriteBytes(QByteArray(8, 'x'));
  const qint64 end = form.Position();
  form.SetPosition(endAt);
  form.WriteInt32(qint32(end));
  form.Seek(0, soFromEnd);
  // A data-manager block: its marker, then the one byte read after it.
  const QByteArray tail = empty.mid(dictionaryAt);
  form.WriteBytes(tail.left(tail.size() - 35));
  form.WriteUInt8(jqmkDataManager);
  form.WriteBytes(tail.right(35));

  TjqReport r;
  form.SetPosition(0);
  ASSERT_TRUE(r.LoadFromStream(form));
  auto* framed = dynamic_cast<TjqMemoView*>(r.FindObject(QStringLiteral("Framed1")));
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(framed->TypeCode, otMemo);
  EXPECT_EQ(framed->Memo.Get(0), QStringLiteral("framed"));
  EXPECT_EQ(r.InfoGeneratorVersion, 88);
}

TEST_F(ReportFormTest, DamagedFormsFailWholeAndLeaveTheReport) {
  TjqReport source;
  FillFullReport(source);
  source.InfoProtected = 0;
  const QByteArray form = SaveForm(source);

  struct Row {
    const char* name;
    QByteArray bytes;
  };
  QByteArray badMarker = form;
  badMarker[9] = char(100);  // the first page marker becomes one no form has
  const QByteArray noInfo = form.left(form.size() - 35 - 2 * 20 - 80 - 30);
  const Row rows[] = {{"unknown marker", badMarker}, {"cut short", noInfo}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqReport r;
    FillMarker(r);
    TBytesStream in(row.bytes);
    EXPECT_FALSE(r.LoadFromStream(in));
    ExpectMarker(r);
    EXPECT_TRUE(LastMessage().startsWith(jqLoadStr(55345)));
  }
}

TEST_F(ReportFormTest, EveryPrefixOfAFormIsAnError) {
  TjqReport source;
  FillFullReport(source);
  source.InfoProtected = 0;
  const QByteArray form = SaveForm(source);
  for (int n = 1; n < form.size(); ++n) {
    TjqReport r;
    FillMarker(r);
    TBytesStream in(form.left(n));
    const int boxes = MessageBoxes();
    if (r.LoadFromStream(in)) ADD_FAILURE() << "prefix of " << n << " bytes loaded";
    ExpectMarker(r);
    EXPECT_EQ(MessageBoxes(), boxes + 1) << n;
  }
}

TEST_F(ReportFormTest, RandomByteFlipsNeverCrash) {
  TjqReport source;
  FillFullReport(source);
  source.InfoProtected = 0;
  const QByteArray form = SaveForm(source);
  QRandomGenerator random(20261212);
  for (int i = 0; i < 1500; ++i) {
    QByteArray bytes = form;
    const int flips = 1 + int(random.bounded(3));
    for (int f = 0; f < flips; ++f)
      bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
    TjqReport r;
    FillMarker(r);
    TBytesStream in(bytes);
    if (r.LoadFromStream(in, TjqLoadOrigin::InternalCopy))
      SaveForm(r);  // whatever was accepted can be written again
    else
      ExpectMarker(r);
  }
}

TEST_F(ReportFormTest, ReportFormPropertyOfTheOwnersResource) {
  TjqReport r;
  FillFullReport(r);
  r.InfoProtected = 0;
  TMemoryStream plain;
  r.WriteReportForm(plain);
  EXPECT_EQ(plain.Bytes(), QByteArray("\x19\x00\x00\x00", 4));

  r.StoreInDFM = true;
  TMemoryStream dfm;
  dfm.WriteBytes("prefix");  // the property sits inside a larger resource
  r.WriteReportForm(dfm);
  dfm.SetPosition(6);
  TjqReport loaded;
  loaded.StoreInDFM = true;
  loaded.ReadReportForm(dfm);
  ASSERT_NE(loaded.FormCopy, nullptr);
  loaded.Loaded();
  EXPECT_EQ(loaded.FormCopy, nullptr);
  EXPECT_EQ(loaded.Pages->Count(), 2);
  EXPECT_NE(loaded.FindObject(QStringLiteral("TestAddIn1")), nullptr);
}

TEST_F(ReportFormTest, FilesSaveAndLoadAndMissingFilesChangeNothing) {
  TjqReport r;
  FillFullReport(r);
  r.InfoProtected = 0;
  const QString file = scratchDir() + QStringLiteral("/report.jqf");
  r.SaveToFile(file);
  TjqReport loaded;
  FillMarker(loaded);
  EXPECT_FALSE(loaded.LoadFromFile(scratchDir() + QStringLiteral("/missing.jqf")));
  ExpectMarker(loaded);
  EXPECT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.ReportFileName, file);
  EXPECT_EQ(loaded.Pages->Count(), 2);
}

TEST_F(ReportFormTest, TextsOutsideTheCodePageAreReported) {
  TjqReport r;
  r.Pages->Add();
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Greek");
  memo->Memo.Add(QStringLiteral("αβγ"));
  r.Pages->Pages(0)->Add(std::move(memo));
  r.SaveToFile(scratchDir() + QStringLiteral("/greek.jqf"));
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("Greek")));
}

TEST_F(ReportFormTest, FindObjectTakesTheLowerPage) {
  TjqReport r;
  r.Pages->Add();
  r.Pages->Add();
  for (int p : {1, 0}) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Same");
    memo->Tag = QString::number(p);
    r.Pages->Pages(p)->Add(std::move(memo));
  }
  ASSERT_NE(r.FindObject(QStringLiteral("SAME")), nullptr);
  EXPECT_EQ(r.FindObject(QStringLiteral("SAME"))->Tag, QStringLiteral("0"));
  EXPECT_EQ(r.FindObject(QStringLiteral("Other")), nullptr);
}

}  // namespace
}  // namespace quarnel::test
