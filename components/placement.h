#pragma once
// TFormPlacement keeps a form's window placement, state and active control in a settings store
// (an ini file by default, or a registry key) and puts them back when the form shows again.
// TFormStorage adds published properties of the form's components (StoredProps) and free named
// values (StoredValues). Both also serve as a small settings API on their current section.
//
// The store is opened for each operation and closed after it; a restore never stops the form
// from showing: failures are shown by the application's exception handler.
#include <QFlags>
#include <QString>
#include <functional>
#include <memory>

#include "components/window_hook.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"

namespace quarnel {

class TFormPlacement;
class TFormStorage;
class TIniFile;
class TRegIniFile;

enum TPlacementOption : unsigned { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
Q_DECLARE_FLAGS(TPlacementOptions, TPlacementOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlacementOptions)

enum TPlacementRegRoot {
  prCurrentUser,
  prLocalMachine,
  prCurrentConfig,
  prClassesRoot,
  prUsers,
  prDynData
};

// Size and position limits of the placement's form; all zero means "the system's own".
class TWinMinMaxInfo final : public TObject {
  QUARNEL_OBJECT(TWinMinMaxInfo, TObject)

 public:
  explicit TWinMinMaxInfo(TFormPlacement* owner) : owner_(owner) {}

  int MaxPosLeft() const { return GetValue(0); }
  int MaxPosTop() const { return GetValue(1); }
  int MaxSizeHeight() const { return GetValue(2); }
  int MaxSizeWidth() const { return GetValue(3); }
  int MaxTrackHeight() const { return GetValue(4); }
  int MaxTrackWidth() const { return GetValue(5); }
  int MinTrackHeight() const { return GetValue(6); }
  int MinTrackWidth() const { return GetValue(7); }
  void SetMaxPosLeft(int v) { SetValue(0, v); }
  void SetMaxPosTop(int v) { SetValue(1, v); }
  void SetMaxSizeHeight(int v) { SetValue(2, v); }
  void SetMaxSizeWidth(int v) { SetValue(3, v); }
  void SetMaxTrackHeight(int v) { SetValue(4, v); }
  void SetMaxTrackWidth(int v) { SetValue(5, v); }
  void SetMinTrackHeight(int v) { SetValue(6, v); }
  void SetMinTrackWidth(int v) { SetValue(7, v); }

  // Coordinates by index 0..7, in the order of the properties above.
  int GetValue(int index) const;
  void SetValue(int index, int value);
  bool DefaultMinMaxInfo() const;
  void Assign(const TWinMinMaxInfo& source);
  const TMinMaxInfo& Info() const { return info_; }

 private:
  int& Coordinate(int index);
  TFormPlacement* owner_;
  TMinMaxInfo info_;
};

class TFormPlacement : public TComponent {
  QUARNEL_OBJECT(TFormPlacement, TComponent)

 public:
  explicit TFormPlacement(TComponent* owner = nullptr);
  ~TFormPlacement() override;

  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }
  // The stored text, or (outside design mode) the default name when it is empty.
  QString IniFileName() const;
  void SetIniFileName(const QString& value) { iniFileName_ = value; }
  QString IniSection() const;
  void SetIniSection(const QString& value) { iniSection_ = value; }
  TWinMinMaxInfo& MinMaxInfo() { return *minMaxInfo_; }
  void SetMinMaxInfo(const TWinMinMaxInfo& value) { minMaxInfo_->Assign(value); }
  TPlacementOptions Options() const { return options_; }
  void SetOptions(TPlacementOptions value) { options_ = value; }
  bool PreventResize() const { return preventResize_; }
  void SetPreventResize(bool value);
  TPlacementRegRoot RegistryRoot() const { return registryRoot_; }
  void SetRegistryRoot(TPlacementRegRoot value) { registryRoot_ = value; }
  bool UseRegistry() const { return useRegistry_; }
  void SetUseRegistry(bool value) { useRegistry_ = value; }
  int Version() const { return version_; }
  void SetVersion(int value) { version_ = value; }

  TNotifyEvent OnSavePlacement;
  TNotifyEvent OnRestorePlacement;

  // Writes the placement (and, in a storage, properties and values); an active placement
  // that was never restored writes nothing.
  void Save();
  // Reads it back when the stored "FormVersion" is at least Version.
  void Restore();
  void SaveFormPlacement() { Save(); }
  void RestoreFormPlacement() { Restore(); }

  // The settings API on the current section; each opens and closes the store unless one is
  // open already.
  QString ReadSectionString(const QString& ident, const QString& def);
  void WriteSectionString(const QString& ident, const QString& value);
  int ReadSectionInteger(const QString& ident, int def);
  void WriteSectionInteger(const QString& ident, int value);
  // Erases the current section and every section named section + "." or "\" + anything.
  // Does nothing while a store is open.
  void EraseSectionTree();
  // Erases each of the named sections of the store, the last first (a long list at the end of a
  // file goes in linear time). Unlike EraseSectionTree, it works while a store is open.
  void EraseSections(const QStringList& sections);
  // Removes one value of the current section.
  void DeleteSectionValue(const QString& ident);
  // The sections of the store (the key's sub-keys, or the ini file's sections).
  void ReadSectionNames(TStrings& list);

