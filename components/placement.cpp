#include "components/placement.h"

#include <QWidget>

#include "components/props_storage.h"
#include "components/settings_store.h"
#include "components/text_routines.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/window_placement.h"

namespace quarnel {

namespace {

const QString kFormVersion = QStringLiteral("FormVersion");
const QString kVisible = QStringLiteral("Visible");
const QString kActiveControl = QStringLiteral("ActiveControl");

HKEY RootKey(TPlacementRegRoot root) {
  switch (root) {
    case prLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case prCurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case prClassesRoot:
      return HKEY_CLASSES_ROOT;
    case prUsers:
      return HKEY_USERS;
    case prDynData:
      return HKEY_DYN_DATA;
    case prCurrentUser:
      break;
  }
  return HKEY_CURRENT_USER;
}

// Shows a failure of the automatic restore or save; the form's own work goes on.
template <class F>
void Guarded(F&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    Application().ShowException(e);
  }
}

}  // namespace

// TWinMinMaxInfo

int& TWinMinMaxInfo::Coordinate(int index) {
  switch (index) {
    case 0:
      return info_.MaxPosition.rx();
    case 1:
      return info_.MaxPosition.ry();
    case 2:
      return info_.MaxSize.ry();
    case 3:
      return info_.MaxSize.rx();
    case 4:
      return info_.MaxTrackSize.ry();
    case 5:
      return info_.MaxTrackSize.rx();
    case 6:
      return info_.MinTrackSize.ry();
    default:
      Q_ASSERT(index == 7);
      return info_.MinTrackSize.rx();
  }
}

int TWinMinMaxInfo::GetValue(int index) const {
  return const_cast<TWinMinMaxInfo*>(this)->Coordinate(index);
}

void TWinMinMaxInfo::SetValue(int index, int value) {
  if (GetValue(index) == value) return;
  Coordinate(index) = value;
  if (owner_ != nullptr) owner_->MinMaxInfoModified();
}

bool TWinMinMaxInfo::DefaultMinMaxInfo() const {
  for (int i = 0; i < 8; ++i)
    if (GetValue(i) != 0) return false;
  return true;
}

void TWinMinMaxInfo::Assign(const TWinMinMaxInfo& source) {
  info_ = source.info_;
  if (owner_ != nullptr) owner_->MinMaxInfoModified();
}

// TFormPlacement

class TFormPlacement::StorageScope final {
 public:
  StorageScope(TFormPlacement& placement, bool readOnly)
      : placement_(placement), opened_(placement.Storage() == nullptr) {
    if (opened_) placement_.OpenStorage(readOnly);
  }
  ~StorageScope() {
    if (opened_) placement_.CloseStorage();
  }
  StorageScope(const StorageScope&) = delete;
  StorageScope& operator=(const StorageScope&) = delete;

 private:
  TFormPlacement& placement_;
  bool opened_;
};

TFormPlacement::TFormPlacement(TComponent* owner)
    : TComponent(owner), minMaxInfo_(std::make_unique<TWinMinMaxInfo>(this)) {
  if (dynamic_cast<TForm*>(owner) != nullptr) options_ = fpState | fpPosition;
  winHook_ = new TKzWindowHook(this);
  winHook_->AfterMessage = [this](TObject*, TMessage& msg, bool&) { HookAfterMessage(msg); };
}

TFormPlacement::~TFormPlacement() {
  CloseStorage();
  if (!IsDesigning()) {
    if (winHook_ != nullptr) {
      winHook_->SetActive(false);
      winHook_->SetWinControl(nullptr);
    }
    UnhookFormEvents();
  }
  minMaxInfo_.reset();
}

TForm* TFormPlacement::Form() const { return dynamic_cast<TForm*>(Owner()); }

QString TFormPlacement::IniFileName() const {
  if (!iniFileName_.isEmpty() || IsDesigning()) return iniFileName_;
  return useRegistry_ ? DefaultRegistryKey() : DefaultIniFileName();
}

QString TFormPlacement::IniSection() const {
  if (!iniSection_.isEmpty() || IsDesigning()) return iniSection_;
  if (!destroying_ || defaultSection_.isEmpty()) defaultSection_ = DefaultStorageSection(Owner());
  return defaultSection_;
}

