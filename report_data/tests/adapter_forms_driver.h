#pragma once
// What the adapters' editors talk to in tests: a designer that counts its change calls, and a
// driver that answers every form the adapters show modally.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "engine/model/designer_protocol.h"
#include "platform/ui/form.h"
#include "report_data/adapter_core.h"

namespace quarnel::test {

class RecordingDesigner final : public TjqReportDesigner {
 public:
  RecordingDesigner() : TjqReportDesigner(true) {}
  bool IsModified() override { return Modified > 0; }
  void SetModified(bool value) override { Modified += value ? 1 : 0; }
  void BeforeObjectsChange() override { ++Changes; }
  void AfterObjectsChange() override {}
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return QString(); }
  QString PickExpression() override { return Picked; }
  int Modified = 0;
  int Changes = 0;
  QString Picked = QStringLiteral("[MinQty]");
};

// While it lives, every form the adapters show runs modally while the next act works on it; the
// act ends it with a modal result (Cancel when it sets none). Forms opened from inside a form
// take the next act.
class AdapterFormDriver {
 public:
  AdapterFormDriver() : saved_(jqShowAdapterForm) {}
  ~AdapterFormDriver() { jqShowAdapterForm = saved_; }
  AdapterFormDriver(const AdapterFormDriver&) = delete;
  AdapterFormDriver& operator=(const AdapterFormDriver&) = delete;

  void Drive(std::vector<std::function<void(TForm&)>> acts) {
    acts_ = std::move(acts);
    shown_ = 0;
    jqShowAdapterForm = [this](TForm& form) {
      const size_t index = static_cast<size_t>(shown_++);
      EXPECT_LT(index, acts_.size()) << "an unexpected form: " << form.Caption().toStdString();
      QTimer::singleShot(0, &form, [this, index, &form] {
        if (index < acts_.size()) acts_[index](form);
        if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
      });
      return form.ShowModal();
    };
  }
  int Shown() const { return shown_; }

 private:
  std::function<int(TForm&)> saved_;
  std::vector<std::function<void(TForm&)>> acts_;
  int shown_ = 0;
};

}  // namespace quarnel::test
