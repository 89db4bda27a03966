// Variables, select items and statements against the private server through the client library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_statement.h"
#include "oracle_oci/oci_variable.h"
#include "oracle_oci/tests/cursor/cursor_support.h"
#include "platform/db/db_types.h"
#include "platform/rtl/datetime.h"

namespace quarnel::oci::test {
namespace {

TEST(OciVariable, SizesAndPieceWise) {
  struct Case {
    const char* name;
    TOCIVarDataType type;
    bool longString;
    sb4 size;  // -1 keeps the default
    sb4 inrec;
    sb4 wantSize;
    bool wantPieces;
  };
  const Case cases[] = {
      {"string default", otString, false, -1, 4000, 255, false},
      {"string long", otString, true, -1, 4000, 4000, false},
      {"string over inrec", otString, false, 4001, 4000, 4001, true},
      {"char over small inrec", otChar, false, -1, 100, 255, true},
      {"raw default", otRaw, false, -1, 4000, 255, false},
      {"number ignores inrec", otNumber, false, -1, 10, 40, false},
      {"long unsized", otLong, false, -1, 4000, 0, true},
      {"long sized", otLong, false, 2000, 4000, 2000, false},
      {"long raw over inrec", otLongRaw, false, 5000, 4000, 5000, true},
      {"date", otDateTime, false, -1, 4000, 7, false},
      {"clob handle", otCLOB, false, -1, 4000, static_cast<sb4>(sizeof(void*)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOCIVariable v(nullptr);
    v.EnableLongString = c.longString;
    v.SetInrecDataSize(c.inrec);
    v.SetDataType(c.type);
    if (c.size >= 0) v.SetDataSize(c.size);
    EXPECT_EQ(v.DataSize(), c.wantSize);
    EXPECT_EQ(v.PieceWise(), c.wantPieces);
    EXPECT_EQ(v.SQLT(), OCIVarDataTypeInfo(c.type).SQLT);
  }
  // Piece-wise rows hold a length and a pointer; the buffer is laid out as one allocation.
  TOCIVariable v(nullptr);
  v.SetDataType(otLong);
  v.SetArrayLen(3);
  EXPECT_EQ(v.ElementSize(), 16);
  EXPECT_EQ(v.BufferSize(), (16u + 7u) * 3u + 5 * sizeof(void*));
  EXPECT_EQ(v.CurElements(), 3u);
}

TEST(OciVariable, TextRules) {
  ub4 len = 0;
  char out[64] = {};
  {
    // A fixed string is trimmed for the emptiness test but padded back to its size.
    TOCIVariable v(nullptr);
    v.SetDataType(otChar);
    v.SetDataSize(5);
    v.SetData(0, "ab", 2, dkOracle);
    ASSERT_TRUE(v.GetData(0, out, len, dkField));
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(QByteArray(out, 5), QByteArray("ab   "));
    v.StrsEmpty2Null = true;
    v.SetData(0, "     ", 5, dkOracle);
    EXPECT_FALSE(v.IsNotNull(0));
    v.StrsEmpty2Null = false;
    v.SetData(0, "     ", 5, dkOracle);
    v.StrsEmpty2Null = true;
    EXPECT_FALSE(v.GetData(0, out, len, dkField));
  }
  {
    TOCIVariable v(nullptr);
    v.StrsTrim = true;
    v.SetDataType(otString);
    v.SetData(0, "abc\r\n  ", -1, dkOracle);
    void* address = nullptr;
    ASSERT_TRUE(v.GetDataAddress(0, address, len));
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(v.GetAsText(0), QStringLiteral("'abc'"));
    v.SetData(0, nullptr, 0, dkOracle);
    EXPECT_EQ(v.GetAsText(0), QStringLiteral("NULL"));
  }
  {
    TOCIVariable v(nullptr);
    v.SetDataType(otString);
    v.SetDataSize(5);
    try {
      v.SetData(0, "abcdef", 6, dkOracle);
      ADD_FAILURE() << "six bytes fit into five";
    } catch (const EOCIDBError& e) {
      EXPECT_EQ(e.Message(), OCIMessage(10));
    }
    TOCIVariable l(nullptr);
    l.SetDataType(otLong);
    EXPECT_NO_THROW(l.SetData(0, "abcdef", 6, dkOracle));
    ASSERT_TRUE(l.GetData(0, out, len, dkOracle));
    EXPECT_EQ(QByteArray(out, static_cast<int>(len)), QByteArray("abcdef"));
    l.AppendPiece(0, "gh", 2);
    ASSERT_TRUE(l.GetData(0, out, len, dkOracle));
    EXPECT_EQ(QByteArray(out, static_cast<int>(len)), QByteArray("abcdefgh"));
  }
  {
    // Raw values carry a 16-bit length in the record format only.
    TOCIVariable v(nullptr);
    v.SetDataType(otRaw);
    const char field[] = {3, 0, 1, 2, 3};
    v.SetData(0, field, -1, dkField);
    EXPECT_EQ(v.GetAsText(0), QStringLiteral("010203"));
    ASSERT_TRUE(v.GetData(0, out, len, dkValue));
    EXPECT_EQ(len, 3u);
  }
}

TEST(OciVariable, NumbersAndDates) {
  ub4 len = 0;
  {
    TOCIVariable v(nullptr);
    v.SetDataType(otBCD);
    const double value = 12.34567;
    v.SetData(0, &value, 8, dkOracle);
    qint64 currency = 0;
    ASSERT_TRUE(v.GetData(0, &currency, len, dkField));
    EXPECT_EQ(currency, 123457);
    currency = 25000;
    v.SetData(0, &currency, 8, dkValue);
    double back = 0;
    v.GetData(0, &back, len, dkOracle);
    EXPECT_DOUBLE_EQ(back, 2.5);
  }
  {
    TOCIVariable v(nullptr);
    v.SetDataType(otSmallInt);
    const qint16 minus = -7;
    v.SetData(0, &minus, 2, dkValue);
    qint16 out = 0;
    v.GetData(0, &out, len, dkValue);
    EXPECT_EQ(out, -7);
    EXPECT_EQ(v.GetAsText(0), QStringLiteral("-7"));
  }
  ub1 date[7] = {};
  DateTimeToOCIDate(EncodeDate(2000, 1, 1), date);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(date), 7),
            QByteArray("\x78\x64\x01\x01\x01\x01\x01", 7));
  const TDateTime moment = EncodeDate(1987, 6, 5) + EncodeTime(13, 14, 15, 0);
  DateTimeToOCIDate(moment, date);
  EXPECT_DOUBLE_EQ(OCIDateToDateTime(date), moment);
  const ub1 zero[7] = {};
  EXPECT_EQ(OCIDateToDateTime(zero), 0.0);
  {
    TOCIVariable v(nullptr);
    v.SetDataType(otDateTime);
    v.SetData(0, &moment, 8, dkValue);
    double ms = 0;
    ASSERT_TRUE(v.GetData(0, &ms, len, dkField));
    EXPECT_DOUBLE_EQ(ms, TDateTimeRec::DateTimeToNative(moment));
    v.SetData(0, &ms, 8, dkField);
    double back = 0;
    v.GetData(0, &back, len, dkValue);
    EXPECT_DOUBLE_EQ(back, moment);
  }
}

TEST(OciVariable, RowAndStateErrors) {
  TOCIVariable v(nullptr);
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const EOCIDBError& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { v.SetIsNull(0, true); }), Format(OCIMessage(7), {QString(), 0}));
  v.SetDataType(otString);
  EXPECT_EQ(message([&] { v.SetIsNull(1, true); }), OCIMessage(4));
  EXPECT_EQ(message([&] { v.Bind(); }), OCIMessage(11));
  v.SetDataType(otInteger);
  v.SetDataSize(0);
  EXPECT_EQ(message([&] { v.SetIsNull(0, true); }), OCIMessage(5));
  EXPECT_EQ(message([&] { v.AppendPiece(0, "x", 1); }), OCIMessage(8));
  EXPECT_NO_THROW(v.Unbind());  // not bound: nothing to do
}