TObject* TFormPlacement::Storage() const {
  if (regIniFile_) return regIniFile_.get();
  return iniFile_.get();
}

void TFormPlacement::OpenStorage(bool readOnly) {
  if (Storage() != nullptr) return;
  if (useRegistry_) {
    const QString key = IniFileName();
    auto reg = std::make_unique<TRegIniFile>(key);
    if (readOnly) reg->SetAccess(KEY_READ);
    const HKEY root = RootKey(registryRoot_);
    if (root != HKEY_CURRENT_USER) {
      reg->SetRootKey(root);
      reg->OpenKey(key, !readOnly);
    }
    regIniFile_ = std::move(reg);
  } else {
    iniFile_ = std::make_unique<TIniFile>(IniFileName());
  }
}

void TFormPlacement::CloseStorage() {
  iniFile_.reset();
  regIniFile_.reset();
}

QString TFormPlacement::ReadValue(const QString& section, const QString& ident,
                                  const QString& def) {
  return StoreReadString(Storage(), section, ident, def);
}

void TFormPlacement::WriteValue(const QString& section, const QString& ident,
                                const QString& value) {
  StoreWriteString(Storage(), section, ident, value);
}

QString TFormPlacement::ReadSectionString(const QString& ident, const QString& def) {
  StorageScope scope(*this, true);
  return ReadValue(IniSection(), ident, def);
}

void TFormPlacement::WriteSectionString(const QString& ident, const QString& value) {
  StorageScope scope(*this, false);
  WriteValue(IniSection(), ident, value);
}

int TFormPlacement::ReadSectionInteger(const QString& ident, int def) {
  StorageScope scope(*this, true);
  return StoreReadInteger(Storage(), IniSection(), ident, def);
}

void TFormPlacement::WriteSectionInteger(const QString& ident, int value) {
  StorageScope scope(*this, false);
  StoreWriteInteger(Storage(), IniSection(), ident, value);
}

void TFormPlacement::EraseSectionTree() {
  if (Storage() != nullptr) return;
  StorageScope scope(*this, false);
  const QString section = IniSection();
  TStringList sections;
  StoreListSections(Storage(), sections);
  // The section's own characters are taken literally: a "*" or "?" in its name matches only
  // itself.
  const QString dotted = section + u'.';
  const QString nested = section + u'\\';
  for (int i = 0; i < sections.Count(); ++i) {
    const QString name = sections[i];
    if (name == section || name.startsWith(dotted) || name.startsWith(nested)) {
      StoreEraseSection(Storage(), name);
    }
  }
}

void TFormPlacement::EraseSections(const QStringList& sections) {
  StorageScope scope(*this, false);
  for (auto name = sections.crbegin(); name != sections.crend(); ++name)
    StoreEraseSection(Storage(), *name);
}

void TFormPlacement::DeleteSectionValue(const QString& ident) {
  StorageScope scope(*this, false);
  StoreDeleteValue(Storage(), IniSection(), ident);
}

void TFormPlacement::ReadSectionNames(TStrings& list) {
  StorageScope scope(*this, true);
  StoreListSections(Storage(), list);
}

void TFormPlacement::Save() {
  if (active_ && !restored_) return;
  // The placement and the stored properties reach the file in one replacement.
  settings::WriteAtOnce([this] {
    StorageScope scope(*this, false);
    StoreWriteInteger(Storage(), IniSection(), kFormVersion, version_);
    WritePlacement();
    DoSave();
  });
  saved_ = true;
}

void TFormPlacement::Restore() {
  saved_ = false;
  {
    StorageScope scope(*this, true);
    const QString section = IniSection();
    if (StoreReadInteger(Storage(), section, kFormVersion, 0) >= version_) {
      ReadPlacement();
      restored_ = true;
      DoRestore();
      TForm* form = Form();
      if (options_.testFlag(fpActiveControl) && form != nullptr) {
        const QString name = StoreReadString(Storage(), section, kActiveControl, QString());
        QWidget* control = nullptr;
        if (!name.isEmpty()) {
          control = dynamic_cast<QWidget*>(form->FindComponent(name));
          if (control == nullptr) control = form->findChild<QWidget*>(name);
        }
        if (control != nullptr && control->isEnabled() && control->focusPolicy() != Qt::NoFocus) {
          form->SetActiveControl(control);
        }
      }
    }
    restored_ = true;
  }
  ResetMaximizedPosition();
}

