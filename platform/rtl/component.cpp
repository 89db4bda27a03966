#include "platform/rtl/component.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

// Searched from the end: owners free their components last first.
void EraseOne(std::vector<TComponent*>& list, TComponent* component) {
  auto it = std::find(list.rbegin(), list.rend(), component);
  if (it != list.rend()) list.erase(std::next(it).base());
}

bool Contains(const std::vector<TComponent*>& list, const TComponent* component) {
  return std::find(list.begin(), list.end(), component) != list.end();
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Each link is undone before the partner hears of it, so an override of Notification that
  // does not call the base cannot make this loop run forever.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    RemoveNotificationLink(other);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(const QString& name) {
  if (name_ == name) return;
  if (!name.isEmpty() && !IsValidIdent(name)) {
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
  }
  if (owner_ != nullptr) {
    owner_->ValidateRename(this, name_, name);
    owner_->UnindexName(this);
  }
  name_ = name;
  if (owner_ != nullptr) owner_->IndexName(this);
}

void TComponent::IndexName(TComponent* child) {
  if (!child->name_.isEmpty()) names_.insert(UpperCase(child->name_), child);
}

void TComponent::UnindexName(TComponent* child) {
  if (child->name_.isEmpty()) return;
  auto it = names_.find(UpperCase(child->name_));
  if (it != names_.end() && it.value() == child) names_.erase(it);
}

void TComponent::ValidateRename(TComponent* child, const QString& curName,
                                const QString& newName) const {
  if (child != nullptr && !SameText(curName, newName)) {
    const TComponent* other = FindComponent(newName);
    if (other != nullptr && other != child) {
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
    }
  }
}

void TComponent::SetDesigning(bool value, bool recursive) {
  state_.setFlag(csDesigning, value);
  if (recursive) {
    for (TComponent* child : components_) child->SetDesigning(value, true);
  }
}

void TComponent::SetComponentState(TComponentStateFlag flag, bool on) { state_.setFlag(flag, on); }

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  }
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& siblings = owner_->components_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (owner_ == nullptr) return;
  auto& siblings = owner_->components_;
  const int current = ComponentIndex();
  const int last = static_cast<int>(siblings.size()) - 1;
  if (index < 0 || index > last) index = last;
  if (index == current) return;
  siblings.erase(siblings.begin() + current);
  siblings.insert(siblings.begin() + index, this);
  owner_->RebuildHearers();
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  return names_.value(UpperCase(name), nullptr);
}

void TComponent::InsertComponent(TComponent* component) {
  Q_ASSERT(component != nullptr && component != this);
  if (component->owner_ == this) return;
  ValidateRename(component, QString(), component->name_);
  // A component has one owner: the former one lets go first.
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  InsertItem(component);
  if (IsDesigning()) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->owner_ != this) return;
  Notification(component, opRemove);
  RemoveItem(component);
}

void TComponent::InsertItem(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  IndexName(component);
  if (component->HearsOwner()) hearers_.push_back(component);
  // Its first owned component makes one that listens only to its links hear its owner again.
  if (linksOnly_ && components_.size() == 1 && owner_ != nullptr) owner_->RebuildHearers();
}

void TComponent::RemoveItem(TComponent* component) {
  UnindexName(component);
  EraseOne(components_, component);
  if (component->HearsOwner()) EraseOne(hearers_, component);
  component->owner_ = nullptr;
  if (linksOnly_ && components_.empty() && owner_ != nullptr) owner_->RebuildHearers();
}

void TComponent::RebuildHearers() {
  hearers_.clear();
  for (TComponent* child : components_) {
    if (child->HearsOwner()) hearers_.push_back(child);
  }
}

void TComponent::ListenOnlyToLinks() {
  if (linksOnly_) return;
  linksOnly_ = true;
  // Just constructed, it is the owner's last hearer: found at once from the end.
  if (owner_ != nullptr && components_.empty()) EraseOne(owner_->hearers_, this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* child = components_.back();
    // Siblings hear of the removal only when someone asked for it.
    if (child->state_.testFlag(csFreeNotification)) {
      RemoveComponent(child);
    } else {
      RemoveItem(child);
    }
    delete child;
  }
}

void TComponent::Destroying() {
  if (state_.testFlag(csDestroying)) return;
  state_.setFlag(csDestroying);
  for (TComponent* child : components_) child->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (owner_ == nullptr || component->owner_ != owner_ || linksOnly_ || component->linksOnly_) {
    if (!Contains(freeNotifies_, component)) {
      freeNotifies_.push_back(component);
      component->FreeNotification(this);
    }
  }
  state_.setFlag(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  // Links are mutual: without links of its own this one is in no other's list. The owner passes
  // every removal to the siblings that hear it, so this stays cheap.
  if (component == nullptr || freeNotifies_.empty()) return;
  RemoveNotificationLink(component);
}

void TComponent::RemoveNotificationLink(TComponent* component) {
  EraseOne(freeNotifies_, component);
  EraseOne(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr) RemoveFreeNotification(component);
  // Index loop: a handler may free components of this owner while we go.
  for (size_t i = 0; i < hearers_.size(); ++i) {
    hearers_[i]->Notification(component, operation);
  }
}

void TComponent::Loaded() { state_.setFlag(csLoading, false); }

}  // namespace quarnel
