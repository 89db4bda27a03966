// Dictionaries (.jqd) and templates (.jqt) the program wrote, damaged where their layout puts
// things: one field changed to a value it never holds, records swapped or written twice, files
// cut inside a text or a picture. The damager reads the files by their layout, not through the
// program's readers. Each damaged file is loaded over an open report: it is refused in Russian
// naming the file, with the open report as it was, or it loads whole and saves again.
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <functional>
#include <limits>

#include "engine/files/data_dictionary.h"
#include "engine/tests/files/report/report_test_support.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/strings.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// Where the things of a file are: numbers that can be changed, stretches that can be cut
// inside, and runs of records of one kind that can be swapped or doubled.
struct FileMap {
  struct Field {
    qsizetype at;
    int size;
  };
  struct Span {
    qsizetype at, size;
  };
  std::vector<Field> fields;
  std::vector<Span> cuts;
  std::vector<std::vector<Span>> records;
};

// Reads a file by the layout of report streams and notes where everything is. Any read past
// the end is a fault of the test's own file: the files read here are the program's own.
class Walker {
 public:
  Walker(const QByteArray& bytes, FileMap& map) : b_(bytes), map_(map) {}

  qsizetype Position() const { return at_; }
  qint64 Number(int size) {
    if (at_ + size > b_.size()) throw std::out_of_range("past the end");
    map_.fields.push_back({at_, size});
    qint64 v = 0;
    if (size == 1) v = quint8(b_[at_]);
    if (size == 2) v = qFromLittleEndian<qint16>(b_.constData() + at_);
    if (size == 4) v = qFromLittleEndian<qint32>(b_.constData() + at_);
    at_ += size;
    return v;
  }
  void Skip(qsizetype n) { at_ += n; }
  // A stream string: the length is a field, the text a stretch to cut inside.
  void Str() {
    const qsizetype length = quint16(Number(2));
    map_.cuts.push_back({at_, length + 1});
    at_ += length + 1;
  }
  void List() {
    const int count = quint16(Number(2));
    if (count == 0) {
      ++at_;
      return;
    }
    for (;;) {
      const qsizetype length = quint16(Number(2));
      map_.cuts.push_back({at_, length});
      at_ += length;
      if (Number(1) == 0) break;
    }
  }
  // A count and that many name and value pairs; the pairs are records.
  void Pairs() {
    const qint64 count = Number(4);
    std::vector<FileMap::Span> run;
    for (qint64 i = 0; i < count; ++i) {
      const qsizetype start = at_;
      Str();
      Str();
      run.push_back({start, at_ - start});
    }
    map_.records.push_back(run);
  }
  // The older block: definitions of a kind, a number and three short texts, then the names as
  // an older string list (bytes up to a byte 0).
  void OldDictionary() {
    const qint64 count = Number(4);
    std::vector<FileMap::Span> run;
    for (qint64 i = 0; i < count; ++i) {
      const qsizetype start = at_;
      Number(1);
      Number(4);
      for (int t = 0; t < 3; ++t) {
        const qsizetype length = Number(1);
        map_.cuts.push_back({at_, length});
        at_ += length;
      }
      run.push_back({start, at_ - start});
    }
    map_.records.push_back(run);
    const qsizetype end = b_.indexOf('\0', at_);
    map_.cuts.push_back({at_, end + 1 - at_});
    at_ = end + 1;
  }
  void Dictionary() {
    Number(2);
    for (int i = 0; i < 3; ++i) Pairs();
  }
  // A bitmap file: its header fields, and its bits as a stretch.
  void Bitmap() {
    const qsizetype start = at_;
    Number(2);
    const qint64 size = Number(4);
    Number(4);
    Number(4);
    for (int i = 0; i < 3; ++i) Number(4);
    Number(2);
    Number(2);
    for (int i = 0; i < 6; ++i) Number(4);
    map_.cuts.push_back({at_, start + size - at_});
    at_ = start + size;
  }
  // The body of a report form: printer header, pages, objects, dictionary.
  void FormBody() {
    Number(2);
    Number(2);
    Str();
    std::vector<FileMap::Span> pages, objects;
    for (;;) {
      const qsizetype start = at_;
      const int marker = int(Number(1));
      if (marker == 254) {
        Dictionary();
        break;
      }
      if (marker == 255) {
        Page();
        pages.push_back({start, at_ - start});
        continue;
      }
      if (marker == 10) Str();
      Number(1);
      const qint64 end = Number(4);
      CommonRecord();
      map_.cuts.push_back({at_, end - at_});
      at_ = end;
      objects.push_back({start, at_ - start});
    }
    map_.records.push_back(pages);
    map_.records.push_back(objects);
  }

