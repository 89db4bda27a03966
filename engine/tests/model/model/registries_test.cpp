// The registries, object creation and the small routines the build shares.
#include "engine/model/registries.h"

#include <gtest/gtest.h>

#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/string_table.h"
#include "engine/script/function_library.h"
#include "engine/tests/model/model/test_views.h"
#include "platform/db/bde/query.h"
#include "platform/graphics/font.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

namespace quarnel {
namespace {

using test::ExtendedView;
using test::OtherView;
using test::TestView;

// Empties every registry table and the load error state around a test.
class Registries : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    jqModelLinks = TjqModelLinks{};
    jqCurReport = nullptr;
    jqCurView = nullptr;
  }
  static void Reset() {
    while (jqAddInsCount > 0) jqUnRegisterObject(jqAddIns[0].ViewClass);
    jqLoadError = 0;
    jqLoadErrorMessage.clear();
  }

  TjqEngineScope engine;
};

TEST_F(Registries, ObjectsRegisterOnceAndLeaveWithoutGaps) {
  jqRegisterObject(jqViewClassOf<TestView>(), nullptr, QStringLiteral("53133"));
  jqRegisterObject(jqViewClassOf<TestView>(), nullptr, QStringLiteral("again"));
  jqRegisterControl(jqViewClassOf<OtherView>(), nullptr, QStringLiteral("control"));
  jqRegisterObject(jqViewClassOf<ExtendedView>(), nullptr, QString());
  ASSERT_EQ(jqAddInsCount, 3);
  EXPECT_EQ(jqAddIns[0].PaletteHint, u"53133");
  EXPECT_EQ(jqAddIns[0].IsDialogControl, 0);
  EXPECT_EQ(jqAddIns[1].IsDialogControl, 1);

  jqUnRegisterObject(jqViewClassOf<TestView>());
  ASSERT_EQ(jqAddInsCount, 2);
  EXPECT_EQ(jqAddIns[0].ViewClass, jqViewClassOf<OtherView>());
  EXPECT_EQ(jqAddIns[1].ViewClass, jqViewClassOf<ExtendedView>());
  EXPECT_EQ(jqAddIns[2].ViewClass, nullptr);
  jqUnRegisterObject(jqViewClassOf<TestView>());  // not registered: nothing happens
  EXPECT_EQ(jqAddInsCount, 2);
}

TEST_F(Registries, ASixtyFifthEntryIsRefused) {
  std::vector<TjqViewClassInfo> classes(jqRegistryCapacity + 1);
  for (auto& c : classes) c.Info = &TestView::StaticClassInfo();
  for (int i = 0; i < jqRegistryCapacity; ++i) jqRegisterObject(&classes[i], nullptr, QString());
  EXPECT_EQ(jqAddInsCount, jqRegistryCapacity);
  EXPECT_THROW(jqRegisterObject(&classes.back(), nullptr, QString()), ERegistryFull);
  EXPECT_EQ(jqAddInsCount, jqRegistryCapacity);
  for (auto& c : classes) jqUnRegisterObject(&c);
  EXPECT_EQ(jqAddInsCount, 0);
}

class TextFilter : public TComponent {
  QUARNEL_OBJECT(TextFilter, TComponent)
};
class CsvFilter : public TComponent {
  QUARNEL_OBJECT(CsvFilter, TComponent)
};

TEST_F(Registries, ExportFiltersByClassAndMask) {
  TextFilter a, b;
  CsvFilter c;
  EXPECT_TRUE(
      detail::RegisterExportFilter(nullptr, &a, QStringLiteral("Text"), QStringLiteral("*.txt")));
  EXPECT_TRUE(detail::RegisterExportFilter(nullptr, &b, QStringLiteral("CSV as text"),
                                           QStringLiteral("*.csv")));
  EXPECT_TRUE(
      detail::RegisterExportFilter(nullptr, &c, QStringLiteral("CSV"), QStringLiteral("*.csv")));
  EXPECT_FALSE(
      detail::RegisterExportFilter(nullptr, &a, QStringLiteral("Text"), QStringLiteral("*.txt")));
  ASSERT_EQ(jqFiltersCount, 3);

  // The last registered instance of the class leaves first.
  detail::UnRegisterExportFilter(&a);
  ASSERT_EQ(jqFiltersCount, 2);
  EXPECT_EQ(jqFilters[0].Filter, &a);
  EXPECT_EQ(jqFilters[0].FileMask, u"*.txt");
  EXPECT_EQ(jqFilters[1].Filter, &c);
  detail::UnRegisterExportFilter(&c);
  detail::UnRegisterExportFilter(&a);
  EXPECT_EQ(jqFiltersCount, 0);
}

