#include "platform/rtl/strings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/tests/rtl/rtl_test_support.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using test::Lines;
using test::S;

QStringList L(std::initializer_list<const char*> items) {
  QStringList r;
  for (const char* item : items) r.append(S(item));
  return r;
}

// Counts destructions so that ownership can be checked.
class TCounted : public TObject {
 public:
  explicit TCounted(int& deaths) : deaths_(deaths) {}
  ~TCounted() override { ++deaths_; }

 private:
  int& deaths_;
};

TEST(StringList, IndexErrorsRaiseAndLeaveTheListUnchanged) {
  TObject marker;
  TStringList list;
  list.AddObject(S("a"), &marker);
  list.Add(S("b"));
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };

  struct Row {
    const char* name;
    std::function<void()> action;
    int index;
  } rows[] = {
      {"Get -1", [&] { (void)list.Get(-1); }, -1},
      {"Get count", [&] { (void)list[2]; }, 2},
      {"At -1", [&] { (void)list.At(-1); }, -1},
      {"At count", [&] { (void)list.At(2); }, 2},
      {"Put", [&] { list.Put(2, S("x")); }, 2},
      {"Objects", [&] { (void)list.Objects(5); }, 5},
      {"PutObject", [&] { list.PutObject(-3, nullptr); }, -3},
      {"Insert", [&] { list.Insert(3, S("x")); }, 3},
      {"Insert negative", [&] { list.Insert(-1, S("x")); }, -1},
      {"Delete", [&] { list.Delete(2); }, 2},
      {"Exchange first", [&] { list.Exchange(7, 0); }, 7},
      {"Exchange second", [&] { list.Exchange(0, 7); }, 7},
      {"Move source", [&] { list.Move(4, 0); }, 4},
      {"Move target", [&] { list.Move(0, 2); }, 2},
      {"ValueFromIndex", [&] { (void)list.ValueFromIndex(9); }, 9},
      {"PutSwapping",
       [&] {
         QString s = S("x");
         list.PutSwapping(2, s);
       },
       2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.action();
      ADD_FAILURE() << "no exception";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), S("List index out of bounds (%1)").arg(row.index));
    }
    EXPECT_EQ(Lines(list), L({"a", "b"}));
    EXPECT_EQ(list.Objects(0), &marker);
  }
  EXPECT_EQ(changes, 0);
}

TEST(StringList, DeleteRangeAndSwapLines) {
  TStringList list(true);  // owns its objects: the deleted ones are freed (the leak check sees it)
  for (const char* s : {"a", "b", "c", "d", "e"}) list.AddObject(S(s), new TObject);
  EXPECT_THROW(list.DeleteRange(3, 3), std::exception);
  EXPECT_THROW(list.DeleteRange(-1, 1), std::exception);
  EXPECT_EQ(Lines(list), L({"a", "b", "c", "d", "e"}));
  list.DeleteRange(0, 0);
  list.DeleteRange(0, 2);
  EXPECT_EQ(Lines(list), L({"c", "d", "e"}));
  list.DeleteRange(1, 2);
  EXPECT_EQ(Lines(list), L({"c"}));

  TObject o;
  TStringList other;
  other.AddObject(S("x"), &o);
  other.Add(S("y"));
  list.SetOwnsObjects(false);
  TObject* kept = list.Objects(0);
  list.SwapLines(other);
  EXPECT_EQ(Lines(list), L({"x", "y"}));
  EXPECT_EQ(list.Objects(0), &o);
  EXPECT_EQ(Lines(other), L({"c"}));
  EXPECT_EQ(other.Objects(0), kept);
  delete kept;
}

