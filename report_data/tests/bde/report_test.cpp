// Reports that declare their own database, tables and queries: built into prepared pages,
// saved and loaded, and the byte layout of their blocks.
#include <QTemporaryDir>

#include "report_data/tests/bde/bde_fixture.h"
#include "report_data/tests/prepared_texts.h"

namespace quarnel::test {

namespace {

class ReportTest : public BdeTest {
 protected:
  // Report page: customers 1..3, their orders through a master link, and each order's lines of
  // at least MinQty pieces through a query with a master-kind and a value-kind parameter. The
  // dialog page stores the detail objects before their masters and the database last.
  void MakeReport() {
    NewReport();
    const int dialog = AddDialogPage();
    auto* lines = Place<TjqBDEQuery>(dialog, QStringLiteral("Query1"));
    auto* orders = Place<TjqBDETable>(dialog, QStringLiteral("Table2"));
    auto* customers = Place<TjqBDETable>(dialog, QStringLiteral("Table1"));
    PlaceDatabase(dialog);
    customers->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    customers->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
    customers->SetPropValue(QStringLiteral("Filter"), QStringLiteral("customer_id <= 3"));
    orders->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    orders->SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
    orders->SetPropValue(QStringLiteral("IndexName"), QStringLiteral("orders_by_customer"));
    orders->SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Table1"));
    orders->SetMasterFields(QStringLiteral("customer_id"));
    lines->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    lines->SetPropValue(QStringLiteral("SQL"),
                        QStringLiteral("SELECT order_id, line_no FROM order_lines l\n"
                                       "WHERE order_id = :order_id AND quantity >= :minqty AND "
                                       "(SELECT order_date FROM orders o WHERE o.order_id = "
                                       "l.order_id) >= :since"));
    lines->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Table2"));
    lines->SetParamType(0, ftInteger);
    lines->SetParamKind(0, 0);
    lines->SetParamType(1, ftInteger);
    lines->SetParamKind(1, 1);
    lines->SetParamText(1, QStringLiteral("MinQty"));
    lines->SetParamType(2, ftDate);
    lines->SetParamKind(2, 1);
    lines->SetParamText(2, QStringLiteral("Since"));

    AddBand(btMasterData, QStringLiteral("DialogForm._Table1"), 20,
            QStringLiteral("C:[DialogForm.Table1.\"customer_id\"]"));
    AddBand(btDetailData, QStringLiteral("DialogForm._Table2"), 60,
            QStringLiteral("O:[DialogForm.Table2.\"order_id\"]"));
    AddBand(btSubDetailData, QStringLiteral("DialogForm._Query1"), 100,
            QStringLiteral("L:[DialogForm.Query1.\"order_id\"]/[DialogForm.Query1.\"line_no\"]"));
  }

  void AddBand(int type, const QString& dataSet, int top, const QString& text) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band%1").arg(top);
    band->SetBandType(type);
    band->SetBounds(0, top, 700, 20);
    band->Flags = TjqBandView::flPrintIfSubsetEmpty;
    band->FormatStr = dataSet;
    Page(0).Add(std::move(band));
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(top);
    memo->SetBounds(10, top + 2, 300, 16);
    memo->Memo.Add(text);
    Page(0).Add(std::move(memo));
  }

  // The texts of every memo on every prepared page, in page order.
  QStringList PreparedTexts() {
    return PreparedMemoTexts(*report_);
  }