class SampleLibrary : public TjqFunctionLibrary {
  QUARNEL_OBJECT(SampleLibrary, TjqFunctionLibrary)

 public:
  SampleLibrary() {
    List()->Add(QStringLiteral("TWICE"));
    jqAddFunctionDesc(this, QStringLiteral("TWICE"), QStringLiteral("Sample"),
                      QStringLiteral("TWICE(<X>)/doubles"));
  }
  void DoFunction(int, const Variant& p1, const Variant&, const Variant&, Variant& val) override {
    val = p1;
  }
};

TEST_F(Registries, FunctionLibrariesAreCreatedOnceAndFreedWithTheirFunctions) {
  const int before = jqFunctionLibsCount;
  const int functionsBefore = jqInstalledFunctions->Count();
  jqRegisterFunctionLibrary(jqFunctionLibraryClassOf<SampleLibrary>());
  jqRegisterFunctionLibrary(jqFunctionLibraryClassOf<SampleLibrary>());
  ASSERT_EQ(jqFunctionLibsCount, before + 1);
  EXPECT_EQ(jqFunctionLibs[before]->ClassName(), u"SampleLibrary");
  EXPECT_EQ(jqInstalledFunctions->Count(), functionsBefore + 1);
  EXPECT_EQ(jqInstalledFunctions->GetFunctionDescription(QStringLiteral("twice")),
            u"TWICE(<X>)/doubles");

  jqUnRegisterFunctionLibrary(jqFunctionLibraryClassOf<SampleLibrary>());
  EXPECT_EQ(jqFunctionLibsCount, before);
  EXPECT_EQ(jqInstalledFunctions->Count(), functionsBefore);
  EXPECT_EQ(jqFunctionLibs[before], nullptr);
}

TEST_F(Registries, CreateObjectByTypeAndClassName) {
  jqRegisterObject(jqViewClassOf<OtherView>(), nullptr, QString());
  auto first = jqCreateObject(otAddIn, QStringLiteral("OtherView"));
  auto second = jqCreateObject(otAddIn, QStringLiteral("OtherView"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->ClassName(), u"OtherView");
  EXPECT_EQ(first->TypeCode, otAddIn);
  EXPECT_EQ(second->ID, first->ID + 1);

  EXPECT_EQ(jqCreateObject(7, QStringLiteral("OtherView")), nullptr);
  EXPECT_EQ(jqLoadError, 0);

  // The standard types come from the classes their modules install.
  jqSetStandardViewClass(otLine, jqViewClassOf<ExtendedView>());
  auto line = jqCreateObject(otLine, QString());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->ClassName(), u"ExtendedView");
  EXPECT_EQ(line->ID, second->ID + 1);
  jqSetStandardViewClass(otLine, nullptr);
}

TEST_F(Registries, UnregisteredClassesAccumulateInOneMessage) {
  try {
    jqCreateObject(otAddIn, QStringLiteral("TjqChartView"));
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"TjqChartView\r");
  }
  EXPECT_EQ(jqLoadError, 1);
  try {
    jqCreateObject(otAddIn, QStringLiteral("TjqBarCodeView"));
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"TjqChartView\rTjqBarCodeView\r");
  }
  EXPECT_EQ(jqLoadErrorMessage, u"TjqChartView\rTjqBarCodeView\r");
  // Class names compare exactly.
  jqRegisterObject(jqViewClassOf<OtherView>(), nullptr, QString());
  EXPECT_THROW(jqCreateObject(otAddIn, QStringLiteral("otherview")), EClassNotFound);
}

TEST(PasswordHex, BothWays) {
  EXPECT_EQ(jqStrToHex(QStringLiteral("Az")), u"417A");
  EXPECT_EQ(jqStrToHex(QStringLiteral("Я")), u"DF");
  EXPECT_EQ(jqHexToStr(QStringLiteral("417A")), u"Az");
  EXPECT_EQ(jqHexToStr(QStringLiteral("417a")), u"Az");
  EXPECT_EQ(jqHexToStr(QStringLiteral("417AF")), u"Az");  // a trailing odd digit is ignored
  const QString text = QStringLiteral("пароль 1");
  EXPECT_EQ(jqStrToHex(text).size(), 2 * text.size());
  EXPECT_EQ(jqHexToStr(jqStrToHex(text)), text);
  EXPECT_EQ(jqHexToStr(jqStrToHex(text).toLower()), text);
}