TEST_F(OciCursorTest, SelectItemTypes) {
  Recreate(QStringLiteral("t_types"),
           QStringLiteral("(n5 number(5,0), n10 number(10,0), n12 number(12,2), n20 number(20,2), "
                          "n number, v300 varchar2(300), c5 char(5) not null, d date, r raw(10), "
                          "l long)"));
  TOCIStatement st(env.get());
  st.Prepare(QStringLiteral("select * from t_types"));
  st.Describe(service.get());
  struct Case {
    int position;
    bool integer, bcd, number, longString, fixed;
    TOCIVarDataType want;
    sb4 size;
  };
  const Case cases[] = {
      {1, true, false, false, false, false, otSmallInt, 4},
      {1, false, false, false, false, false, otFloat, 8},
      {2, true, false, false, false, false, otInteger, 4},
      {3, false, true, false, false, false, otBCD, 8},
      {3, true, false, false, false, false, otFloat, 8},
      {4, false, true, true, false, false, otNumber, -1},
      {4, false, true, false, false, false, otFloat, 8},
      {5, false, false, true, false, false, otNumber, -1},
      {5, false, false, false, false, false, otFloat, 8},
      {6, false, false, false, false, false, otLong, 300},
      {6, false, false, false, true, false, otString, 300},
      {7, false, false, false, false, true, otChar, 5},
      {7, false, false, false, false, false, otString, 5},
      {8, false, false, false, false, false, otDateTime, 7},
      {9, false, false, false, false, false, otRaw, 10},
      {10, false, false, false, false, false, otLong, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    TOCISelectItem item(&st);
    item.Position = c.position;
    item.EnableInteger = c.integer;
    item.EnableBCD = c.bcd;
    item.EnableNumber = c.number;
    item.EnableLongString = c.longString;
    item.EnableFixedString = c.fixed;
    item.GetParam();
    EXPECT_EQ(item.GetVarDataType(), c.want);
    if (c.size >= 0) {
      EXPECT_EQ(item.GetDataSize(), c.size);
    }
  }
  TOCISelectItem c5(&st);
  c5.Position = 7;
  c5.GetParam();
  EXPECT_TRUE(c5.Nullable());  // without the required switch every column may be null
  c5.EnableRequired = true;
  EXPECT_FALSE(c5.Nullable());
  TOCISelectItem n(&st);
  n.Position = 5;
  n.EnableRequired = true;
  n.GetParam();
  EXPECT_TRUE(n.Nullable());
}

TEST_F(OciCursorTest, ExecuteRowsAndEof) {
  Recreate(QStringLiteral("t_rows"), QStringLiteral("(n number(10,0), c char(5))"));
  ExecChecked(QStringLiteral("insert into t_rows select generate_series(1, 10), 'ab' from dual"));
  {
    // Three rows asked for ten: the end is reached.
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select n from t_rows where n <= 3"));
    auto v = Define(st, 1, otInteger, 10);
    st.Execute(service.get(), 10, 0, false, false, false);
    EXPECT_TRUE(st.Eof);
    EXPECT_TRUE(st.Finished);
    EXPECT_EQ(st.FetchedRows, 3);
    qint32 n = 0;
    ub4 len = 0;
    ASSERT_TRUE(v->GetData(2, &n, len, dkValue));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(v->IsNotNull(3));
  }
  {
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select n from t_rows order by n"));
    auto v = Define(st, 1, otInteger, 10);
    st.Execute(service.get(), 10, 0, true, false, false);
    EXPECT_FALSE(st.Eof);
    EXPECT_EQ(st.FetchedRows, 10);
  }
  {
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select n from t_rows order by n"));
    auto v = Define(st, 1, otInteger, 10);
    st.Execute(service.get(), 10, 0, false, false, false);
    EXPECT_FALSE(st.Eof);
    st.Fetch(10);
    EXPECT_TRUE(st.Eof);
    EXPECT_EQ(st.FetchedRows, 0);
  }
  {
    // Rows 0 runs one iteration.
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select n from t_rows order by n"));
    auto v = Define(st, 1, otInteger, 1);
    st.Execute(service.get(), 0, 5, false, false, false);
    EXPECT_EQ(st.FetchedRows, 1);
    EXPECT_FALSE(st.Eof);
    st.Cancel();
    EXPECT_TRUE(st.Finished);
  }
  {
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("update t_rows set c = 'x' where n <= 5"));
    st.Execute(service.get(), 1, 0, false, false, false);
    EXPECT_EQ(st.FetchedRows, 5);
    EXPECT_FALSE(st.Eof);
  }
  {
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select n from t_rows where n > 100"));
    auto v = Define(st, 1, otInteger, 1);
    try {
      st.Execute(service.get(), 1, 0, true, false, false);
      ADD_FAILURE() << "no row, no error";
    } catch (const EOCIErrorBase& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("OCI_NO_DATA"))) << e.Message().toStdString();
    }
  }
  {
    // A fixed string read back with the fixed switch keeps its blanks.
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select c from t_rows where n = 7"));
    auto v = Define(st, 1, otChar, 1);
    v->SetDataSize(5);
    v->Bind();
    st.Execute(service.get(), 1, 0, false, false, false);
    char out[8] = {};
    ub4 len = 0;
    ASSERT_TRUE(v->GetData(0, out, len, dkField));
    EXPECT_EQ(QByteArray(out, static_cast<int>(len)), QByteArray("ab   "));
  }
}

