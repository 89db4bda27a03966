#include "report_data/dialog_controls/db_lookup_control.h"

#include <QEvent>
#include <QTimer>

#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "platform/db/dataset.h"
#include "platform/db/db_types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

class ShowFilter final : public QObject {
 public:
  explicit ShowFilter(TjqDBLookupControl* owner) : owner_(owner) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) owner_->PageShown();
    return false;
  }

 private:
  TjqDBLookupControl* owner_;
};

}  // namespace

TjqDBLookupControl::TjqDBLookupControl() : showFilter_(std::make_unique<ShowFilter>(this)) {
  LookupBox = new TDBLookupComboBox(ControlPocket());
  LookupBox->installEventFilter(showFilter_.get());
  AttachControl(LookupBox);
  SetControlColor(clWindow);
  NameStem = QStringLiteral("DBLookupComboBox");
  Width = 145;
  Height = 21;
}

TjqDBLookupControl::~TjqDBLookupControl() { delete LookupBox; }

void TjqDBLookupControl::BeforePageShown() {
  // The list is read before the page shows, so that a logon it needs comes first; an error is
  // shown once the page is up.
  pendingError_ = ReadList();
  listRead_ = true;
}

QString TjqDBLookupControl::ReadList() {
  TDataSource* source = LookupBox->ListSource();
  TDataSet* dataSet = source ? source->DataSet() : nullptr;
  if (!dataSet) return {};
  try {
    if (!dataSet->Active())
      dataSet->Open();  // the data link reads the list
    else if (LookupBox->ListFailed())
      LookupBox->ReloadList();
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  }
  return {};
}

void TjqDBLookupControl::PageShown() {
  // Only a build shows the page's own window; the box resting in its pocket is not on a page.
  if (jqDocMode == 0 || Parked()) return;
  const QString error = listRead_ ? pendingError_ : ReadList();
  listRead_ = false;
  pendingError_.clear();
  // A logon that ended the build has said so itself.
  if (jqBuildLogonEnded) return;
  // Shown once the page is up, so that the message stands over the page it concerns.
  if (!error.isEmpty()) QTimer::singleShot(0, LookupBox, [error] { ShowMessage(error); });
}

void TjqDBLookupControl::ConnectWhileLoading(const std::function<void()>& connect) {
  try {
    connect();
  } catch (const EDatabaseError&) {
    // The box keeps the failure; PageShown reads the list again.
  }
}

void TjqDBLookupControl::SetListSource(const QString& path, bool strict) {
  TComponent* component = path.isEmpty() ? nullptr : jqFindComponent(jqDialogForm, path);
  auto* dataSet = dynamic_cast<TDataSet*>(component);
  if (component && !dataSet) {
    if (strict) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    component = nullptr;
  }
  TDataSource* source = nullptr;
  if (dataSet) {
    TStringList sources;
    jqGetComponents(jqDialogForm, TDataSource::StaticClassInfo(), sources);
    for (int i = 0; i < sources.Count() && !source; ++i) {
      auto* candidate = dynamic_cast<TDataSource*>(sources.Objects(i));
      if (candidate && candidate->DataSet() == dataSet) source = candidate;
    }
  }
  LookupBox->SetListSource(source);
}

void TjqDBLookupControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"TEXT")
    LookupBox->SetKeyValue(value);
  else if (name == u"KEYFIELD")
    LookupBox->SetKeyField(value.AsString());
  else if (name == u"LISTFIELD")
    LookupBox->SetListField(value.AsString());
  else if (name == u"LISTSOURCE")
    SetListSource(value.AsString(), true);
  LookupBox->SetDropDownAlign(daLeft);
}

Variant TjqDBLookupControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"TEXT") return LookupBox->KeyValue();
  if (name == u"KEYFIELD") return LookupBox->KeyField();
  if (name == u"LISTFIELD") return LookupBox->ListField();
  if (name == u"LISTSOURCE") {
    TDataSource* source = LookupBox->ListSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet) return QString();
    TComponent* owner = dataSet->Owner();
    if (owner && owner != jqDialogForm) return owner->Name() + u'.' + dataSet->Name();
    return dataSet->Name();
  }
  return result;
}