TEST(RotatedFont, TurnsAQuarter) {
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(14);
  auto rotated = jqCreateRotatedFont(font);
  EXPECT_EQ(rotated->Escapement(), 900);
  EXPECT_EQ(rotated->Name(), u"Arial");
  EXPECT_EQ(rotated->Size(), 14);
  EXPECT_EQ(font.Escapement(), 0);
}

// A stand-in report: links answer from these fields.
struct FakeReport {
  TComponent owner;
  std::vector<TjqView*> objects;
  std::vector<TjqObject*> pages;
  TjqDataset* dataset = nullptr;
  bool stopped = false;

  void Install() {
    jqCurReport = reinterpret_cast<TjqReport*>(this);
    jqMasterReport = jqCurReport;
    jqModelLinks.FindObject = [this](TjqReport*, const QString& name) -> TjqView* {
      for (TjqView* v : objects)
        if (v->Name.compare(name, Qt::CaseInsensitive) == 0) return v;
      return nullptr;
    };
    jqModelLinks.PageCount = [this](TjqReport*) { return int(pages.size()); };
    jqModelLinks.DesignPage = [this](TjqReport*, int i) { return pages.at(i); };
    jqModelLinks.ReportOwner = [this](TjqReport*) { return &owner; };
    jqModelLinks.ReportName = [](TjqReport*) { return QStringLiteral("Sales"); };
    jqModelLinks.RequestStop = [this](TjqReport*) { stopped = true; };
    jqModelLinks.ReportDataset = [this](TjqReport*) { return dataset; };
  }
  ~FakeReport() {
    jqModelLinks = TjqModelLinks{};
    jqCurReport = jqMasterReport = nullptr;
  }
};

TEST_F(Registries, SplitObjectProp) {
  FakeReport report;
  TestView memo1, current;
  memo1.Name = QStringLiteral("Memo1");
  current.Name = QStringLiteral("Current");
  TjqObject page1, page2;
  report.objects = {&memo1, &current};
  report.pages = {&page1, &page2};
  report.Install();
  jqCurView = &current;

  struct Row {
    const char* text;
    TjqObject* obj;
    const char* property;
  };
  const Row rows[] = {
      {"Page2.Visible", &page2, "Visible"},
      {"page1.Name", &page1, "Name"},
      {"Memo1.Memo", &memo1, "Memo"},
      {"Memo.Count", &current, "Memo.Count"},
      {"Width", &current, "Width"},
      {"Nobody.Width", nullptr, "Width"},
      {"Pages.X", nullptr, "X"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TjqObject* obj = nullptr;
    QString property;
    jqSplitObjectProp(QString::fromLatin1(row.text), obj, property);
    EXPECT_EQ(obj, row.obj);
    EXPECT_EQ(property, QString::fromLatin1(row.property));
  }
  EXPECT_FALSE(memo1.PropertyList().empty());  // properties were declared on demand
  TjqObject* obj = nullptr;
  QString property;
  EXPECT_THROW(jqSplitObjectProp(QStringLiteral("Page3.Visible"), obj, property), EListError);
}

TEST_F(Registries, GetDataSetMakesVirtualDataSetsAndFindsComponents) {
  TjqDataset* ds = nullptr;
  bool isVirtual = false;
  jqGetDataSet(QStringLiteral("5"), ds, isVirtual, QStringLiteral("MasterData1"));
  ASSERT_NE(ds, nullptr);
  std::unique_ptr<TjqDataset> owned(ds);
  EXPECT_TRUE(isVirtual);
  int records = 0;
  for (ds->First(); !ds->Eof() && records < 100; ds->Next()) ++records;
  EXPECT_EQ(records, 5);

  EXPECT_THROW(jqGetDataSet(QStringLiteral("5x"), ds, isVirtual, QStringLiteral("MasterData1")),
               EConvertError);

  FakeReport report;
  report.Install();
  auto* named = new TjqUserDataset(&report.owner);
  named->SetName(QStringLiteral("Orders"));
  auto* other = new TComponent(&report.owner);
  other->SetName(QStringLiteral("Other"));
  jqGetDataSet(QStringLiteral("Orders"), ds, isVirtual, QStringLiteral("MasterData1"));
  EXPECT_EQ(ds, named);
  EXPECT_FALSE(isVirtual);
  jqGetDataSet(QStringLiteral("Missing"), ds, isVirtual, QStringLiteral("MasterData1"));
  EXPECT_EQ(ds, nullptr);
  try {
    jqGetDataSet(QStringLiteral("Other"), ds, isVirtual, QStringLiteral("MasterData1"));
    ADD_FAILURE() << "a component that is no data set was taken";
  } catch (const EInvalidCast& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Бэнд MasterData1: «Other» не набор данных, бэнд не "
                                          "может перебирать его записи."));
  }
}

TEST_F(Registries, ExprErrorComposesTheMessageAndStopsTheBuild) {
  FakeReport report;
  report.Install();
  TestView view;
  view.Name = QStringLiteral("Memo7");
  view.Memo.SetText(QStringLiteral("[A]\r\n[B]"));
  jqCurView = &view;
  jqExprError(EConvertError(QStringLiteral("bad value")));
  EXPECT_EQ(jqLoadError, 1);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(jqLoadErrorMessage, jqLoadStr(55200) + QStringLiteral("\r\r[A]\r[B]\r\r") +
                                    jqLoadStr(55201) + QStringLiteral(" Sales\r") +
                                    jqLoadStr(55202) + QStringLiteral(" Memo7\r\rbad value"));
  EXPECT_EQ(jqLoadStr(55200), u"Возникла ошибка при обработке выражения");

  jqCurView = nullptr;
  jqExprError(EConvertError(QStringLiteral("x")));
  EXPECT_EQ(jqLoadErrorMessage, jqLoadStr(55200) + QStringLiteral("\r\r") + jqLoadStr(55201) +
                                    QStringLiteral(" Sales\r\rx"));
}

TEST_F(Registries, CurrentDataSetFollowsTheBandType) {
  FakeReport report;
  TQuery reportData, masterData, detailData;
  TjqDBDataSet reportSet, masterSet, detailSet;
  reportSet.SetDataSet(&reportData);
  masterSet.SetDataSet(&masterData);
  detailSet.SetDataSet(&detailData);
  report.dataset = &reportSet;
  report.Install();
  EXPECT_EQ(jqCurrentDataSet(), &reportData);  // no band: the report's own data set

  int bandType = btMasterData;
  bool reportPage = true;
  jqCurPage = reinterpret_cast<TjqPage*>(&report);
  jqCurBand = reinterpret_cast<TjqBand*>(&report);
  jqModelLinks.BandType = [&](TjqBand*) { return bandType; };
  jqModelLinks.IsReportPage = [&](TjqPage*) { return reportPage; };
  jqModelLinks.DataBandDataset = [&](TjqPage*, int type) -> TjqDataset* {
    if (type == btMasterData) return &masterSet;
    if (type == btDetailData) return &detailSet;
    return nullptr;  // no such band on the page
  };
  struct Row {
    int type;
    TDataSet* expected;
  };
  const Row rows[] = {
      {btReportTitle, &masterData},   {btPageFooter, &masterData}, {btGroupFooter, &masterData},
      {btDetailHeader, &reportData},  {btDetailData, &detailData}, {btDetailFooter, &detailData},
      {btSubDetailData, &reportData}, {btOverlay, &reportData},    {btCrossData, &reportData},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    bandType = row.type;
    EXPECT_EQ(jqCurrentDataSet(), row.expected);
  }
  reportPage = false;  // a dialog page keeps the report's data set
  bandType = btMasterData;
  EXPECT_EQ(jqCurrentDataSet(), &reportData);

  TjqUserDataset user;
  report.dataset = &user;
  jqCurBand = nullptr;
  EXPECT_EQ(jqCurrentDataSet(), nullptr);  // not over a platform data set
  jqCurPage = nullptr;
}

TEST_F(Registries, EnsurePropsDeclaresOnce) {
  TestView view;
  jqEnsureProps(&view);
  const auto count = view.PropertyList().size();
  EXPECT_GT(count, 0u);
  view.AddProperty(QStringLiteral("Extra"), 0);
  jqEnsureProps(&view);
  EXPECT_EQ(view.PropertyList().size(), count + 1);
  jqEnsureProps(nullptr);
}

}  // namespace
}  // namespace quarnel