TEST_F(OciCursorTest, BindsAndParseErrorOffset) {
  Recreate(QStringLiteral("t_bind"), QStringLiteral("(n number(10,0), s varchar2(40))"));
  TOCIStatement ins(env.get());
  ins.Prepare(QStringLiteral("insert into t_bind values (:N, :S)"));
  TOCIVariable n(&ins);
  n.Name = QStringLiteral(":N");
  n.SetVarType(odIn);
  n.SetDataType(otInteger);
  n.SetArrayLen(2);
  TOCIVariable s(&ins);
  s.Name = QStringLiteral(":S");
  s.SetVarType(odIn);
  s.SetDataType(otString);
  s.SetArrayLen(2);
  const qint32 values[] = {1, 2};
  n.SetData(0, &values[0], 4, dkValue);
  n.SetData(1, &values[1], 4, dkValue);
  s.SetData(0, "'; drop table t_bind; --", -1, dkValue);
  s.SetData(1, nullptr, 0, dkValue);
  n.Bind();
  s.Bind();
  ins.Execute(service.get(), 2, 0, false, false, false);
  EXPECT_EQ(ins.FetchedRows, 2);
  EXPECT_TRUE(Holds(QStringLiteral("(select count(*) from t_bind where s is null) = 1")));
  EXPECT_TRUE(
      Holds(QStringLiteral("(select s from t_bind where n = 1) = '''; drop table t_bind; --'")));

  TOCIStatement bad(env.get());
  bad.Prepare(QStringLiteral("select n from t_bind wher n = 1"));
  try {
    bad.Execute(service.get(), 1, 0, false, false, false);
    ADD_FAILURE() << "bad SQL ran";
  } catch (const EOCINativeError& e) {
    EXPECT_GT(e.ErrorOffset, 0);
  }
}