// PutSwapping puts the text as Put does and hands back the line's text before, its object kept.
TEST(StringList, PutSwappingHandsBackTheLineBefore) {
  TObject o;
  TStringList list;
  list.AddObject(S("one"), &o);
  list.Add(S("two"));
  int changes = 0;
  list.OnChange = [&changes](TObject*) { ++changes; };
  QString text = S("eins");
  list.PutSwapping(0, text);
  EXPECT_EQ(Lines(list), L({"eins", "two"}));
  EXPECT_EQ(text, S("one"));
  EXPECT_EQ(list.Objects(0), &o);
  EXPECT_EQ(changes, 1);
  list.SetSorted(true);
  EXPECT_THROW(list.PutSwapping(0, text), EStringListError);
  EXPECT_EQ(text, S("one"));
}

TEST(StringList, EditingKeepsObjectsWithTheirLines) {
  TObject o1, o2, o3;
  TStringList list;
  EXPECT_EQ(list.AddObject(S("one"), &o1), 0);
  EXPECT_EQ(list.Add(S("two")), 1);
  list.PutObject(1, &o2);
  list.InsertObject(0, S("zero"), &o3);
  list.Insert(3, S("three"));
  EXPECT_EQ(Lines(list), L({"zero", "one", "two", "three"}));

  list.Exchange(0, 2);
  EXPECT_EQ(Lines(list), L({"two", "one", "zero", "three"}));
  EXPECT_EQ(list.Objects(0), &o2);
  EXPECT_EQ(list.Objects(2), &o3);

  list.Move(0, 3);
  EXPECT_EQ(Lines(list), L({"one", "zero", "three", "two"}));
  EXPECT_EQ(list.Objects(3), &o2);
  list.Move(3, 0);
  EXPECT_EQ(Lines(list), L({"two", "one", "zero", "three"}));

  list.Put(1, S("uno"));
  EXPECT_EQ(list.Objects(1), &o1);  // a new text keeps the object
  EXPECT_EQ(list.IndexOfObject(&o3), 2);
  EXPECT_EQ(list.IndexOfObject(nullptr), 3);
  list.Delete(0);
  EXPECT_EQ(list.IndexOfObject(&o2), -1);
  EXPECT_EQ(list.IndexOf(S("UNO")), 0);  // case-insensitive by default
  EXPECT_EQ(list.IndexOf(S("missing")), -1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(S("UNO")), -1);

  TStringList copy;
  copy.Add(S("old"));
  list.SetDelimiter(QLatin1Char(';'));
  copy.Assign(list);
  EXPECT_EQ(Lines(copy), Lines(list));
  EXPECT_EQ(copy.Objects(0), &o1);
  EXPECT_EQ(copy.Delimiter(), QLatin1Char(';'));
  EXPECT_TRUE(copy.Equals(list));
  copy.AddStrings(L({"x", "y"}));
  EXPECT_EQ(copy.Count(), 5);
  EXPECT_FALSE(copy.Equals(list));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, SortedModesAndDuplicates) {
  TStringList list;
  list.AddStrings(L({"pear", "Apple", "яблоко", "apple", "Груша", "10", "банан"}));
  list.SetSorted(true);
  // Stable for equal keys is not promised; "Apple"/"apple" compare equal case-insensitively.
  EXPECT_EQ(list[0], S("10"));
  EXPECT_EQ(list[1].toLower(), S("apple"));
  EXPECT_EQ(list[2].toLower(), S("apple"));
  EXPECT_EQ(Lines(list).mid(3), L({"pear", "банан", "Груша", "яблоко"}));

  EXPECT_EQ(list.Add(S("вишня")), 5);
  EXPECT_EQ(list.IndexOf(S("ГРУША")), 6);
  int index = -1;
  EXPECT_FALSE(list.Find(S("ананас"), index));
  EXPECT_EQ(index, 4);

  // dupIgnore (the default) returns the existing line and adds nothing.
  const int before = list.Count();
  EXPECT_EQ(list.Add(S("PEAR")), 3);
  EXPECT_EQ(list.Count(), before);

  list.SetDuplicates(dupError);
  try {
    list.Add(S("Pear"));
    ADD_FAILURE() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), S("String list does not allow duplicates"));
  }
  EXPECT_EQ(list.Count(), before);

  list.SetDuplicates(dupAccept);
  EXPECT_EQ(list.Add(S("PEAR")), 3);  // before the first equal line
  EXPECT_EQ(list.Count(), before + 1);
  EXPECT_TRUE(list.Find(S("pear"), index));
  EXPECT_EQ(index, 3);

  struct Row {
    const char* name;
    std::function<void()> action;
  } refused[] = {
      {"Insert", [&] { list.Insert(0, S("x")); }},
      {"Put", [&] { list.Put(0, S("x")); }},
      {"Move", [&] { list.Move(0, 1); }},
      {"ValueFromIndex", [&] { list.SetValueFromIndex(0, S("x")); }},
  };
  const QStringList snapshot = Lines(list);
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    try {
      row.action();
      ADD_FAILURE() << "no exception";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), S("Operation not allowed on sorted list"));
    }
    EXPECT_EQ(Lines(list), snapshot);
  }

  // Switching case sensitivity re-sorts: lower case before upper case.
  TStringList cs;
  cs.AddStrings(L({"b", "B", "a", "A"}));
  cs.SetCaseSensitive(true);
  cs.SetSorted(true);
  EXPECT_EQ(Lines(cs), L({"a", "A", "b", "B"}));
  EXPECT_EQ(cs.IndexOf(S("B")), 3);
  cs.SetCaseSensitive(false);
  int i = -1;
  EXPECT_TRUE(cs.Find(S("b"), i));
  EXPECT_EQ(cs[i].toLower(), S("b"));
}

