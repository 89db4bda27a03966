// Files that are no report file at all: pipes, devices, folders, empty files and large damaged
// ones. Each is refused quickly, with a message in Russian that names it, a pipe without being
// opened, and whatever was open stays as it was.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "engine/files/data_dictionary.h"
#include "engine/files/form_stream.h"
#include "engine/files/prepared_pages.h"
#include "engine/model/string_table.h"
#include "engine/tests/files/report/report_test_support.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/strings.h"
#include "tests/common/named_pipe.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class RefusedFilesTest : public ReportTestBase {
 protected:
  static void Open(TjqReport& r) { FillOpenReport(r); }
  static QByteArray Saved(TjqReport& r) { return SavedWithoutTime(r); }
};

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile f(fileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file in place of a document that is not one, and what its refusal says.
struct Kind {
  const char* name;
  std::function<void(const QString& path)> make;
  QString reason;
};

TEST_F(RefusedFilesTest, WhatIsNoDocumentIsRefusedUnopenedNamedAndInRussian) {
  const QString dir = scratchDir();
  const Kind kinds[] = {
      {"named pipe", nullptr, QStringLiteral("это не обычный файл")},
      {"link to a device",
       [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
       QStringLiteral("это не обычный файл")},
      {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
       QStringLiteral("это папка")},
      {"empty file", [](const QString& path) { WriteBytes(path, QByteArray()); },
       QStringLiteral("файл пуст")},
  };
  // Each way in, with what it reports: a message box for the form, an exception for the others.
  struct Loader {
    const char* suffix;
    std::function<QString(TjqReport& r, const QString& path)> load;
  };
  const Loader loaders[] = {
      {".jqf",
       [this](TjqReport& r, const QString& path) {
         const int before = MessageBoxes();
         EXPECT_FALSE(r.LoadFromFile(path));
         EXPECT_EQ(r.ReportFileName, QStringLiteral("open.jqf"));
         return MessageBoxes() == before + 1 ? LastMessage() : QString();
       }},
      {".jqd",
       [](TjqReport& r, const QString& path) {
         try {
           r.Dictionary->LoadFromFile(path);
         } catch (const Exception& e) {
           return e.Message();
         }
         return QString();
       }},
      {".jqt",
       [](TjqReport& r, const QString& path) {
         TStringList description;
         try {
           r.LoadTemplate(path, description, true, nullptr);
         } catch (const Exception& e) {
           return e.Message();
         }
         return QString();
       }},
      {".jqp",
       [](TjqReport& r, const QString& path) {
         try {
           r.LoadPreparedReport(path);
         } catch (const Exception& e) {
           return e.Message();
         }
         return QString();
       }},
  };
  for (const Kind& kind : kinds) {
    for (const Loader& loader : loaders) {
      SCOPED_TRACE(std::string(kind.name) + " as " + loader.suffix);
      const QString path = dir + QStringLiteral("/%1%2")
                                     .arg(QString::fromLatin1(kind.name).replace(u' ', u'_'),
                                          QString::fromLatin1(loader.suffix));
      std::unique_ptr<NamedPipe> pipe;
      if (kind.make) {
        kind.make(path);
      } else {
        pipe = std::make_unique<NamedPipe>(path);
        ASSERT_TRUE(pipe->Created());
      }
      TjqReport r;
      Open(r);
      const QByteArray before = Saved(r);
      const QString said = loader.load(r, path);
      EXPECT_TRUE(said.contains(path)) << said.toStdString();
      EXPECT_TRUE(said.contains(kind.reason)) << said.toStdString();
      EXPECT_FALSE(HasEnglish(said, {path})) << said.toStdString();
      EXPECT_EQ(Saved(r), before);
      if (pipe) {
        EXPECT_FALSE(pipe->Opened());
      }
    }
  }
}

TEST_F(RefusedFilesTest, LargeDamagedFormIsRefusedQuicklyInLittleMemory) {
  // The start of a real form, up to inside its object records, then zeros.
  TjqReport source;
  FillFullReport(source);
  const QByteArray form = SaveForm(source);
  constexpr qint64 kSize = 20LL << 20;
  struct Row {
    const char* name;
    QByteArray head;
  };
  const Row rows[] = {{"form cut in its objects, then zeros", form.left(form.size() / 2)},
                      {"form's header only, then zeros", form.left(40)}};
  const QString file = scratchDir() + QStringLiteral("/zeros.jqf");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(row.head);
      ASSERT_TRUE(f.resize(kSize));
    }
    TjqReport r;
    Open(r);
    const QByteArray before = Saved(r);
    const qint64 peakBefore = PeakMemory();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(r.LoadFromFile(file));
    // About a second per 10 MB on a quiet machine; room for a loaded one under the sanitizers.
    EXPECT_LT(timer.elapsed(), 30000);
    // The file in memory once, and a little more; never objects by the million.
    EXPECT_LT(PeakMemory() - peakBefore, 4 * kSize);
    EXPECT_TRUE(LastMessage().contains(file)) << LastMessage().toStdString();
    EXPECT_EQ(Saved(r), before);
  }
}