TEST_F(OciCursorTest, NonBlockingExecuteYields) {
  service->SetNonBlocking(true);
  int yields = 0;
  service->OnYield = [&](TOCIService*) {
    ++yields;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  TOCIStatement st(env.get());
  st.Prepare(QStringLiteral("select pg_sleep(0.3) from dual"));
  st.Execute(service.get(), 1, 0, false, false, false);
  EXPECT_GT(yields, 1);
  EXPECT_EQ(st.FetchedRows, 1);
  service->SetNonBlocking(false);
}

TEST_F(OciCursorTest, LongValuesArriveInPieces) {
  Recreate(QStringLiteral("t_long"), QStringLiteral("(n number(10,0), l long)"));
  ExecChecked(QStringLiteral("insert into t_long values (1, rpad('x', 10000, 'y'))"));
  ExecChecked(QStringLiteral("insert into t_long values (0, null)"));
  {
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select l from t_long order by n"));
    auto v = Define(st, 1, otLong, 2);
    ASSERT_TRUE(v->PieceWise());
    EXPECT_TRUE(st.HasPieceVars());
    st.Execute(service.get(), 2, 0, false, false, false);
    EXPECT_EQ(st.FetchedRows, 2);
    void* address = nullptr;
    ub4 len = 0;
    EXPECT_FALSE(v->IsNotNull(0));
    ASSERT_TRUE(v->GetDataAddress(1, address, len));
    EXPECT_EQ(len, 10000u);
    const QByteArray value(static_cast<const char*>(address), 10000);
    EXPECT_EQ(value, QByteArray("x") + QByteArray(9999, 'y'));
    EXPECT_EQ(TOCIStatement::SharedPieceBufferUsers(), 1);
  }
  EXPECT_EQ(TOCIStatement::SharedPieceBufferUsers(), 0);
  {
    // Sized LONG columns travel as plain character data.
    TOCIStatement st(env.get());
    st.Prepare(QStringLiteral("select l from t_long where n = 1"));
    auto v = std::make_unique<TOCIVariable>(&st);
    v->Position = 1;
    v->SetVarType(odDefine);
    v->SetDataType(otLong);
    v->SetDataSize(20000);
    v->SetInrecDataSize(30000);
    ASSERT_FALSE(v->PieceWise());
    v->Bind();
    st.Execute(service.get(), 1, 0, false, false, false);
    void* address = nullptr;
    ub4 len = 0;
    ASSERT_TRUE(v->GetDataAddress(0, address, len));
    EXPECT_EQ(len, 10000u);
  }
}

TEST_F(OciCursorTest, PieceCountsAndBreakAfterFailure) {
  Recreate(QStringLiteral("t_piece"), QStringLiteral("(n number(10,0), l long)"));
  ExecChecked(QStringLiteral("insert into t_piece values (1, rpad('a', 10000, 'b'))"));
  ExecChecked(QStringLiteral("insert into t_piece values (2, 'short')"));
  // Each piece the client hands over is appended to the row's value.
  TOCIStatement st(env.get());
  st.Prepare(QStringLiteral("select l from t_piece where n = 1"));
  auto v = Define(st, 1, otLong, 1);
  st.SetPieceBuffOwn(true);
  st.SetPieceBuffSize(3000);
  st.Execute(service.get(), 1, 0, false, false, false);
  void* address = nullptr;
  ub4 len = 0;
  ASSERT_TRUE(v->GetDataAddress(0, address, len));
  EXPECT_EQ(len, 10000u);
  EXPECT_EQ(TOCIStatement::SharedPieceBufferUsers(), 0);  // its own buffer

  // A failure in the middle of a piece-wise fetch breaks and resets the connection.
  TOCIStatement failing(env.get());
  failing.Prepare(QStringLiteral("select l, 1 / (n - 2) from t_piece order by n"));
  auto l = Define(failing, 1, otLong, 2);
  auto q = Define(failing, 2, otInteger, 2);
  EXPECT_THROW(failing.Execute(service.get(), 2, 0, false, false, false), EOCINativeError);
  TOCIStatement next(env.get());
  next.Prepare(QStringLiteral("select n from t_piece order by n"));
  auto n = Define(next, 1, otInteger, 2);
  next.Execute(service.get(), 2, 0, false, false, false);
  EXPECT_EQ(next.FetchedRows, 2);
}

TEST_F(OciCursorTest, TraceDumps) {
  MakeMonitor();
  StartFakeMonitor(TraceFlagBit(tfDataIn) | TraceFlagBit(tfDataOut) | TraceFlagBit(tfStmt));
  monitor->SetActive(true);
  Reconnect(monitor.get());
  TOCIStatement st(env.get());
  st.Prepare(QStringLiteral("select :A as a from dual"));
  TOCIVariable a(&st);
  a.Name = QStringLiteral(":A");
  a.DisplayName = QStringLiteral("A");
  a.SetVarType(odIn);
  a.SetDataType(otString);
  a.SetData(0, "hello", -1, dkValue);
  a.Bind();
  auto v = Define(st, 1, otString, 1);
  v->DisplayName = QStringLiteral("A");
  st.Execute(service.get(), 1, 0, false, false, false);
  const QString want[] = {
      QStringLiteral("Param: 1, Name: A, Mode: odIn, Type: otString, Size: 255, Data(0): 'hello'"),
      QStringLiteral("Blocks row 0"),
      QStringLiteral("Column: 1, Name: A, Type: otString, Size: 255, Data: 'hello'")};
  const auto has = [](const QStringList& lines, const QString& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.endsWith(text); });
  };
  const QStringList lines = fake->WaitLines([&](const QStringList& arrived) {
    return std::all_of(std::begin(want), std::end(want),
                       [&](const QString& text) { return has(arrived, text); });
  });
  for (const QString& text : want)
    EXPECT_TRUE(has(lines, text)) << text.toStdString() << "\n" << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace quarnel::oci::test

