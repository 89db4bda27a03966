#include "platform/rtl/component.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/tests/rtl/rtl_test_support.h"

namespace quarnel {
namespace {

using test::S;

// Records what it is told and clears its reference when the referenced component dies.
class TWatcher : public TComponent {
  QUARNEL_OBJECT(TWatcher, TComponent)

 public:
  explicit TWatcher(TComponent* owner, QStringList* log = nullptr) : TComponent(owner), log_(log) {}
  ~TWatcher() override { DestroyComponents(); }

  void SetLink(TComponent* link) {
    link_ = link;
    if (link != nullptr) link->FreeNotification(this);
  }
  TComponent* Link() const { return link_; }

  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (log_ != nullptr) {
      *log_ << QStringLiteral("%1:%2 %3")
                   .arg(Name(), operation == opInsert ? S("insert") : S("remove"),
                        component->Name());
    }
    if (operation == opRemove && component == link_) link_ = nullptr;
  }

  void Loaded() override {
    TComponent::Loaded();
    loadedCalls++;
  }
  int loadedCalls = 0;

 private:
  QStringList* log_;
  TComponent* link_ = nullptr;
};

class TCountedComponent : public TComponent {
 public:
  TCountedComponent(TComponent* owner, int& deaths) : TComponent(owner), deaths_(deaths) {}
  ~TCountedComponent() override { ++deaths_; }

 private:
  int& deaths_;
};

TEST(Component, OwnerFreesOwnedComponentsAndDeletedChildLeavesOwner) {
  int deaths = 0;
  auto form = std::make_unique<TComponent>();
  auto* a = new TCountedComponent(form.get(), deaths);
  auto* b = new TCountedComponent(form.get(), deaths);
  new TCountedComponent(a, deaths);  // grandchild
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->Components(0), a);
  EXPECT_EQ(a->Owner(), form.get());
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(form->ComponentIndex(), -1);

  delete b;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(form->ComponentCount(), 1);

  form.reset();
  EXPECT_EQ(deaths, 3);
}

TEST(Component, NamesAreIdentifiersUniqueAmongSiblings) {
  TComponent form;
  auto* memo = new TComponent(&form);
  memo->SetName(S("Memo1"));
  auto* other = new TComponent(&form);

  struct Row {
    const char* name;
    const char* newName;
    const char* message;
  } rows[] = {
      {"digit first", "1Memo", "'1Memo' is not a valid component name"},
      {"blank", "Memo 2", "'Memo 2' is not a valid component name"},
      {"cyrillic", "Мемо", "'Мемо' is not a valid component name"},
      {"sibling, other case", "MEMO1", "A component named MEMO1 already exists"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      other->SetName(S(row.newName));
      ADD_FAILURE() << "no exception";
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), S(row.message));
    }
    EXPECT_EQ(other->Name(), QString());
  }

  memo->SetName(S("MEMO1"));  // renaming itself by case is fine
  EXPECT_EQ(memo->Name(), S("MEMO1"));
  other->SetName(S("Memo2"));
  other->SetName(QString());
  new TComponent(&form);  // unnamed siblings never clash
  EXPECT_EQ(form.FindComponent(S("memo1")), memo);
  EXPECT_EQ(form.FindComponent(S("nothing")), nullptr);
  EXPECT_EQ(form.FindComponent(QString()), nullptr);

  // A component with a taken name cannot join.
  TComponent loose;
  loose.SetName(S("memo1"));
  EXPECT_THROW(form.InsertComponent(&loose), EComponentError);
  EXPECT_EQ(loose.Owner(), nullptr);
  EXPECT_EQ(form.ComponentCount(), 3);

  try {
    (void)form.Components(3);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), S("List index out of bounds (3)"));
  }
}

