#pragma once
// TjqDBLookupControl: a drop-down list of the records of a data set. The list shows ListField;
// the control's value (TEXT) is KeyField of the chosen record. Files and scripts name the data
// set by its component path; the control finds a data source of it to read through.
#include <functional>
#include <memory>

#include "report_data/dialog_controls/std_control.h"

class QObject;

namespace quarnel {

class TDBLookupComboBox;

class TjqDBLookupControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqDBLookupControl, TjqStdControl)

 public:
  TjqDBLookupControl();
  ~TjqDBLookupControl() override;
  // LISTSOURCE raises the invalid type-cast error for a component that is not a data set.
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // A stored list source that names no data set leaves the list source cleared.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Connects the list source kept from the stream, now that every data object exists.
  void AfterLoad() override;

  // Field names of the list source's data set, each followed by ';'.
  QString FieldChoices() const;
  // Paths of all data sets reachable from the dialog form, sorted, each followed by ';'.
  static QString DataSetChoices();

  // The dialog page of a build shows the box: a list source whose data set is still closed is
  // opened, so that the list holds its rows. An error (the data set cannot open, a key or list
  // field it lacks) is shown and the page stays.
  void PageShown();
  // The list is read before the page of a build shows.
  void BeforePageShown() override;

  TDBLookupComboBox* LookupBox = nullptr;
  QString ListSourcePath;  // as last read from a stream

 private:
  // strict: a component that is no data set raises; else it clears the list source.
  void SetListSource(const QString& path, bool strict);
  // Loading a form never fails on the list's field names; the list is read again, with its
  // error, when the page shows.
  static void ConnectWhileLoading(const std::function<void()>& connect);

  // Opens the list source's data set, or reads its list again; the error, if any.
  QString ReadList();

  std::unique_ptr<QObject> showFilter_;
  // Read before the page showed, with this error (shown when the page is up).
  bool listRead_ = false;
  QString pendingError_;
};

void jqRegisterDBLookupControl();
void jqUnRegisterDBLookupControl();

}  // namespace quarnel