 private:
  void Page() {
    for (int i = 0; i < 8; ++i) Number(4);
    Number(1);
    Number(4);
    Number(2);
    Number(2);
    Number(4);
    Number(4);
    Number(1);
    Str();
    Number(1);
    Str();
    for (int i = 0; i < 5; ++i) Number(4);
    Number(1);
    List();
  }
  void CommonRecord() {
    Str();
    Number(1);
    Number(1);
    for (int i = 0; i < 4; ++i) Number(4);
    Number(2);
    Number(2);
    Number(4);
    Number(4);
    Number(2);
    Number(4);
    Number(4);
    Str();
    List();
    List();
    Number(2);
    Number(2);
    Str();
    Number(4);
    Number(4);
    Number(1);
  }

  const QByteArray& b_;
  FileMap& map_;
  qsizetype at_ = 0;
};

FileMap DictionaryMap(const QByteArray& file) {
  FileMap map;
  Walker w(file, map);
  w.Number(1);
  if (file.mid(1, 2) == QByteArray("\xFE\xFF", 2))
    w.Dictionary();
  else
    w.OldDictionary();
  EXPECT_EQ(w.Position(), file.size());
  return map;
}

FileMap TemplateMap(const QByteArray& file) {
  FileMap map;
  Walker w(file, map);
  w.List();
  w.Number(4);
  if (w.Number(1) == 1) w.Bitmap();
  w.FormBody();
  EXPECT_EQ(w.Position(), file.size());
  return map;
}

struct Damaged {
  std::string what;
  QByteArray bytes;
};

// Every damage of one kind at every place the map names.
std::vector<Damaged> Damages(const QByteArray& file, const FileMap& map) {
  std::vector<Damaged> out;
  const auto patched = [&](qsizetype at, int size, qint64 value) {
    QByteArray b = file;
    if (size == 1) b[at] = char(value);
    if (size == 2) qToLittleEndian(quint16(value), b.data() + at);
    if (size == 4) qToLittleEndian(qint32(value), b.data() + at);
    return b;
  };
  for (const FileMap::Field& f : map.fields) {
    std::vector<qint64> values;
    if (f.size == 1) values = {2, 0xFF};
    if (f.size == 2) values = {0, 0x8000, 0xFFFF};
    if (f.size == 4)
      values = {0, -1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                file.size() + 1};
    for (qint64 v : values)
      out.push_back({"field at " + std::to_string(f.at) + " := " + std::to_string(v),
                     patched(f.at, f.size, v)});
  }
  for (const FileMap::Span& s : map.cuts)
    if (s.size >= 2)
      out.push_back(
          {"cut inside the stretch at " + std::to_string(s.at), file.left(s.at + s.size / 2)});
  for (const auto& run : map.records) {
    for (size_t i = 0; i < run.size(); ++i) {
      const FileMap::Span& r = run[i];
      const QByteArray record = file.mid(r.at, r.size);
      out.push_back({"record at " + std::to_string(r.at) + " twice",
                     file.left(r.at + r.size) + record + file.mid(r.at + r.size)});
      if (i + 1 < run.size()) {
        const FileMap::Span& n = run[i + 1];
        out.push_back(
            {"records at " + std::to_string(r.at) + " swapped",
             file.left(r.at) + file.mid(n.at, n.size) + record + file.mid(n.at + n.size)});
      }
    }
  }
  return out;
}