// Names are found by an index of the owner: it follows every way a child's name or owner
// changes, so a name freed by one of them is free again and a taken one stays taken.
TEST(Component, NameLookupFollowsRenamesMovesAndDeaths) {
  TComponent form;
  TComponent other;
  auto* a = new TComponent(&form);
  a->SetName(S("Alpha"));
  auto* b = new TComponent(&form);
  b->SetName(S("Beta"));

  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList found;  // for Alpha, Beta, Gamma in form: the finder's name, or "-"
  } steps[] = {
      {"named", [] {}, {S("Alpha"), S("Beta"), S("-")}},
      {"renamed", [&] { a->SetName(S("Gamma")); }, {S("-"), S("Beta"), S("Gamma")}},
      {"old name taken by a sibling",
       [&] { b->SetName(S("ALPHA")); },
       {S("ALPHA"), S("-"), S("Gamma")}},
      {"named empty", [&] { a->SetName(QString()); }, {S("ALPHA"), S("-"), S("-")}},
      {"moved away", [&] { other.InsertComponent(b); }, {S("-"), S("-"), S("-")}},
      {"moved back", [&] { form.InsertComponent(b); }, {S("ALPHA"), S("-"), S("-")}},
      {"removed", [&] { form.RemoveComponent(b); }, {S("-"), S("-"), S("-")}},
      {"joined again, then renamed",
       [&] {
         form.InsertComponent(b);
         b->SetName(S("Gamma"));
       },
       {S("-"), S("-"), S("Gamma")}},
      {"freed", [&] { delete b; }, {S("-"), S("-"), S("-")}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    QStringList found;
    for (const char* name : {"alpha", "BETA", "gamma"}) {
      const TComponent* c = form.FindComponent(S(name));
      found << (c ? c->Name() : S("-"));
    }
    EXPECT_EQ(found, step.found);
  }
  EXPECT_EQ(other.ComponentCount(), 0);
  // Names that left are free again; a refused rename leaves the name found where it was.
  a->SetName(S("Beta"));
  auto* c = new TComponent(&form);
  c->SetName(S("Alpha"));
  EXPECT_THROW(c->SetName(S("beta")), EComponentError);
  EXPECT_EQ(form.FindComponent(S("alpha")), c);
  EXPECT_EQ(form.FindComponent(S("beta")), a);
  // Only ASCII letters ignore case, as names compare.
  EXPECT_EQ(form.FindComponent(S("Аlpha")), nullptr);  // a Cyrillic first letter
  EXPECT_EQ(form.Components(0), a);  // the order of the list is the order of joining
  EXPECT_EQ(form.Components(1), c);
}

TEST(Component, InsertRemoveAndComponentIndex) {
  QStringList log;
  TWatcher form(nullptr, &log);
  form.SetName(S("Form"));
  auto* a = new TComponent(&form);
  a->SetName(S("A"));  // named after joining: the insert message shows an empty name
  TComponent b;
  b.SetName(S("B"));
  form.InsertComponent(&b);
  EXPECT_EQ(log, QStringList({S("Form:insert "), S("Form:insert B")}));
  EXPECT_EQ(b.ComponentIndex(), 1);
  b.SetComponentIndex(0);
  EXPECT_EQ(form.Components(0), &b);
  b.SetComponentIndex(99);  // clipped to the end
  EXPECT_EQ(form.Components(1), &b);

  // Moving to another owner leaves the first one.
  TComponent other;
  other.InsertComponent(&b);
  EXPECT_EQ(b.Owner(), &other);
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(log.last(), S("Form:remove B"));

  other.RemoveComponent(&b);
  EXPECT_EQ(b.Owner(), nullptr);
  EXPECT_EQ(other.ComponentCount(), 0);
}

TEST(Component, FreeNotificationClearsReferences) {
  QStringList log;
  auto formA = std::make_unique<TComponent>();
  auto formB = std::make_unique<TComponent>();
  auto* watcher = new TWatcher(formA.get(), &log);
  watcher->SetName(S("W"));
  auto* target = new TComponent(formB.get());
  target->SetName(S("T"));

  watcher->SetLink(target);
  EXPECT_TRUE(target->ComponentState().testFlag(csFreeNotification));
  delete target;
  EXPECT_EQ(watcher->Link(), nullptr);
  EXPECT_EQ(log, QStringList({S("W:remove T")}));

  // Removing the request stops the message.
  log.clear();
  auto* second = new TComponent(formB.get());
  watcher->SetLink(second);
  second->RemoveFreeNotification(watcher);
  delete second;
  EXPECT_TRUE(log.isEmpty());
  watcher->SetLink(nullptr);

  // The link is mutual: a watcher that dies first is forgotten by its target.
  auto* third = new TComponent(formB.get());
  watcher->SetLink(third);
  delete watcher;
  delete third;  // must not notify the freed watcher (ASan would catch it)
  EXPECT_EQ(formA->ComponentCount(), 0);
}