void TFormPlacement::WritePlacement() {
  TForm* form = Form();
  if (form == nullptr) return;
  if (options_ & (fpState | fpPosition)) {
    SaveWindowPlacement(form, Storage(), IniSection());
    StoreWriteInteger(Storage(), IniSection(), kVisible, destroying_ ? 1 : 0);
  }
  if (options_.testFlag(fpActiveControl)) {
    if (QWidget* control = form->ActiveControl()) {
      StoreWriteString(Storage(), IniSection(), kActiveControl, control->objectName());
    }
  }
}

void TFormPlacement::ReadPlacement() {
  TForm* form = Form();
  if (form == nullptr) return;
  LoadWindowPlacement(form, Storage(), IniSection(), options_.testFlag(fpPosition),
                      options_.testFlag(fpState));
}

void TFormPlacement::DoSave() {
  if (OnSavePlacement) OnSavePlacement(this);
}

void TFormPlacement::DoRestore() {
  if (OnRestorePlacement) OnRestorePlacement(this);
}

void TFormPlacement::Loaded() {
  TComponent::Loaded();
  if (IsDesigning()) return;
  if (Form() != nullptr && !formHooked_) HookFormEvents();
  UpdateWindowHook();
}

void TFormPlacement::HookFormEvents() {
  TForm* form = Form();
  if (form == nullptr) return;
  saveFormShow_ = form->OnShow;
  saveFormCloseQuery_ = form->OnCloseQuery;
  saveFormDestroy_ = form->OnDestroy;
  form->OnShow = [this](TObject* sender) { FormShowHook(sender); };
  form->OnCloseQuery = [this](TObject* sender, bool& canClose) {
    FormCloseQueryHook(sender, canClose);
  };
  form->OnDestroy = [this](TObject* sender) { FormDestroyHook(sender); };
  formHooked_ = true;
  defMaximize_ = form->BorderIcons().testFlag(biMaximize);
  if (preventResize_) ApplyPreventResize();
}

void TFormPlacement::UnhookFormEvents() {
  if (!formHooked_) return;
  formHooked_ = false;
  if (TForm* form = Form()) {
    form->OnShow = saveFormShow_;
    form->OnCloseQuery = saveFormCloseQuery_;
    form->OnDestroy = saveFormDestroy_;
  }
}

void TFormPlacement::FormShowHook(TObject* sender) {
  if (active_) Guarded([this] { Restore(); });
  if (saveFormShow_) saveFormShow_(sender);
}

void TFormPlacement::FormCloseQueryHook(TObject* sender, bool& canClose) {
  if (saveFormCloseQuery_) saveFormCloseQuery_(sender, canClose);
  if (canClose && active_ && Form() != nullptr) Guarded([this] { Save(); });
}

void TFormPlacement::FormDestroyHook(TObject* sender) {
  if (active_ && !saved_) {
    destroying_ = true;
    Guarded([this] { Save(); });
    destroying_ = false;
  }
  if (saveFormDestroy_) saveFormDestroy_(sender);
}

void TFormPlacement::UpdateWindowHook() {
  if (IsDesigning() || winHook_ == nullptr) return;
  TForm* form = Form();
  if (form == nullptr) return;
  if (!minMaxInfo_->DefaultMinMaxInfo() || preventResize_) {
    if (winHook_->WinControl() == form) {
      RequeryMinMaxInfo(form);
    } else {
      winHook_->SetWinControl(form);
    }
  } else {
    winHook_->SetWinControl(nullptr);
  }
}