TEST(StringList, ClassicQuickSortOrderAndCustomSort) {
  TStringList list;
  list.AddStrings(L({"d", "b", "e", "a", "c", "b"}));
  list.Sort();
  EXPECT_EQ(Lines(list), L({"a", "b", "b", "c", "d", "e"}));

  list.CustomSort([](TStringList& l, int a, int b) { return -l.CompareStrings(l[a], l[b]); });
  EXPECT_EQ(Lines(list), L({"e", "d", "c", "b", "b", "a"}));

  // A comparison that contradicts itself must not crash.
  list.AddStrings(L({"x", "y", "z", "w"}));
  int calls = 0;
  list.CustomSort([&](TStringList&, int, int) { return (++calls % 3) - 1; });
  EXPECT_EQ(list.Count(), 10);

  // Equal keys keep the classic (unstable) order: objects show where each line went.
  TObject o[4];
  TStringList equal;
  for (int k = 0; k < 4; ++k) equal.AddObject(S("k"), &o[k]);
  equal.Sort();
  EXPECT_EQ(equal.Objects(0), &o[2]);
  EXPECT_EQ(equal.Objects(1), &o[3]);
  EXPECT_EQ(equal.Objects(2), &o[0]);
  EXPECT_EQ(equal.Objects(3), &o[1]);
}