  // The store object while one is open (a TIniFile or TRegIniFile), else nullptr.
  TObject* Storage() const;
  bool IsSaved() const { return saved_; }
  bool IsRestored() const { return restored_; }
  // The hook that imposes the size limits on the form.
  TKzWindowHook& WindowHook() { return *winHook_; }

  // Chains the owner form's OnShow, OnCloseQuery and OnDestroy, then updates the window hook.
  // A form built in code calls it once its placement is set up.
  void Loaded() override;

  virtual QString ReadValue(const QString& section, const QString& ident, const QString& def);
  virtual void WriteValue(const QString& section, const QString& ident, const QString& value);

 protected:
  virtual void WritePlacement();
  virtual void ReadPlacement();
  virtual void DoSave();
  virtual void DoRestore();

  TForm* Form() const;
  void OpenStorage(bool readOnly);
  void CloseStorage();
  void SetRestored() { restored_ = true; }

 private:
  friend class TWinMinMaxInfo;
  // Opens the store for one call unless one is open; closes what it opened.
  class StorageScope;

  void HookFormEvents();
  void UnhookFormEvents();
  void FormShowHook(TObject* sender);
  void FormCloseQueryHook(TObject* sender, bool& canClose);
  void FormDestroyHook(TObject* sender);
  void UpdateWindowHook();
  void HookAfterMessage(TMessage& msg);
  void ResetMaximizedPosition();
  void ApplyPreventResize();
  void MinMaxInfoModified();

  bool active_ = true;
  // The owner's default section as last computed: while the form is destroyed its class is no
  // longer its own.
  mutable QString defaultSection_;
  QString iniFileName_;
  QString iniSection_;
  std::unique_ptr<TIniFile> iniFile_;
  bool useRegistry_ = false;
  std::unique_ptr<TRegIniFile> regIniFile_;
  TPlacementRegRoot registryRoot_ = prCurrentUser;
  TPlacementOptions options_;
  int version_ = 0;
  bool saved_ = false;
  bool restored_ = false;
  bool destroying_ = false;
  bool preventResize_ = false;
  std::unique_ptr<TWinMinMaxInfo> minMaxInfo_;
  bool defMaximize_ = false;
  TKzWindowHook* winHook_ = nullptr;  // owned as a component
  bool formHooked_ = false;
  TNotifyEvent saveFormShow_;
  std::function<void(TObject*, bool&)> saveFormCloseQuery_;
  TNotifyEvent saveFormDestroy_;
};

class TStoredValue;
using TStoredValueEvent = std::function<void(TStoredValue* sender, Variant& value)>;

// A named value kept in the storage's section. With a KeyString the text is stored in the
// key-cycled hexadecimal form, which keeps old files readable but protects nothing.
class TStoredValue : public TCollectionItem {
  QUARNEL_OBJECT(TStoredValue, TCollectionItem)

 public:
  explicit TStoredValue(TCollection* collection = nullptr) : TCollectionItem(collection) {}

  const QString& Name() const { return name_; }
  // Raises EStringListError "String list does not allow duplicates" when another value of the
  // collection has the name (ignoring case); an empty name is always accepted.
  void SetName(const QString& value);
  Variant Value;
  QString KeyString;
  TStoredValueEvent OnSave;
  TStoredValueEvent OnRestore;

  QString DisplayName() const override;
  void Assign(const TStoredValue& source);
  virtual void Store();
  virtual void Load();

  TFormStorage* Storage() const;

 private:
  QString name_;
};

class TStoredValues : public TOwnedCollection {
  QUARNEL_OBJECT(TStoredValues, TOwnedCollection)

 public:
  explicit TStoredValues(TFormStorage* storage);

  TFormStorage* Storage() const { return storage_; }
  TStoredValue* Items(int index) const;
  TStoredValue* Add() { return static_cast<TStoredValue*>(TCollection::Add()); }
  // -1 when no value has the name (ignoring case).
  int IndexOf(const QString& name) const;
  TStoredValue* FindValue(const QString& name) const;
  void Assign(const TStoredValues& source);
  virtual void StoreAll();
  virtual void LoadAll();

 private:
  TFormStorage* storage_;
};

class TFormStorage : public TFormPlacement {
  QUARNEL_OBJECT(TFormStorage, TFormPlacement)

 public:
  explicit TFormStorage(TComponent* owner = nullptr);
  ~TFormStorage() override;

  // Lines "Component.Property", each with the component it names as object.
  TStringList& StoredProps() { return *storedProps_; }
  void SetStoredProps(const TStrings& value);
  TStoredValues& StoredValues() { return *storedValues_; }
  void SetStoredValues(const TStoredValues& value) { storedValues_->Assign(value); }

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  virtual void SaveProperties();
  virtual void RestoreProperties();

 protected:
  void WritePlacement() override;
  void ReadPlacement() override;

 private:
  std::unique_ptr<TStringList> storedProps_;
  std::unique_ptr<TStoredValues> storedValues_;
};

}  // namespace quarnel