// A file of nearly 2 GB whose damage starts a few hundred bytes in: it is checked as it is read,
// so it is refused at the damage, without its bulk ever being read or held.
TEST_F(RefusedFilesTest, HugeFileDamagedNearItsStartIsRefusedWithoutReadingIt) {
  TjqReport source;
  FillFullReport(source);
  const QByteArray form = SaveForm(source);
  TMemoryStream dictionary;
  source.Dictionary->SaveToStream(dictionary);
  constexpr qint64 kSize = 1900LL << 20;
  const QByteArray damage(64, char(0xFF));
  struct Row {
    const char* suffix;
    QByteArray head;
  };
  const Row rows[] = {
      {".jqf", form.left(209) + damage},
      {".jqd", QByteArray(1, char(25)) + dictionary.Bytes().left(40) + damage},
      {".jqt", QByteArray(4, '\0') + damage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.suffix);
    const QString file = scratchDir() + QStringLiteral("/huge") + QLatin1String(row.suffix);
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(row.head);
      ASSERT_TRUE(f.resize(kSize));  // the rest is a hole: no disk space, zeros when read
    }
    TjqReport r;
    Open(r);
    const QByteArray before = Saved(r);
    const qint64 peakBefore = PeakMemory();
    const double cpuBefore = ThreadSeconds();
    QString said;
    if (QLatin1String(row.suffix) == QLatin1String(".jqf")) {
      EXPECT_FALSE(r.LoadFromFile(file));
      said = LastMessage();
    } else {
      try {
        TStringList description;
        if (QLatin1String(row.suffix) == QLatin1String(".jqd"))
          r.Dictionary->LoadFromFile(file);
        else
          r.LoadTemplate(file, description, true, nullptr);
      } catch (const Exception& e) {
        said = e.Message();
      }
    }
    EXPECT_LT(ThreadSeconds() - cpuBefore, 5.0);
    EXPECT_LT(PeakMemory() - peakBefore, 64LL << 20);
    EXPECT_TRUE(said.contains(file)) << said.toStdString();
    EXPECT_FALSE(HasEnglish(said, {file})) << said.toStdString();
    EXPECT_EQ(Saved(r), before);
    QFile::remove(file);
  }
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// A form's object records name their page in one byte: a form of more pages could be neither
// built nor saved. Up to that count a form loads, builds and saves whole and quickly; beyond it
// the form or template is refused at once, named, in Russian, and the open report stays.
TEST_F(RefusedFilesTest, FormsOfManyPagesLoadWholeOrAreRefusedAtOnce) {
  // Pages alone: object records hold the file positions of their ends, which more pages move.
  TjqReport source;
  jqCurReport = &source;
  source.Pages->Add();
  source.Dictionary->Variables.SetVariable(QStringLiteral("Total"), QStringLiteral("1 + 1"));
  const QByteArray form = SaveForm(source);
  TMemoryStream block;
  block.WriteUInt8(jqmkPage);
  jqWritePageBlock(block, *source.Pages->Pages(0));
  const QByteArray page = block.Bytes();
  const qsizetype at = form.indexOf(page);
  ASSERT_GT(at, 0);
  const auto withPages = [&](const QByteArray& whole, int count) {
    const qsizetype first = whole.indexOf(page);
    return whole.left(first) + page.repeated(count) + whole.mid(first + page.size());
  };
  const QString dir = scratchDir();
  struct Row {
    const char* name;
    int pages;
    bool loads;
  } rows[] = {{"as many pages as a form holds", jqMaxPages, true},
              {"one page more", jqMaxPages + 1, false},
              {"five thousand pages", 5000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString file = dir + QStringLiteral("/pages%1.jqf").arg(row.pages);
    WriteBytes(file, withPages(form, row.pages));
    TjqReport r;
    Open(r);
    const QByteArray before = Saved(r);
    const qint64 peakBefore = PeakMemory();
    QElapsedTimer timer;
    timer.start();
    const bool loaded = r.LoadFromFile(file);
    // Milliseconds on a quiet machine; room for a loaded one under the sanitizers.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_LT(PeakMemory() - peakBefore, 64LL << 20);
    ASSERT_EQ(loaded, row.loads) << LastMessage().toStdString();
    if (!row.loads) {
      EXPECT_TRUE(LastMessage().contains(file)) << LastMessage().toStdString();
      EXPECT_TRUE(LastMessage().contains(QStringLiteral("больше %1 страниц").arg(jqMaxPages)))
          << LastMessage().toStdString();
      EXPECT_FALSE(HasEnglish(LastMessage(), {file})) << LastMessage().toStdString();
      EXPECT_EQ(Saved(r), before);
      continue;
    }
    ASSERT_EQ(r.Pages->Count(), row.pages);
    timer.restart();
    EXPECT_TRUE(r.PrepareReport()) << LastMessage().toStdString();
    EXPECT_EQ(r.PreparedPages->Count(), row.pages);
    const QString again = dir + QStringLiteral("/again.jqf");
    r.SaveToFile(again);
    TjqReport back;
    ASSERT_TRUE(back.LoadFromFile(again)) << LastMessage().toStdString();
    EXPECT_EQ(back.Pages->Count(), row.pages);
    EXPECT_LT(timer.elapsed(), 30000);
  }

  // A template of five thousand pages: refused as soon as the pages pass the limit.
  const QString templ = dir + QStringLiteral("/pages.jqt");
  TStringList description;
  description.Add(QStringLiteral("Много страниц"));
  source.SaveTemplate(templ, description, nullptr);
  QFile read(templ);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  QByteArray bytes = read.readAll();
  read.close();
  // The template's pages start where its header says: the header is left as it is.
  WriteBytes(templ, withPages(bytes, 5000));
  TjqReport r;
  Open(r);
  const QByteArray before = Saved(r);
  QElapsedTimer timer;
  timer.start();
  try {
    r.LoadTemplate(templ, description, true, nullptr);
    ADD_FAILURE() << "the template loaded";
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.Message().contains(templ)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("больше %1 страниц").arg(jqMaxPages)))
        << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("повреж"))) << e.Message().toStdString();
  }
  EXPECT_LT(timer.elapsed(), 10000);
  EXPECT_EQ(Saved(r), before);
}

}  // namespace
}  // namespace quarnel::test
