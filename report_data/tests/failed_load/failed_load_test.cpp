// A report form that fails to load leaves the open report exactly as it was: its pages, every
// object's name and properties (the data objects' database names included), its dictionary,
// its file name and what saving it writes. The damaged copies are cuts of the sample reports
// after each object record and records repeated, opened over the same report and over another.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <set>

#include "engine/files/form_stream.h"
#include "engine/model/stream_utils.h"
#include "platform/db/bde/database.h"
#include "platform/rtl/exceptions.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class FailedLoadTest : public AdapterReportTest {
 protected:
  FailedLoadTest() {
    jqRegisterBDEAdapters();
    jqRegisterIBXAdapters();
    jqRegisterADOAdapters();
  }
  ~FailedLoadTest() override {
    report_.reset();
    jqUnRegisterADOAdapters();
    jqUnRegisterIBXAdapters();
    jqUnRegisterBDEAdapters();
    Session().DropConnections();
  }

  // What a failed load must not change.
  struct State {
    QString fileName;
    int pages = 0;
    QStringList properties;
    QByteArray saved;  // without the time of the save, the form's last eight bytes
  };
  State Capture() {
    State s;
    s.fileName = report_->ReportFileName;
    s.pages = report_->Pages->Count();
    s.properties = PropertySnapshot();
    s.saved = SaveForm().chopped(8);
    return s;
  }
};

QString Sample(const QString& name) {
  return QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/") + name;
}

QByteArray Bytes(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

void Write(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The offsets where an object record of a form ends: the end position each record holds after
// its page index, pointing at the next record's marker (an object type, the dictionary).
std::vector<int> RecordEnds(const QByteArray& form) {
  std::set<int> ends;
  for (int i = 1; i + 4 <= form.size(); ++i) {
    const qint32 end = qFromLittleEndian<qint32>(form.constData() + i);
    if (end <= i + 4 || end >= form.size() || quint8(form[i - 1]) > 8) continue;
    const quint8 next = quint8(form[end]);
    if (next <= 10 || next == 254) ends.insert(end);
  }
  return {ends.begin(), ends.end()};
}

struct Damaged {
  QString name;
  QByteArray bytes;
};

// Each sample cut after each of its records, and each record written twice.
std::vector<Damaged> DamagedCopies(const QString& sample) {
  std::vector<Damaged> copies;
  const QByteArray form = Bytes(Sample(sample));
  const std::vector<int> ends = RecordEnds(form);
  for (size_t k = 0; k < ends.size(); ++k) {
    const int end = ends[k];
    copies.push_back({QStringLiteral("%1 cut at %2").arg(sample).arg(end), form.left(end)});
    if (k > 0) {
      const int start = ends[k - 1];
      copies.push_back({QStringLiteral("%1 record %2..%3 twice").arg(sample).arg(start).arg(end),
                        form.left(end) + form.mid(start, end - start) + form.mid(end)});
    }
  }
  return copies;
}

TEST_F(FailedLoadTest, DamagedFormLeavesTheOpenReportWhole) {
  const QStringList samples = {QStringLiteral("orders_by_customer.jqf"),
                               QStringLiteral("orders_list.jqf"),
                               QStringLiteral("orders_by_status.jqf"),
                               QStringLiteral("product_cards.jqf"),
                               QStringLiteral("customer_orders.jqf")};
  const QString damagedFile = QDir(scratchDir()).filePath(QStringLiteral("damaged.jqf"));
  const QRegularExpression english(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"));
  int cases = 0;
  for (int s = 0; s < samples.size(); ++s) {
    const std::vector<Damaged> copies = DamagedCopies(samples[s]);
    ASSERT_GE(copies.size(), 3u) << samples[s].toStdString();
    // The damaged copy opened over the same report, and over another one.
    for (const QString& open : {samples[s], samples[(s + 3) % samples.size()]}) {
      NewReport();
      ASSERT_TRUE(report_->LoadFromFile(Sample(open))) << Said();
      const State before = Capture();
      ASSERT_FALSE(before.properties.isEmpty());
      for (const Damaged& copy : copies) {
        SCOPED_TRACE(copy.name.toStdString() + " over " + open.toStdString());
        Write(damagedFile, copy.bytes);
        const size_t said = ui_.Calls().size();
        ASSERT_FALSE(report_->LoadFromFile(damagedFile));
        ++cases;
        const State after = Capture();
        EXPECT_EQ(after.fileName, before.fileName);
        EXPECT_EQ(after.pages, before.pages);
        EXPECT_EQ(after.properties.join(u'\n').toStdString(),
                  before.properties.join(u'\n').toStdString());
        EXPECT_TRUE(after.saved == before.saved) << "the report saves other bytes";
        // One message, naming the file, in Russian.
        ASSERT_EQ(ui_.Calls().size(), said + 1);
        QString text = ui_.Calls().back().Text;
        EXPECT_TRUE(text.contains(damagedFile)) << text.toStdString();
        text.remove(damagedFile);
        EXPECT_FALSE(text.contains(english)) << text.toStdString();
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(cases, 100);
}

}  // namespace
}  // namespace quarnel::test
