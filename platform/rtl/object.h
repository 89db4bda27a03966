#pragma once
// Root of the classic object tree: everything that string lists, Variants and the class registry
// refer to by pointer derives from TObject.
//
// Every class that scripts, streams or the class registry name carries its class info through
// QUARNEL_OBJECT, so that ClassName() and InheritsFrom("TjqView") work by name:
//
//   class TjqView : public TjqObject {
//     QUARNEL_OBJECT(TjqView, TjqObject)
//   public:
//     ...
//   };
#include <QString>
#include <functional>

namespace quarnel {

class TObject;

// Name and parent of a class. One static instance per class; never copied, never freed.
class TClassInfo final {
 public:
  TClassInfo(const char* name, const TClassInfo* parent) : name_(name), parent_(parent) {}
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  QString Name() const { return QString::fromLatin1(name_); }
  const char* NameLatin1() const { return name_; }
  const TClassInfo* Parent() const { return parent_; }

  // True for this class itself and for every class it derives from.
  bool InheritsFrom(const TClassInfo& other) const;
  // The same by class name; names compare case-insensitively as the classic runtime did.
  bool InheritsFrom(const QString& className) const;

 private:
  const char* name_;
  const TClassInfo* parent_;
};

// A method pointer taking the sender, as the classic notify events did. Events are called only
// when assigned.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  virtual QString ClassName() const { return ClassInfo().Name(); }

  // Case-insensitive test along the class chain of this object ("TjqView" is true for every
  // view). A class that overrides ClassName() without QUARNEL_OBJECT still matches its own name.
  bool InheritsFrom(const QString& className) const;
  bool InheritsFrom(const TClassInfo& info) const { return ClassInfo().InheritsFrom(info); }
  bool ClassNameIs(const QString& className) const;
};

}  // namespace quarnel

// Declares the class info of Class (derived from Parent). Put it first in the class body; it
// leaves the access at private, as Q_OBJECT does.
#define QUARNEL_OBJECT(Class, Parent)                                                   \
 public:                                                                                \
  static const ::quarnel::TClassInfo& StaticClassInfo() {                               \
    static const ::quarnel::TClassInfo info(#Class, &Parent::StaticClassInfo());        \
    return info;                                                                        \
  }                                                                                     \
  const ::quarnel::TClassInfo& ClassInfo() const override { return StaticClassInfo(); } \
  QString ClassName() const override { return QStringLiteral(#Class); }                 \
                                                                                        \
 private:
