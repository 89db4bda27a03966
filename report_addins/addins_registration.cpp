#include "report_addins/addins_registration.h"

#include <iterator>

#include "report_addins/barcode/barcode_view.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/ole/ole_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"

namespace quarnel {

namespace {

struct AddInModule {
  void (*Start)();
  void (*End)();
};

// Palette order. The rich-text object over the utility rich edit, the rich-text object and the
// chart come before the shape; the OLE object between the shape and the check box; the
// cross-tab after the rounded rectangle.
constexpr AddInModule kModules[] = {
    {jqRegisterKzRichView, jqUnRegisterKzRichView},
    {jqRegisterRichView, jqUnRegisterRichView},
    {jqRegisterChartView, jqUnRegisterChartView},
    {jqRegisterShapeView, jqUnRegisterShapeView},
    {jqRegisterOLEView, jqUnRegisterOLEView},
    {jqRegisterCheckBoxView, jqUnRegisterCheckBoxView},
    {jqRegisterBarCodeView, jqUnRegisterBarCodeView},
    {jqRegisterRoundRectView, jqUnRegisterRoundRectView},
    {jqRegisterCrossView, jqUnRegisterCrossView},
};

}  // namespace

void jqRegisterAddIns() {
  for (const AddInModule& module : kModules) module.Start();
}

void jqUnRegisterAddIns() {
  for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it) it->End();
}

}  // namespace quarnel