void TFormPlacement::HookAfterMessage(TMessage& msg) {
  if (msg.Msg != TMinMaxQuery::Kind()) return;
  TMinMaxInfo& info = static_cast<TMinMaxQuery*>(msg.Event)->Info;
  TForm* form = Form();
  if (preventResize_) {
    if (form == nullptr) return;
    if (form->isVisible()) {
      info.MinTrackSize = TPoint(form->Width(), form->Height());
      info.MaxTrackSize = info.MinTrackSize;
    }
    msg.Result = 1;
    return;
  }
  const TMinMaxInfo& limits = minMaxInfo_->Info();
  if (!minMaxInfo_->DefaultMinMaxInfo()) {
    auto take = [](int value, int& target) {
      if (value != 0) target = value;
    };
    take(limits.MaxSize.x(), info.MaxSize.rx());
    take(limits.MaxSize.y(), info.MaxSize.ry());
    take(limits.MaxPosition.x(), info.MaxPosition.rx());
    take(limits.MaxPosition.y(), info.MaxPosition.ry());
    take(limits.MinTrackSize.x(), info.MinTrackSize.rx());
    take(limits.MinTrackSize.y(), info.MinTrackSize.ry());
    take(limits.MaxTrackSize.x(), info.MaxTrackSize.rx());
    take(limits.MaxTrackSize.y(), info.MaxTrackSize.ry());
  } else {
    info.MaxPosition = TPoint(0, 0);
  }
  msg.Result = 1;
}

void TFormPlacement::ResetMaximizedPosition() {
  TForm* form = Form();
  if (form == nullptr || IsLoading() || preventResize_ || !minMaxInfo_->DefaultMinMaxInfo()) return;
  if (!form->testAttribute(Qt::WA_WState_Created)) return;
  TWindowPlacement p = GetWindowPlacement(form);
  if (!form->isVisible()) p.ShowCmd = SW_HIDE;
  // The frame lies off the screen when the form is maximized.
  const int frame =
      form->BorderStyle() == bsNone ? 0 : form->geometry().x() - form->frameGeometry().x();
  p.MaxPosition = TPoint(-frame, -frame);
  SetWindowPlacement(form, p);
}

void TFormPlacement::SetPreventResize(bool value) {
  if (Form() == nullptr || value == preventResize_) return;
  preventResize_ = value;
  ResetMaximizedPosition();
  ApplyPreventResize();
}

void TFormPlacement::ApplyPreventResize() {
  TForm* form = Form();
  if (IsDesigning() || form == nullptr) return;
  if (preventResize_) defMaximize_ = form->BorderIcons().testFlag(biMaximize);
  {
    // Changing the frame shows the form again; that is no showing to restore on.
    const bool wasActive = active_;
    active_ = false;
    TBorderIcons icons = form->BorderIcons();
    if (!preventResize_ && defMaximize_ && form->BorderStyle() != bsDialog) {
      icons |= biMaximize;
    } else {
      icons &= ~TBorderIcons(biMaximize);
    }
    form->SetBorderIcons(icons);
    active_ = wasActive;
  }
  if (!IsLoading()) UpdateWindowHook();
}

void TFormPlacement::MinMaxInfoModified() {
  ResetMaximizedPosition();
  if (!IsLoading()) UpdateWindowHook();
}

// TStoredValue

void TStoredValue::SetName(const QString& value) {
  if (!value.isEmpty() && AnsiCompareText(value, name_) != 0) {
    if (auto* values = dynamic_cast<TStoredValues*>(Collection())) {
      if (values->IndexOf(value) >= 0) {
        throw EStringListError(QStringLiteral("String list does not allow duplicates"));
      }
    }
  }
  name_ = value;
}

QString TStoredValue::DisplayName() const {
  return name_.isEmpty() ? TCollectionItem::DisplayName() : name_;
}

void TStoredValue::Assign(const TStoredValue& source) {
  if (&source == this) return;
  Value = source.Value;
  SetName(source.Name());
  KeyString = source.KeyString;
}

TFormStorage* TStoredValue::Storage() const {
  auto* values = dynamic_cast<TStoredValues*>(Collection());
  return values != nullptr ? values->Storage() : nullptr;
}

void TStoredValue::Store() {
  TFormStorage* storage = Storage();
  // A value without a name has no ident to be kept under.
  if (storage == nullptr || name_.isEmpty()) return;
  Variant saved = Value;
  if (OnSave) OnSave(this, saved);
  QString text = VarToStr(saved);
  if (!KeyString.isEmpty()) text = KeyHexEncode(KeyString, text);
  storage->WriteSectionString(name_, text);
}

