#pragma once
// Components: objects with an owner and a name. An owner frees what it owns; a component that is
// freed first leaves its owner's list. Components that keep pointers to other components ask
// for free-notification and clear those pointers in Notification(opRemove).
#include <QFlags>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "platform/rtl/object.h"

namespace quarnel {

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
  csLoading = 0x0001,
  csReading = 0x0002,
  csWriting = 0x0004,
  csDestroying = 0x0008,
  csDesigning = 0x0010,
  csAncestor = 0x0020,
  csUpdating = 0x0040,
  csFixups = 0x0080,
  csFreeNotification = 0x0100,
  csInline = 0x0200,
  csDesignInstance = 0x0400,
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

class TComponent : public TObject {
  QUARNEL_OBJECT(TComponent, TObject)

 public:
  // The owner, when given, owns the new component and frees it with itself.
  explicit TComponent(TComponent* owner = nullptr);
  // Notifies the registered components, frees the owned ones, then leaves the owner. A class
  // whose Notification must still see its own (derived) state while its owned components die
  // calls DestroyComponents() at the start of its own destructor.
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

  const QString& Name() const { return name_; }
  // Raises EComponentError "'%s' is not a valid component name" for a name that is not an
  // identifier, and "A component named %s already exists" when a sibling has it (ignoring
  // case). An empty name is always allowed.
  virtual void SetName(const QString& name);

  qintptr Tag() const { return tag_; }
  void SetTag(qintptr tag) { tag_ = tag; }

  TComponentState ComponentState() const { return state_; }
  bool IsLoading() const { return state_.testFlag(csLoading); }
  bool IsDesigning() const { return state_.testFlag(csDesigning); }
  bool IsDestroying() const { return state_.testFlag(csDestroying); }
  // Sets or clears csDesigning here and, when recursive, on every owned component.
  void SetDesigning(bool value, bool recursive = true);
  // Reader support: csLoading/csReading/csWriting are set by whoever streams the component;
  // Loaded() clears csLoading.
  void SetComponentState(TComponentStateFlag flag, bool on);

  // Owned components, in insertion order. Components(i) raises EListError
  // "List index out of bounds (%d)".
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  // Index in the owner's list, -1 without owner; setting moves the component there.
  int ComponentIndex() const;
  void SetComponentIndex(int index);
  // The owned component of that name (case-insensitive), or nullptr. Constant time: owners of
  // thousands of components name and find them without walking the list.
  TComponent* FindComponent(const QString& name) const;

  // Takes ownership of component (from its former owner, if any); the name must be unique.
  void InsertComponent(TComponent* component);
  // Gives up ownership; the component stays alive and ownerless.
  void RemoveComponent(TComponent* component);
  // Frees every owned component, the last one first.
  void DestroyComponents();
  // Marks this component and all it owns as being destroyed.
  void Destroying();

  // Asks that `component` be told (Notification(this, opRemove)) when this one is freed, and
  // vice versa. Siblings of one owner learn of each other through the owner instead, unless one
  // of them listens only to its links.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Called with opInsert/opRemove when a component joins or leaves this owner, and with
  // opRemove when a component this one registered with is freed. The base removes the free-
  // notification link and passes the message on to every owned component (but those that
  // listen only to their links); overrides call it.
  virtual void Notification(TComponent* component, TOperation operation);
  // Called after the component was read from a stream; clears csLoading.
  virtual void Loaded();

 protected:
  // For a class whose Notification concerns only the components it asked FreeNotification of:
  // it is linked to them even when they are its siblings, and no longer hears of every sibling
  // joining or leaving the owner (an owner of thousands of such components, a list of
  // connections, spent the square of their number on that). One that owns components still
  // hears, to pass the messages on. Called from the constructor.
  void ListenOnlyToLinks();

  // Checks a rename of child from curName to newName against child's siblings.
  virtual void ValidateRename(TComponent* child, const QString& curName,
                              const QString& newName) const;

 private:
  void InsertItem(TComponent* component);
  void RemoveItem(TComponent* component);
  void RemoveNotificationLink(TComponent* component);
  bool HearsOwner() const { return !linksOnly_ || !components_.empty(); }
  // Lists again, in the order of the components, those owned components that hear this one.
  void RebuildHearers();
  // Keeps the owner's name index in step with a child joining, leaving or being renamed.
  void IndexName(TComponent* child);
  void UnindexName(TComponent* child);

  TComponent* owner_ = nullptr;
  QString name_;
  qintptr tag_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;  // owned
  std::vector<TComponent*> hearers_;     // the owned ones that HearsOwner(), in the same order
  bool linksOnly_ = false;
  // The named owned components by their names with ASCII letters in upper case, the rule by
  // which component names compare; names are unique among siblings, unnamed ones not indexed.
  QHash<QString, TComponent*> names_;
  std::vector<TComponent*> freeNotifies_;  // not owned; links are mutual
};

}  // namespace quarnel