TEST(Component, SiblingsLearnOfEachOtherThroughTheOwner) {
  QStringList log;
  TWatcher form(nullptr, &log);
  form.SetName(S("Form"));
  auto* watcher = new TWatcher(&form, &log);
  watcher->SetName(S("W"));
  auto* target = new TComponent(&form);
  target->SetName(S("T"));
  log.clear();
  watcher->SetLink(target);
  delete target;
  EXPECT_EQ(watcher->Link(), nullptr);
  // The owner hears first, then passes the message on to what it owns.
  EXPECT_EQ(log, QStringList({S("W:remove T"), S("Form:remove T")}));
}

// Hears only of the components it links with, as connections do.
class TLinkWatcher : public TWatcher {
 public:
  explicit TLinkWatcher(TComponent* owner, QStringList* log) : TWatcher(owner, log) {
    ListenOnlyToLinks();
  }
};

TEST(Component, ComponentListeningOnlyToLinksHearsItsLinkedSiblings) {
  QStringList log;
  TWatcher form(nullptr, &log);
  form.SetName(S("Form"));
  auto* quiet = new TLinkWatcher(&form, &log);
  quiet->SetName(S("Q"));
  auto* target = new TComponent(&form);
  target->SetName(S("T"));
  auto* other = new TComponent(&form);
  other->SetName(S("O"));
  quiet->SetLink(target);
  log.clear();

  // Unrelated siblings come and go unheard; the linked one's death is heard through the link,
  // also when it leaves the owner without dying first.
  delete other;
  auto* late = new TComponent(&form);
  late->SetName(S("L"));
  EXPECT_EQ(log, QStringList({S("Form:remove O"), S("Form:insert ")}));
  log.clear();
  form.RemoveComponent(target);
  delete target;
  EXPECT_EQ(quiet->Link(), nullptr);
  EXPECT_EQ(log, QStringList({S("Form:remove T"), S("Q:remove T")}));

  // What it owns still hears of its owner's siblings, passed on by it; an ordinary watcher
  // owned by the form hears everything, in the order of the list, also after a move.
  auto* inner = new TWatcher(quiet, &log);
  inner->SetName(S("I"));
  auto* loud = new TWatcher(&form, &log);
  loud->SetName(S("W"));
  loud->SetComponentIndex(0);
  log.clear();
  delete late;
  EXPECT_EQ(log, QStringList({S("W:remove L"), S("I:remove L"), S("Q:remove L"),
                              S("Form:remove L")}));
  delete inner;
  log.clear();
  auto* last = new TComponent(&form);
  EXPECT_EQ(log, QStringList({S("W:insert "), S("Form:insert ")}));
  delete last;
}

TEST(Component, DestroyingOwnerNotifiesWatchersOfOwnedComponents) {
  QStringList log;
  TWatcher watcher(nullptr, &log);
  watcher.SetName(S("W"));
  auto form = std::make_unique<TComponent>();
  auto* child = new TComponent(form.get());
  child->SetName(S("C"));
  watcher.SetLink(child);
  form.reset();
  EXPECT_EQ(watcher.Link(), nullptr);
  EXPECT_EQ(log, QStringList({S("W:remove C")}));
}

TEST(Component, StateFlagsLoadedAndTag) {
  TComponent form;
  auto* child = new TWatcher(&form);
  form.SetDesigning(true);
  EXPECT_TRUE(child->IsDesigning());
  auto* late = new TComponent(&form);
  EXPECT_TRUE(late->IsDesigning());  // joins a designing owner
  form.SetDesigning(false, false);
  EXPECT_FALSE(form.IsDesigning());
  EXPECT_TRUE(child->IsDesigning());

  child->SetComponentState(csLoading, true);
  child->SetComponentState(csReading, true);
  EXPECT_TRUE(child->IsLoading());
  child->Loaded();
  EXPECT_FALSE(child->IsLoading());
  EXPECT_TRUE(child->ComponentState().testFlag(csReading));
  EXPECT_EQ(child->loadedCalls, 1);

  child->SetTag(-7);
  EXPECT_EQ(child->Tag(), -7);

  form.Destroying();
  EXPECT_TRUE(form.IsDestroying());
  EXPECT_TRUE(late->IsDestroying());
}

}  // namespace
}  // namespace quarnel