  // The rows sqlite3 gives for the same values, in the same form.
  QStringList ExpectedTexts(int minQty) {
    QStringList texts;
    for (const QString& c : Sqlite(QStringLiteral("SELECT customer_id FROM customers WHERE "
                                                  "customer_id <= 3 ORDER BY customer_id"))) {
      texts << QStringLiteral("C:") + c;
      QStringList orders;
      for (const QString& o :
           Sqlite(QStringLiteral("SELECT order_id FROM orders WHERE customer_id = %1 ORDER BY "
                                 "order_date, order_id")
                      .arg(c))) {
        texts << QStringLiteral("O:") + o;
        for (const QString& l :
             Sqlite(QStringLiteral("SELECT order_id || '/' || line_no FROM order_lines WHERE "
                                   "order_id = %1 AND quantity >= %2 AND (SELECT order_date FROM "
                                   "orders o WHERE o.order_id = %1) >= '2022-01-01' ORDER BY "
                                   "line_no")
                        .arg(o)
                        .arg(minQty)))
          texts << QStringLiteral("L:") + l;
      }
    }
    return texts;
  }
};

TEST_F(ReportTest, SavedReportLoadsAndBuildsTheDatabaseRows) {
  MakeReport();
  const QByteArray form = SaveForm();
  ASSERT_TRUE(LoadForm(form));
  EXPECT_EQ(ui_.Calls().size(), 0u);
  auto* lines = dynamic_cast<TjqBDEQuery*>(report_->FindObject(QStringLiteral("Query1")));
  auto* orders = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table2")));
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(orders, nullptr);
  // The details came before their masters and found them after the load.
  EXPECT_EQ(orders->GetPropValue(QStringLiteral("MasterSource")).AsString(),
            QStringLiteral("Table1"));
  EXPECT_EQ(lines->GetPropValue(QStringLiteral("DataSource")).AsString(), QStringLiteral("Table2"));
  EXPECT_EQ(lines->ParamKind(1), 1);
  EXPECT_EQ(lines->ParamText(1), QStringLiteral("MinQty"));
  EXPECT_EQ(lines->ParamType(0), ftInteger);
  // The same form comes out again.
  EXPECT_EQ(SaveForm().chopped(8), form.chopped(8));

  // Opened while designing, the parameters take their fixed design values.
  lines->SetPropValue(QStringLiteral("DataSource"), QString());
  lines->SetPropValue(QStringLiteral("Active"), true);
  EXPECT_EQ(lines->Query()->Params().Items(1)->AsString(), QStringLiteral("0"));
  EXPECT_EQ(lines->Query()->Params().Items(2)->AsDateTime(), EncodeDate(2000, 1, 1));
  lines->SetPropValue(QStringLiteral("Active"), false);
  lines->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Table2"));

  jqVariables->SetVariable(QStringLiteral("MinQty"), 7);
  jqVariables->SetVariable(QStringLiteral("Since"), Variant::FromDate(EncodeDate(2022, 1, 1)));
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  const QStringList texts = PreparedTexts();
  const QStringList expected = ExpectedTexts(7);
  EXPECT_GT(expected.size(), 10);
  EXPECT_EQ(texts, expected);
}

TEST_F(ReportTest, StoredActiveStateIsRestoredOrSwallowed) {
  MakeReport();
  auto* customers = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  customers->SetPropValue(QStringLiteral("Active"), true);
  QByteArray form = SaveForm();
  ASSERT_TRUE(LoadForm(form));
  customers = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  EXPECT_TRUE(customers->Table()->Active());
  // Unreachable database: the table loads closed, without a message.
  customers->SetPropValue(QStringLiteral("Active"), false);
  customers->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("/no/such/file.db"));
  customers->FixupList->Clear();
  form = SaveForm();
  const int at = form.indexOf("/no/such/file.db");
  ASSERT_GT(at, 0);
  // Mark it active in the stored bytes: after the database, filter, index, master fields,
  // master and table name strings comes the active byte.
  TMemoryStream s;
  s.WriteBytes(form);
  s.SetPosition(at - 2);
  for (int i = 0; i < 6; ++i) jqReadString(s);
  const qint64 activeAt = s.Position();
  ASSERT_EQ(form[activeAt], 0);
  form[activeAt] = 1;
  ASSERT_TRUE(LoadForm(form));
  customers = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  ASSERT_NE(customers, nullptr);
  EXPECT_FALSE(customers->Table()->Active());
  EXPECT_EQ(ui_.Calls().size(), 0u);
}