void TStoredValue::Load() {
  TFormStorage* storage = Storage();
  if (storage == nullptr || name_.isEmpty()) return;
  QString text = VarToStr(Value);
  if (!KeyString.isEmpty()) text = KeyHexEncode(KeyString, text);
  text = storage->ReadSectionString(name_, text);
  if (!KeyString.isEmpty()) text = KeyHexDecode(KeyString, text);
  Variant restored(text);
  if (OnRestore) OnRestore(this, restored);
  Value = restored;
}

// TStoredValues

TStoredValues::TStoredValues(TFormStorage* storage)
    : TOwnedCollection(storage,
                       [](TCollection* collection) { return new TStoredValue(collection); }),
      storage_(storage) {}

TStoredValue* TStoredValues::Items(int index) const {
  return static_cast<TStoredValue*>(TCollection::Items(index));
}

int TStoredValues::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->Name(), name) == 0) return i;
  return -1;
}

TStoredValue* TStoredValues::FindValue(const QString& name) const {
  const int index = IndexOf(name);
  return index >= 0 ? Items(index) : nullptr;
}

void TStoredValues::Assign(const TStoredValues& source) {
  if (&source == this) return;
  BeginUpdate();
  Clear();
  for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.Items(i));
  EndUpdate();
}

void TStoredValues::StoreAll() {
  for (int i = 0; i < Count(); ++i) Items(i)->Store();
}

void TStoredValues::LoadAll() {
  for (int i = 0; i < Count(); ++i) Items(i)->Load();
}

// TFormStorage

TFormStorage::TFormStorage(TComponent* owner)
    : TFormPlacement(owner),
      storedProps_(std::make_unique<TStringList>()),
      storedValues_(std::make_unique<TStoredValues>(this)) {}

TFormStorage::~TFormStorage() = default;

void TFormStorage::SetStoredProps(const TStrings& value) {
  storedProps_->Assign(value);
  for (int i = 0; i < storedProps_->Count(); ++i) {
    if (auto* component = dynamic_cast<TComponent*>(storedProps_->Objects(i))) {
      component->FreeNotification(this);
    }
  }
}

void TFormStorage::Loaded() {
  TFormPlacement::Loaded();
  if (auto* owner = Owner()) UpdateStoredList(owner, *storedProps_, true);
}

void TFormStorage::Notification(TComponent* component, TOperation operation) {
  TFormPlacement::Notification(component, operation);
  if (operation != opRemove || IsDestroying() || !storedProps_) return;
  for (int i = storedProps_->Count() - 1; i >= 0; --i) {
    if (storedProps_->Objects(i) == component) storedProps_->Delete(i);
  }
}

void TFormStorage::WritePlacement() {
  TFormPlacement::WritePlacement();
  SaveProperties();
  storedValues_->StoreAll();
}

void TFormStorage::ReadPlacement() {
  TFormPlacement::ReadPlacement();
  SetRestored();
  RestoreProperties();
  storedValues_->LoadAll();
}

void TFormStorage::SaveProperties() {
  TComponent* owner = Owner();
  if (owner == nullptr) return;
  TPropsStorage storage;
  storage.Section = IniSection();
  storage.OnWriteString = [this](const QString& section, const QString& ident,
                                 const QString& value) { WriteValue(section, ident, value); };
  storage.OnEraseSection = [this](const QString& section) {
    StoreEraseSection(Storage(), section);
  };
  storage.SaveAll(owner, *storedProps_);
}

void TFormStorage::RestoreProperties() {
  TComponent* owner = Owner();
  if (owner == nullptr) return;
  try {
    TPropsStorage storage;
    storage.Section = IniSection();
    storage.OnReadString = [this](const QString& section, const QString& ident,
                                  const QString& def) { return ReadValue(section, ident, def); };
    storage.LoadAll(owner, *storedProps_);
  } catch (const std::exception&) {
    // A damaged store leaves the properties as they are; the form shows regardless.
  }
}

}  // namespace quarnel
