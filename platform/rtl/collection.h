#pragma once
// TCollection: an owning list of items of one class, each knowing its collection and index.
// Items are created through the collection's factory; BeginUpdate/EndUpdate batch changes.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/object.h"

namespace quarnel {

class TCollection;

class TCollectionItem : public TObject {
  QUARNEL_OBJECT(TCollectionItem, TObject)

 public:
  // The collection, when given, takes the item at its end and owns it.
  explicit TCollectionItem(TCollection* collection = nullptr);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  int Index() const;
  // Moves the item to position index of its collection (clamped to the list).
  void SetIndex(int index);
  // The class name when nothing better is known.
  virtual QString DisplayName() const { return ClassName(); }

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

class TCollection : public TObject {
  QUARNEL_OBJECT(TCollection, TObject)

 public:
  using TItemFactory = std::function<TCollectionItem*(TCollection* collection)>;
  explicit TCollection(TItemFactory factory);
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError "List index out of bounds (%d)".
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  void Delete(int index);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Fired after a change, once per outermost update.
  std::function<void()> OnChange;

 private:
  friend class TCollectionItem;
  void Insert(TCollectionItem* item);
  void Detach(TCollectionItem* item);
  void Changed();

  TItemFactory factory_;
  std::vector<TCollectionItem*> items_;  // owned
  int updateCount_ = 0;
  bool clearing_ = false;
};

// A collection that knows the object holding it.
class TOwnedCollection : public TCollection {
  QUARNEL_OBJECT(TOwnedCollection, TCollection)

 public:
  TOwnedCollection(TObject* owner, TItemFactory factory)
      : TCollection(std::move(factory)), owner_(owner) {}
  TObject* Owner() const { return owner_; }

 private:
  TObject* owner_;
};

}  // namespace quarnel