TEST(StringList, TextSplitsAtAnyLineBreakAndJoinsWithCrLf) {
  struct Row {
    const char* name;
    const char* text;
    QStringList lines;
  } rows[] = {
      {"empty", "", {}},
      {"one line", "a", L({"a"})},
      {"final break adds nothing", "a\r\n", L({"a"})},
      {"crlf", "a\r\nb", L({"a", "b"})},
      {"lf", "a\nb\n", L({"a", "b"})},
      {"cr", "a\rb", L({"a", "b"})},
      {"lf cr is two breaks", "a\n\rb", L({"a", "", "b"})},
      {"empty lines kept", "\r\n\r\nx", L({"", "", "x"})},
      {"blank lines", "  \r\n", L({"  "})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TStringList list;
    list.SetText(S(row.text));
    EXPECT_EQ(Lines(list), row.lines);
  }
  TStringList list;
  list.AddStrings(L({"a", "", "b"}));
  EXPECT_EQ(list.Text(), S("a\r\n\r\nb\r\n"));
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  list.SetText(S("Host=db1\r\nPort=5432\r\nplain\r\nEmpty=\r\nKey=a=b"));
  EXPECT_EQ(list.Names(0), S("Host"));
  EXPECT_EQ(list.Names(2), S(""));
  EXPECT_EQ(list.Values(S("HOST")), S("db1"));
  EXPECT_EQ(list.Values(S("Key")), S("a=b"));
  EXPECT_EQ(list.Values(S("Empty")), S(""));
  EXPECT_EQ(list.Values(S("plain")), S(""));
  EXPECT_EQ(list.IndexOfName(S("port")), 1);
  EXPECT_EQ(list.IndexOfName(S("plain")), -1);
  EXPECT_EQ(list.ValueFromIndex(1), S("5432"));
  EXPECT_EQ(list.ValueFromIndex(2), S(""));

  list.SetValues(S("port"), S("6000"));
  EXPECT_EQ(list[1], S("port=6000"));
  list.SetValues(S("User"), S("scott"));
  EXPECT_EQ(list[5], S("User=scott"));
  list.SetValues(S("Host"), S(""));
  EXPECT_EQ(list.IndexOfName(S("Host")), -1);
  EXPECT_EQ(list.Count(), 5);
  list.SetValueFromIndex(0, S("7000"));
  EXPECT_EQ(list[0], S("port=7000"));

  list.SetNameValueSeparator(QLatin1Char(':'));
  list.SetText(S("a:1"));
  EXPECT_EQ(list.Values(S("a")), S("1"));
}

TEST(StringList, CommaTextQuotesAndSplits) {
  struct JoinRow {
    const char* name;
    QStringList lines;
    const char* text;
  } joins[] = {
      {"empty list", {}, ""},
      {"single empty line", L({""}), "\"\""},
      {"plain", L({"a", "b"}), "a,b"},
      {"blank quoted", L({"a b", "c"}), "\"a b\",c"},
      {"delimiter quoted", L({"a,b"}), "\"a,b\""},
      {"quote doubled", L({"say \"hi\""}), "\"say \"\"hi\"\"\""},
      {"empty among others", L({"a", "", "b"}), "a,,b"},
  };
  for (const auto& row : joins) {
    SCOPED_TRACE(row.name);
    TStringList list;
    list.AddStrings(row.lines);
    EXPECT_EQ(list.CommaText(), S(row.text));
  }

  struct SplitRow {
    const char* name;
    const char* text;
    QStringList lines;
  } splits[] = {
      {"empty", "", {}},
      {"plain", "a,b,c", L({"a", "b", "c"})},
      {"blanks split too", "a b,c", L({"a", "b", "c"})},
      {"blanks around", "  a ,  b  ", L({"a", "b"})},
      {"quoted", "\"a b\",\"c,d\"", L({"a b", "c,d"})},
      {"doubled quote", "\"x\"\"y\"", L({"x\"y"})},
      {"trailing delimiter", "a,", L({"a", ""})},
      {"two delimiters", "a,,b", L({"a", "", "b"})},
      {"leading delimiter", ",a", L({"", "a"})},
      {"text glued to quote", "\"ab\"cd", L({"ab", "cd"})},
      {"unterminated quote keeps all", "\"abc", L({"abc"})},
      {"two quotes", "\"\"", L({""})},
  };
  for (const auto& row : splits) {
    SCOPED_TRACE(row.name);
    TStringList list;
    list.Add(S("old"));
    list.SetCommaText(S(row.text));
    EXPECT_EQ(Lines(list), row.lines);
  }

  TStringList list;
  list.SetDelimiter(QLatin1Char(';'));
  list.SetQuoteChar(QLatin1Char('\''));
  list.SetDelimitedText(S("a;'b;c';'it''s'"));
  EXPECT_EQ(Lines(list), L({"a", "b;c", "it's"}));
  EXPECT_EQ(list.DelimitedText(), S("a;'b;c';'it''s'"));
  EXPECT_EQ(list.CommaText(), S("a,b;c,it's"));  // its own settings do not leak in
  EXPECT_EQ(list.Delimiter(), QLatin1Char(';'));
}

TEST(StringList, ChangeEventsFireOnlyWhenAssignedAndOncePerBatch) {
  TStringList list;
  // Unassigned events are skipped: nothing to call, no crash.
  list.Add(S("a"));
  list.Clear();

  QStringList log;
  list.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log << S("changing");
  };
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log << S("change");
  };
  list.Add(S("a"));
  EXPECT_EQ(log, L({"changing", "change"}));

  log.clear();
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(S("b"));
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(log, L({"changing"}));
  list.EndUpdate();
  EXPECT_EQ(log, L({"changing", "change"}));

  log.clear();
  list.SetText(S("x\ny\nz"));
  EXPECT_EQ(log, L({"changing", "change"}));

  log.clear();
  list.OnChanging = nullptr;
  list.Clear();
  EXPECT_EQ(log, L({"change"}));
}