class DamagedFilesTest : public ReportTestBase {
 protected:
  static void Open(TjqReport& r) { FillOpenReport(r); }
  static QByteArray Saved(TjqReport& r) { return SavedWithoutTime(r); }

  // Loads every damage over an open report; load returns what a refusal said.
  void Exercise(const QByteArray& file, const FileMap& map, const QString& path,
                const std::function<void(TjqReport&)>& load,
                const std::function<void(TjqReport&)>& saveAgain) {
    const std::vector<Damaged> damages = Damages(file, map);
    ASSERT_GT(damages.size(), 20u);
    int refused = 0;
    for (const Damaged& d : damages) {
      SCOPED_TRACE(d.what);
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(d.bytes);
      out.close();
      TjqReport r;
      Open(r);
      const QByteArray before = Saved(r);
      const size_t calls = ui.Calls().size();
      QElapsedTimer timer;
      timer.start();
      try {
        load(r);
      } catch (const Exception& e) {
        ++refused;
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        EXPECT_FALSE(HasEnglish(e.Message(), {path})) << e.Message().toStdString();
        EXPECT_EQ(Saved(r), before);
        EXPECT_EQ(ui.Calls().size(), calls);
        EXPECT_LT(timer.elapsed(), 10000);
        continue;
      }
      // Loaded: whole enough to be saved and read again.
      saveAgain(r);
      EXPECT_LT(timer.elapsed(), 10000);
    }
    // Damage is seen; what passes is a changed value that the format allows.
    EXPECT_GT(refused, 0);
  }
};

TEST_F(DamagedFilesTest, DamagedDictionariesAreRefusedOrLoadWhole) {
  // One as the program writes it, and one of the older block.
  TjqReport source;
  FillFullReport(source);
  const QString path = scratchDir() + QStringLiteral("/damaged.jqd");
  source.Dictionary->SaveToFile(path);
  for (const QByteArray& file :
       {ReadAll(path), ReadAll(dataPath(QStringLiteral("dictionary_old.jqd")))}) {
    Exercise(
        file, DictionaryMap(file), path, [&](TjqReport& r) { r.Dictionary->LoadFromFile(path); },
        [&](TjqReport& r) {
          const QString again = scratchDir() + QStringLiteral("/again.jqd");
          r.Dictionary->SaveToFile(again);
          TjqDataDictionary back;
          back.LoadFromFile(again);
          EXPECT_EQ(back.Variables.Count(), r.Dictionary->Variables.Count());
        });
  }
}

TEST_F(DamagedFilesTest, DamagedTemplatesAreRefusedOrLoadWhole) {
  TjqReport source;
  FillFullReport(source);
  TStringList description;
  description.Add(QStringLiteral("Счёт"));
  description.Add(QStringLiteral("вторая строка"));
  TPicture picture;
  auto bitmap = std::make_unique<TBitmap>(6, 5);
  bitmap->Canvas().SetPixels(2, 2, 0x00FF00);
  picture.SetGraphic(std::move(bitmap));
  const QString path = scratchDir() + QStringLiteral("/damaged.jqt");
  source.SaveTemplate(path, description, &picture);
  const QByteArray file = ReadAll(path);
  const FileMap map = TemplateMap(file);
  // The template dialog's look at the description and picture, then the pages.
  Exercise(
      file, map, path,
      [&](TjqReport& r) {
        TStringList read;
        TPicture shown;
        r.LoadTemplate(path, read, false, &shown);
        r.LoadTemplate(path, read, true, nullptr);
      },
      [&](TjqReport& r) {
        const QString again = scratchDir() + QStringLiteral("/again.jqt");
        r.SaveTemplate(again, description, &picture);
        TjqReport back;
        TStringList read;
        back.LoadTemplate(again, read, true, nullptr);
        EXPECT_EQ(back.Pages->Count(), r.Pages->Count());
      });
}

}  // namespace
}  // namespace quarnel::test
