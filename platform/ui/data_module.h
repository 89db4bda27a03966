#pragma once
// TDataModule: a non-visual container of components that Screen lists beside the forms, so that
// component paths "Module.Component" find what it holds.
#include "platform/rtl/component.h"

namespace quarnel {

class TDataModule : public TComponent {
  QUARNEL_OBJECT(TDataModule, TComponent)

 public:
  explicit TDataModule(TComponent* owner = nullptr);
  // Fires OnDestroy first (see TForm for what a handler may still use).
  ~TDataModule() override;

  TNotifyEvent OnDestroy;
};

}  // namespace quarnel