TEST(StringList, OwnsObjectsFreesThemOnDeleteClearAndDestroy) {
  int deaths = 0;
  {
    TStringList list(true);
    for (int i = 0; i < 4; ++i) list.AddObject(S("x"), new TCounted(deaths));
    list.Move(0, 3);  // moving frees nothing
    EXPECT_EQ(deaths, 0);
    list.Delete(0);
    EXPECT_EQ(deaths, 1);
    list.Clear();
    EXPECT_EQ(deaths, 4);
    list.AddObject(S("y"), new TCounted(deaths));
  }
  EXPECT_EQ(deaths, 5);

  TCounted kept(deaths);
  {
    TStringList list;
    list.AddObject(S("z"), &kept);
  }
  EXPECT_EQ(deaths, 5);  // a plain list never frees
}

TEST(StringList, LoadAndSaveText) {
  TStringList list;
  list.AddStrings(L({"Отчёт", "line 2"}));
  TMemoryStream ansi;
  EXPECT_FALSE(list.SaveToStream(ansi));
  EXPECT_EQ(ansi.Bytes(), QByteArray("\xCE\xF2\xF7\xB8\xF2\r\nline 2\r\n"));

  TMemoryStream oem;
  list.SaveToStream(oem, TTextEncoding::Oem);
  EXPECT_EQ(oem.Bytes(), QByteArray("\x8E\xE2\xE7\xF1\xE2\r\nline 2\r\n"));

  TStringList back;
  ansi.SetPosition(0);
  back.LoadFromStream(ansi);
  EXPECT_EQ(Lines(back), Lines(list));
  oem.SetPosition(0);
  back.LoadFromStream(oem, TTextEncoding::Oem);
  EXPECT_EQ(Lines(back), Lines(list));

  // A UTF-8 byte-order mark wins over the given code page.
  TBytesStream utf8(QByteArray("\xEF\xBB\xBF\xD0\x81\nb"));
  back.LoadFromStream(utf8);
  EXPECT_EQ(Lines(back), L({"Ё", "b"}));

  // Loading reads from the current position.
  TBytesStream tail(QByteArray("skip|x\ny"));
  tail.SetPosition(5);
  back.LoadFromStream(tail);
  EXPECT_EQ(Lines(back), L({"x", "y"}));

  TStringList lossy;
  lossy.Add(S("a╔b"));
  TMemoryStream out;
  EXPECT_TRUE(lossy.SaveToStream(out));
  EXPECT_EQ(out.Bytes(), QByteArray("a?b\r\n"));

  const QString file = QDir(test::scratchDir()).filePath(S("list.txt"));
  list.SaveToFile(file);
  TStringList fromFile;
  fromFile.LoadFromFile(file);
  EXPECT_EQ(Lines(fromFile), Lines(list));

  fromFile.Add(S("keep"));
  EXPECT_THROW(fromFile.LoadFromFile(file + S(".missing")), EFOpenError);
  EXPECT_EQ(fromFile.Count(), 3);
}

}  // namespace
}  // namespace quarnel