// What a user most often forgets in a report's query, its database and a parameter's value, is
// told in Russian with what to do, after the query's name.
TEST_F(ReportTest, AMissingDatabaseOrParameterValueIsToldInRussian) {
  struct Row {
    const char* name;
    QString database, sql, told;
  } rows[] = {
      {"no database", QString(), QStringLiteral("SELECT order_id FROM orders"),
       QStringLiteral("QA: Не указано имя базы данных: укажите псевдоним или файл базы данных.")},
      {"a parameter without a value", dbFile_,
       QStringLiteral("SELECT order_id FROM orders WHERE order_id = :id"),
       QStringLiteral("QA: Нет значения параметра 'id': задайте значение параметра, прежде чем "
                      "открывать запрос.")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewReport();
    const int dialog = AddDialogPage();
    auto* query = Place<TjqBDEQuery>(dialog, QStringLiteral("QA"));
    query->SetPropValue(QStringLiteral("DatabaseName"), row.database);
    query->SetPropValue(QStringLiteral("SQL"), row.sql);
    AddBand(btMasterData, QStringLiteral("DialogForm._QA"), 20,
            QStringLiteral("[DialogForm.QA.\"order_id\"]"));
    const QString said = BuildFailure();
    EXPECT_TRUE(said.contains(row.told)) << said.toStdString();
  }
}

// Saving never closes or reopens a data set: an open query is not run again.
TEST_F(ReportTest, SavingLeavesOpenDataSetsAlone) {
  MakeReport();
  auto* customers = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  customers->SetPropValue(QStringLiteral("Active"), true);
  int opens = 0;
  customers->Table()->AfterOpen = [&](TDataSet*) { ++opens; };
  customers->Table()->Next();
  const int recNo = customers->Table()->RecNo();
  SaveForm();
  EXPECT_EQ(opens, 0);
  EXPECT_TRUE(customers->Table()->Active());
  EXPECT_EQ(customers->Table()->RecNo(), recNo);
}

QByteArray Str(const QByteArray& text) {
  QByteArray b;
  b.append(char(text.size() & 0xFF));
  b.append(char(text.size() >> 8));
  b.append(text);
  b.append('\0');
  return b;
}
QByteArray Word(int v) {
  QByteArray b;
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
  return b;
}

TEST_F(ReportTest, FieldsBlockLayouts) {
  TjqBDETable other;
  other.SetPropValue(QStringLiteral("Name"), QStringLiteral("Cust"));
  TForm fDB;
  fDB.SetName(QStringLiteral("fDB"));
  auto* outside = new TTable(&fDB);
  outside->SetName(QStringLiteral("Outside"));

  const QByteArray lookupTail = Str("customer_id") + Str("Cust") + Str("customer_id") + Str("name");
  const QByteArray prefixedTail =
      Str("customer_id") + Str("fDB.Outside") + Str("customer_id") + Str("name");
  const struct {
    const char* name;
    int major, minor;
    QByteArray bytes;
    QStringList fields;  // name:type ordinal[:lookup data set]
    int notices;
  } rows[] = {
      {"empty", 2, 1, Word(0), {}, 0},
      {"data field",
       2,
       1,
       Word(1) + char(3) + Str("customer_id") + char(0) + Word(0),
       {"customer_id:3"},
       0},
      {"string field",
       2,
       1,
       Word(1) + char(1) + Str("city") + char(0) + Word(40),
       {"city:1:40"},
       0},
      {"lookup, bare path",
       2,
       1,
       Word(1) + char(1) + Str("cname") + char(1) + Word(30) + lookupTail,
       {"cname:1:30:Cust"},
       0},
      {"lookup, owner prefix",
       2,
       1,
       Word(1) + char(1) + Str("cname") + char(1) + Word(30) + prefixedTail,
       {"cname:1:30:Outside"},
       0},
      {"older list",
       1,
       5,
       Word(2) + char(2) + Str("n") + char(0) + Word(0) + char(10) + Str("d") + char(0) + Word(0),
       {"n:3", "d:11"},
       0},
      {"older list, index out of table",
       1,
       5,
       Word(2) + char(11) + Str("bad") + char(1) + Word(0) + lookupTail + char(0) + Str("s") +
           char(0) + Word(9),
       {"s:1:9"},
       1},
      {"current, ordinals 0 and 38",
       2,
       1,
       Word(3) + char(0) + Str("a") + char(0) + Word(0) + char(38) + Str("b") + char(0) + Word(0) +
           char(6) + Str("c") + char(0) + Word(0),
       {"c:6"},
       2},
      {"oldest, discarded",
       0,
       0,
       Word(2) + char(0) + Str("x") + char(1) + Str("y") + char(5) + Word(7) + lookupTail,
       {},
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    jqLoadNotices.clear();
    TjqBDETable table;
    table.SetPropValue(QStringLiteral("Name"), QStringLiteral("T"));
    table.StreamVersion = quint8(row.major);
    table.SubVersion = quint8(row.minor);
    TMemoryStream in;
    in.WriteBytes(row.bytes);
    in.SetPosition(0);
    table.ReadFields(in);
    EXPECT_EQ(in.Position(), in.Size());
    QStringList got;
    for (int i = 0; i < table.Table()->FieldCount(); ++i) {
      TField* f = table.Table()->Fields().Fields(i);
      QString text = f->FieldName() + u':' + QString::number(f->DataType());
      if (f->DataType() == ftString) text += u':' + QString::number(f->Size());
      if (f->Lookup()) text += u':' + (f->LookupDataSet() ? f->LookupDataSet()->Name() : "-");
      got << text;
    }
    EXPECT_EQ(got, row.fields);
    EXPECT_EQ(jqLoadNotices.size(), row.notices);
    // What is read is written back the same (current layout only).
    if (row.major == 2 && row.notices == 0) {
      TMemoryStream out;
      table.WriteFields(out);
      EXPECT_EQ(out.Bytes(), row.bytes);
    }
  }
  jqLoadNotices.clear();
}

TEST_F(ReportTest, LookupToALaterObjectIsMadeAfterTheLoad) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* detail = Place<TjqBDETable>(dialog, QStringLiteral("Table1"));
  auto* master = Place<TjqBDETable>(dialog, QStringLiteral("Table2"));
  master->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  master->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
  detail->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  detail->SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
  TField* f = DefaultFieldClass(ftString)(detail->Table());
  f->SetSize(80);
  f->SetFieldKind(fkLookup);
  f->SetFieldName(QStringLiteral("cname"));
  f->SetKeyFields(QStringLiteral("customer_id"));
  f->SetLookupDataSet(master->Table());
  f->SetLookupKeyFields(QStringLiteral("customer_id"));
  f->SetLookupResultField(QStringLiteral("name"));
  f->SetDataSet(detail->Table());
  ASSERT_TRUE(LoadForm(SaveForm()));
  detail = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  master = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table2")));
  TField* loaded = detail->Table()->FindField(QStringLiteral("cname"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->LookupDataSet(), master->Table());
}

TEST_F(ReportTest, ParametersBlock) {
  TjqBDEQuery query;
  query.SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT :a, :b"));
  const struct {
    const char* name;
    QByteArray bytes;
    TFieldType a, b;
    int kindA, kindB;
    const char* textA;
  } rows[] = {
      {"typed", Word(2) + Word(5) + Word(1) + Str("1+1") + Word(3) + Word(0) + Str(""), ftInteger,
       ftDate, 1, 0, "1+1"},
      {"index 11 is no type",
       Word(2) + Word(11) + Word(1) + Str("x") + Word(40) + Word(0) + Str(""), ftUnknown, ftUnknown,
       1, 0, "x"},
      {"surplus entries",
       Word(3) + Word(8) + Word(1) + Str("'s'") + Word(6) + Word(0) + Str("") + Word(5) + Word(1) +
           Str("lost"),
       ftString, ftFloat, 1, 0, "'s'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TMemoryStream in;
    in.WriteBytes(row.bytes + char(0x7F));
    in.SetPosition(0);
    query.ReadParams(in);
    EXPECT_EQ(in.Position(), in.Size() - 1);
    EXPECT_EQ(query.ParamType(0), row.a);
    EXPECT_EQ(query.ParamType(1), row.b);
    EXPECT_EQ(query.ParamKind(0), row.kindA);
    EXPECT_EQ(query.ParamKind(1), row.kindB);
    EXPECT_EQ(query.ParamText(0), QString::fromLatin1(row.textA));
  }
  // Untyped parameters are written with the index 11.
  TMemoryStream out;
  query.SetParamType(1, ftUnknown);
  query.WriteParams(out);
  EXPECT_EQ(out.Bytes(), Word(2) + Word(8) + Word(1) + Str("'s'") + Word(11) + Word(0) + Str(""));
}

// A damaged object block fails that object only: the loader goes on with the next object and
// everything else arrives.
TEST_F(ReportTest, DamagedObjectBlocksLeaveTheRestIntact) {
  MakeReport();
  const QByteArray form = SaveForm();
  const struct {
    const char* name;
    QByteArray marker;  // bytes of a text inside the damaged object's block
    const char* damaged;
  } rows[] = {
      {"table string overruns its block", "orders_by_customer", "Table2"},
      {"query list overruns its block", "SELECT order_id", "Query1"},
      {"database string overruns its block", "ReportDB", "Database1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QByteArray bytes = form;
    const int at = bytes.indexOf(row.marker);
    ASSERT_GT(at, 2);
    bytes[at - 2] = char(0xF0);
    bytes[at - 1] = char(0xFF);
    ASSERT_TRUE(LoadForm(bytes));
    for (const char* name : {"Query1", "Table2", "Table1", "Database1", "Memo20", "Band60"})
      EXPECT_NE(report_->FindObject(QString::fromLatin1(name)), nullptr) << name;
  }
  // A block cut short reads as a clear error.
  auto* table = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  TMemoryStream whole;
  table->SaveToStream(whole);
  for (int cut : {1, 5, 20}) {
    TMemoryStream part;
    part.WriteBytes(whole.Bytes().chopped(cut));
    part.SetPosition(0);
    TjqBDETable broken;
    EXPECT_THROW(broken.LoadFromStream(part), EReadError) << cut;
  }
}

TEST_F(ReportTest, NoPasswordIsStoredAndAnOldOneIsDropped) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog);
  db->SetPropValue(QStringLiteral("Params"),
                   QStringLiteral("DATABASE=") + dbFile_ +
                       QStringLiteral("\nPassword=Sekret42\nUSER=me\nCOMMENT=abcdefgh"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.jqf"));
  report_->SaveToFile(file);
  report_->SaveToJq3File(file);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_FALSE(bytes.contains("Sekret42"));
  EXPECT_TRUE(bytes.contains("USER=me"));
  QFile xml(dir.filePath(QStringLiteral("r.jq3")));
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  EXPECT_FALSE(xml.readAll().contains("Sekret42"));
  ASSERT_EQ(ui_.Calls().size(), 2u);
  EXPECT_TRUE(ui_.Calls()[0].Text.contains(QStringLiteral("Database1")));
  // The password stays in memory.
  EXPECT_TRUE(db->GetPropValue(QStringLiteral("Params")).AsString().contains("Sekret42"));

  // An old file with a password: a line of the same length is turned into one, so the
  // object's recorded end stays right.
  QByteArray old = bytes;
  const int at = old.indexOf("COMMENT=abcdefgh");
  ASSERT_GT(at, 0);
  old.replace(at, 16, "PASSWORD=abcdefg");
  ui_.Queue(TUiAnswer::Button(1));
  const size_t before = ui_.Calls().size();
  ASSERT_TRUE(LoadForm(old));
  ASSERT_EQ(ui_.Calls().size(), before + 1);
  EXPECT_TRUE(ui_.Calls().back().Text.contains(QStringLiteral("Database1")));
  auto* loaded = dynamic_cast<TjqBDEDatabase*>(report_->FindObject(QStringLiteral("Database1")));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->GetPropValue(QStringLiteral("Params")).AsString().contains("abcdefg"));
  EXPECT_EQ(loaded->GetPropValue(QStringLiteral("Params.Count")).AsInteger(), 2);
}

// A report saved connected whose database cannot be opened as it loads says why at once (the
// form reader would pass over the error as over a damaged record, the user left with a report
// that fails later without a reason) and loads whole, the database disconnected.
TEST_F(ReportTest, AConnectionThatFailsAtLoadIsToldAndTheReportLoadsDisconnected) {
  MakeReport();
  auto* db = dynamic_cast<TjqBDEDatabase*>(report_->FindObject(QStringLiteral("Database1")));
  ASSERT_NE(db, nullptr);
  db->SetPropValue(QStringLiteral("Connected"), true);
  const QByteArray form = SaveForm();
  db->SetPropValue(QStringLiteral("Connected"), false);
  const QString aside = dbFile_ + QStringLiteral(".aside");
  ASSERT_TRUE(QFile::rename(dbFile_, aside));
  const size_t before = ui_.Calls().size();
  const bool loaded = LoadForm(form);
  ASSERT_TRUE(QFile::rename(aside, dbFile_));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(ui_.Calls().size(), before + 1);
  EXPECT_TRUE(ui_.Calls().back().Text.contains(QStringLiteral("sample.db")))
      << ui_.Calls().back().Text.toStdString();
  db = dynamic_cast<TjqBDEDatabase*>(report_->FindObject(QStringLiteral("Database1")));
  ASSERT_NE(db, nullptr);
  EXPECT_FALSE(db->GetPropValue(QStringLiteral("Connected")).AsBoolean());
  EXPECT_NE(report_->FindObject(QStringLiteral("Query1")), nullptr);
  // With its file back it connects as saved.
  db->SetPropValue(QStringLiteral("Connected"), true);
  EXPECT_TRUE(db->GetPropValue(QStringLiteral("Connected")).AsBoolean());
}

// Loading a report into the report that holds it: the loaded objects take the names on the
// dialog form; a load that fails leaves the report's objects as they were.
TEST_F(ReportTest, ReloadInPlaceKeepsComponentNames) {
  MakeReport();
  const QByteArray form = SaveForm();
  auto reload = [&](const QByteArray& bytes) {
    TMemoryStream in;
    in.WriteBytes(bytes);
    in.SetPosition(0);
    return report_->LoadFromStream(in);
  };
  ASSERT_TRUE(reload(form));
  auto* table = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Table()->Name(), QStringLiteral("Table1"));
  EXPECT_EQ(table->ReportDataSet()->Name(), QStringLiteral("_Table1"));
  ui_.Queue(TUiAnswer::Button(1));
  EXPECT_FALSE(reload(form.left(40)));
  table = dynamic_cast<TjqBDETable*>(report_->FindObject(QStringLiteral("Table1")));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Table()->Name(), QStringLiteral("Table1"));
  EXPECT_EQ(table->DataSource()->Name(), QStringLiteral("STable1"));
}

// The successor XML of all three classes, in one root element, is well-formed and has one
// Propdata per element.
TEST_F(ReportTest, SuccessorXmlIsWellFormed) {
  MakeReport();
  auto* db = dynamic_cast<TjqBDEDatabase*>(report_->FindObject(QStringLiteral("Database1")));
  db->SetPropValue(QStringLiteral("LoginPrompt"), false);
  TMemoryStream xml;
  jqXMLWrite(xml, QStringLiteral("<root>"));
  for (const char* name : {"Query1", "Table2", "Database1"}) {
    report_->FindObject(QString::fromLatin1(name))->WriteXMLElement(xml);
    jqXMLWrite(xml, QStringLiteral("/>"));
  }
  jqXMLWrite(xml, QStringLiteral("</root>"));
  const QString text = QString::fromUtf8(xml.Bytes());
  EXPECT_EQ(text.count(QStringLiteral("Propdata=")), 3);
  EXPECT_TRUE(text.contains(QStringLiteral("Master=\"dbTable1\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("LoginPrompt=\"False\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("SQL.text=\"SELECT order_id")));
  // The query's Propdata carries its parameters.
  const int p = text.indexOf(QStringLiteral("Propdata=\""));
  const QByteArray hex =
      QByteArray::fromHex(text.mid(p + 10, text.indexOf(u'"', p + 10) - p - 10).toLatin1());
  EXPECT_TRUE(hex.contains("Params"));
  EXPECT_TRUE(hex.contains("ftInteger"));
  EXPECT_TRUE(hex.contains("MinQty"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.xml"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(xml.Bytes());
  out.close();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

}  // namespace

}  // namespace quarnel::test