QString TjqDBLookupControl::FieldChoices() const {
  TDataSource* source = LookupBox->ListSource();
  if (!source || !source->DataSet()) return QString();
  TStringList names;
  try {
    jqGetFieldNames(source->DataSet(), names);
  } catch (const Exception&) {
    // A data set whose fields cannot be listed offers no choices.
    return QString();
  }
  QString text;
  for (int i = 0; i < names.Count(); ++i) text += names[i] + u';';
  return text;
}

QString TjqDBLookupControl::DataSetChoices() {
  TStringList sets;
  jqGetComponents(jqDialogForm, TDataSet::StaticClassInfo(), sets);
  QStringList paths = sets.ToStringList();
  paths.sort();
  QString text;
  for (const QString& path : paths) text += path + u';';
  return text;
}

void TjqDBLookupControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddEnumProperty(QStringLiteral("KeyField"), FieldChoices(), {Variant::Null()});
  AddEnumProperty(QStringLiteral("ListField"), FieldChoices(), {Variant::Null()});
  AddEnumProperty(QStringLiteral("ListSource"), DataSetChoices(), {Variant::Null()});
  AddProperty(QStringLiteral("Text"), 0);
}

void TjqDBLookupControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  // All three are read before any is applied, so a short block changes nothing.
  const QString source = jqReadString(stream);
  const QString keyField = jqReadString(stream);
  const QString listField = jqReadString(stream);
  ListSourcePath = source;
  ConnectWhileLoading([&] {
    SetListSource(source, false);
    SetPropValue(QStringLiteral("KEYFIELD"), keyField);
    SetPropValue(QStringLiteral("LISTFIELD"), listField);
  });
}

void TjqDBLookupControl::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  jqWriteString(stream, GetPropValue(QStringLiteral("LISTSOURCE")).AsString());
  jqWriteString(stream, LookupBox->KeyField());
  jqWriteString(stream, LookupBox->ListField());
}

void TjqDBLookupControl::AfterLoad() {
  ConnectWhileLoading([this] { SetListSource(ListSourcePath, false); });
  LookupBox->SetDropDownAlign(daLeft);
  TjqStdControl::AfterLoad();
}

namespace {

std::unique_ptr<TBitmap>& LookupBitmap() {
  static std::unique_ptr<TBitmap> bitmap;
  return bitmap;
}

// A combo box with a small grid under it.
std::unique_ptr<TBitmap> DrawLookupBitmap() {
  auto bitmap = std::make_unique<TBitmap>(16, 16);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(clBtnFace);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(clWhite);
  c.Pen().SetColor(clGray);
  c.Rectangle(1, 2, 15, 7);
  c.Brush().SetColor(clBlack);
  c.FillRect(TRect(11, 4, 14, 5));
  c.Brush().SetColor(clWhite);
  c.Rectangle(1, 8, 15, 15);
  c.Brush().SetColor(clNavy);
  c.FillRect(TRect(2, 9, 14, 11));
  return bitmap;
}

}  // namespace

void jqRegisterDBLookupControl() {
  jqRegisterBitmapResource(QStringLiteral("JQ_DBLOOKUPCONTROL"), DrawLookupBitmap);
  if (!LookupBitmap()) LookupBitmap() = jqLocale()->LoadBmp(QStringLiteral("JQ_DBLOOKUPCONTROL"));
  jqRegisterControl(jqViewClassOf<TjqDBLookupControl>(), LookupBitmap().get(),
                    QStringLiteral("55473"));
}

void jqUnRegisterDBLookupControl() {
  jqUnRegisterObject(jqViewClassOf<TjqDBLookupControl>());
  LookupBitmap().reset();
}

}  // namespace quarnel
