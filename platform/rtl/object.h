#pragma once
// Root of the classic object tree: everything that string lists, Variants and the class registry
// refer to by pointer derives from TObject.
#include <QString>

namespace quarnel {

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual QString ClassName() const { return QStringLiteral("TObject"); }
};

}  // namespace quarnel
