#include "platform/ui/data_module.h"

#include "platform/ui/screen.h"

namespace quarnel {

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) { Screen().AddDataModule(this); }

TDataModule::~TDataModule() {
  if (OnDestroy) OnDestroy(this);
  Screen().RemoveDataModule(this);
  DestroyComponents();
}

}  // namespace quarnel
