#pragma once
// Every export filter of the system, quiet (no dialog, nothing opened after the export), with the
// extension of its files: the table the tests run each export through.
#include <functional>
#include <memory>
#include <vector>

#include "engine/preview/export_filter.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/images/image_export.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"
#include "report_export/text/text_export.h"

namespace quarnel::test {

struct FilterRow {
  const char* name;
  const char* extension;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
  bool perPage = false;  // the picture filters write one file per page beside the name
};

template <class Filter>
std::function<std::unique_ptr<TjqExportFilter>()> Quiet(std::function<void(Filter&)> set = {}) {
  return [set] {
    auto filter = std::make_unique<Filter>();
    filter->ShowDialog = false;
    if (set) set(*filter);
    return std::unique_ptr<TjqExportFilter>(std::move(filter));
  };
}

inline std::vector<FilterRow> EveryFilter() {
  return {
      {"text", "txt", Quiet<TjqTextExport>()},
      {"csv", "csv", Quiet<TjqCSVExport>()},
      {"html", "htm", Quiet<TjqHTMExport>()},
      {"text rtf", "rtf", Quiet<TjqRTFExport>()},
      {"table rtf", "rtf", Quiet<TjqRtfAdvExport>()},
      {"enhanced rtf", "rtf", Quiet<TjqRTF_rsExport>()},
      {"spreadsheet", "xlsx",
       Quiet<TjqExcelExport>([](TjqExcelExport& f) { f.OpenAfterExport = false; })},
      {"late-bound spreadsheet", "xlsx",
       Quiet<TjqOLEExcelExport>([](TjqOLEExcelExport& f) { f.OpenExcelAfterExport = false; })},
      {"xml spreadsheet", "xls",
       Quiet<TjqXMLExcelExport>([](TjqXMLExcelExport& f) { f.OpenExcelAfterExport = false; })},
      {"external-layout spreadsheet", "xlsx",
       Quiet<TZkJqExcelExport>([](TZkJqExcelExport& f) { f.OpenAfterDone = false; })},
      {"dot matrix", "prn", Quiet<TjqTextAdvExport>()},
      {"bmp", "bmp", Quiet<TjqBMPExport>(), true},
      {"tiff", "tif", Quiet<TjqTIFFExport>(), true},
      {"jpeg", "jpg", Quiet<TjqJPEGExport>(), true},
  };
}

}  // namespace quarnel::test