namespace quarnel::oci::test {
namespace {

TEST_F(OciCursorTest, LobLocators) {
  Recreate(QStringLiteral("t_lob"), QStringLiteral("(n number(10,0), c clob)"));
  ExecChecked(QStringLiteral("insert into t_lob values (1, empty_clob())"));
  ExecChecked(QStringLiteral("insert into t_lob values (2, null)"));
  TOCIStatement st(env.get());
  st.Prepare(QStringLiteral("select c from t_lob order by n for update"));
  auto v = Define(st, 1, otCLOB, 2);
  EXPECT_TRUE(v->RowOwnsHandle(0));
  st.Execute(service.get(), 2, 0, false, false, false);
  ASSERT_TRUE(v->IsNotNull(0));
  EXPECT_FALSE(v->IsNotNull(1));
  void* handle = nullptr;
  ub4 len = 0;
  EXPECT_TRUE(v->GetData(0, &handle, len, dkOracle));
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(v->GetAsText(0).startsWith(QStringLiteral("<HANDLE>")));
  EXPECT_EQ(v->GetAsText(0).size(), 8 + 16);

  TOCIIntLocator lob(service.get(), handle);
  EXPECT_EQ(lob.HandleType, static_cast<ub4>(OCI_DTYPE_LOB));
  EXPECT_TRUE(lob.IsInit());
  lob.Open(false);
  EXPECT_TRUE(lob.IsOpen());
  QByteArray text("hello, world");
  ub4 amount = static_cast<ub4>(text.size());
  lob.Write(text.data(), amount, amount, 1);
  EXPECT_EQ(lob.GetLength(), 12u);
  char out[16] = {};
  amount = 5;
  lob.Read(out, sizeof out, amount, 8);
  EXPECT_EQ(QByteArray(out, static_cast<int>(amount)), QByteArray("world"));
  lob.Trim(5);
  EXPECT_EQ(lob.GetLength(), 5u);
  lob.Close();
  EXPECT_FALSE(lob.IsOpen());

  // A second locator assigned from the first reaches the same value.
  TOCIVariable copy(&st);
  copy.SetDataType(otCLOB);
  void* fresh = nullptr;
  copy.GetData(0, &fresh, len, dkOracle);
  TOCIIntLocator other(service.get(), fresh);
  other.AssignFrom(handle);
  EXPECT_EQ(other.GetLength(), 5u);

  // A borrowed handle is never freed by the variable that holds it.
  TOCIVariable borrower(&st);
  borrower.SetDataType(otCLOB);
  borrower.SetBorrowedData(0, &handle, sizeof handle, dkOracle);
  EXPECT_FALSE(borrower.RowOwnsHandle(0));
  EXPECT_TRUE(borrower.IsNotNull(0));
}

}  // namespace
}  // namespace quarnel::oci::test
