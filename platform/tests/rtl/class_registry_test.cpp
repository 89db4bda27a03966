#include "platform/rtl/class_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

namespace quarnel {
namespace {

class TjqTestView : public TComponent {
  QUARNEL_OBJECT(TjqTestView, TComponent)

 public:
  using TComponent::TComponent;
};

class TjqTestMemoView final : public TjqTestView {
  QUARNEL_OBJECT(TjqTestMemoView, TjqTestView)

 public:
  using TjqTestView::TjqTestView;
};

class TTestPlain final : public TObject {
  QUARNEL_OBJECT(TTestPlain, TObject)
};

// Unregisters what a test registered, however it ends.
struct RegistryGuard {
  ~RegistryGuard() {
    UnRegisterClass<TjqTestView>();
    UnRegisterClass<TjqTestMemoView>();
    UnRegisterClass<TTestPlain>();
  }
};

TEST(ClassRegistry, ObjectsKnowTheirClassChain) {
  TjqTestMemoView memo;
  const TObject& obj = memo;
  EXPECT_EQ(obj.ClassName(), QStringLiteral("TjqTestMemoView"));
  EXPECT_TRUE(obj.InheritsFrom(QStringLiteral("TjqTestView")));
  EXPECT_TRUE(obj.InheritsFrom(QStringLiteral("tcomponent")));
  EXPECT_TRUE(obj.InheritsFrom(QStringLiteral("TObject")));
  EXPECT_FALSE(obj.InheritsFrom(QStringLiteral("TStrings")));
  EXPECT_TRUE(obj.InheritsFrom(TComponent::StaticClassInfo()));
  EXPECT_FALSE(obj.InheritsFrom(TTestPlain::StaticClassInfo()));
  EXPECT_TRUE(obj.ClassNameIs(QStringLiteral("TJQTESTMEMOVIEW")));
  EXPECT_EQ(memo.ClassInfo().Parent(), &TjqTestView::StaticClassInfo());
  EXPECT_EQ(TObject::StaticClassInfo().Parent(), nullptr);

  TStringList list;
  EXPECT_EQ(list.ClassName(), QStringLiteral("TStringList"));
  EXPECT_TRUE(list.InheritsFrom(QStringLiteral("TStrings")));
}

TEST(ClassRegistry, CreatesRegisteredClassesByName) {
  RegistryGuard guard;
  EXPECT_EQ(GetClass(QStringLiteral("TjqTestMemoView")), nullptr);
  try {
    FindClass(QStringLiteral("TjqTestMemoView"));
    ADD_FAILURE() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Class TjqTestMemoView not found"));
  }

  RegisterClass<TjqTestMemoView>();
  RegisterClass<TjqTestMemoView>();  // again: nothing happens
  RegisterClass<TTestPlain>();

  const TRegisteredClass& cls = FindClass(QStringLiteral("tjqtestmemoview"));
  EXPECT_EQ(cls.ClassName(), QStringLiteral("TjqTestMemoView"));
  EXPECT_TRUE(cls.InheritsFrom(QStringLiteral("TjqTestView")));
  // The parent need not be registered for the chain to be known.
  EXPECT_EQ(GetClass(QStringLiteral("TjqTestView")), nullptr);

  TComponent owner;
  TObject* created = cls.Create(&owner);
  ASSERT_NE(dynamic_cast<TjqTestMemoView*>(created), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 1);  // the owner frees it
  EXPECT_EQ(owner.Components(0), created);

  std::unique_ptr<TObject> plain(FindClass(QStringLiteral("TTestPlain")).Create());
  EXPECT_EQ(plain->ClassName(), QStringLiteral("TTestPlain"));

  // Another class under a taken name is refused.
  RegisterClass<TjqTestView>();
  static const TClassInfo impostor("TJQTESTVIEW", &TObject::StaticClassInfo());
  try {
    RegisterClass(impostor, [](TComponent*) -> TObject* { return nullptr; });
    ADD_FAILURE() << "no exception";
  } catch (const EFilerError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("A class named TJQTESTVIEW already exists"));
  }
  UnRegisterClass(impostor);  // not the registered one: nothing happens
  EXPECT_EQ(FindClass(QStringLiteral("TjqTestView")).Info, &TjqTestView::StaticClassInfo());

  UnRegisterClass<TTestPlain>();
  EXPECT_EQ(GetClass(QStringLiteral("TTestPlain")), nullptr);
}

}  // namespace
}  // namespace quarnel
