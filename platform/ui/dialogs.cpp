#include "platform/ui/dialogs.h"

namespace quarnel {

TFileDialogRequest TOpenDialog::Request() const {
  TFileDialogRequest request;
  request.Title = Title;
  request.Filter = Filter;
  request.FilterIndex = FilterIndex;
  request.InitialDir = InitialDir;
  request.FileName = FileName;
  request.DefaultExt = DefaultExt;
  request.Options = Options;
  return request;
}

void TOpenDialog::Take(const TFileDialogRequest& request) {
  FileName = request.FileName;
  Files = request.Files;
  FilterIndex = request.FilterIndex;
}

bool TOpenDialog::Execute() {
  TFileDialogRequest request = Request();
  if (!UiService().OpenFileDialog(request)) return false;
  Take(request);
  return true;
}

bool TSaveDialog::Execute() {
  TFileDialogRequest request = Request();
  if (!UiService().SaveFileDialog(request)) return false;
  Take(request);
  return true;
}

}  // namespace quarnel
