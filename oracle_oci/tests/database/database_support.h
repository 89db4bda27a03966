#pragma once
// Helpers of the database and dialog tests: a data set that only keeps what the database asks of
// it, and an answerer that plays the user in front of the login and error windows.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

#include "oracle_oci/oci_database.h"

namespace quarnel::oci {
class TQKOciLoginFrm;
}

namespace quarnel::oci::test {

// A data set of the set without rows: enough to be registered, followed and told of changes.
class StubDataSet final : public TOCICustomDataSet {
 public:
  explicit StubDataSet(TOCICustomDatabase* db = nullptr) : database(db) {}
  ~StubDataSet() override {
    Destroying();
    Close();
  }
  TOCICustomDatabase* GetDatabase() const override { return database; }
  void DataEvent(TDataEvent event, qintptr info) override {
    if (event == dePropertyChange) ++propertyChanges;
    TOCICustomDataSet::DataEvent(event, info);
  }
  void ReleaseCursor() override {
    released = true;
    if (database != nullptr) database->UnRegisterDataSet(this);
  }

  TOCICustomDatabase* database;
  int propertyChanges = 0;
  bool released = false;

 protected:
  TRecordBuffer AllocRecordBuffer() override { return nullptr; }
  void FreeRecordBuffer(TRecordBuffer&) override {}
  void GetBookmarkData(TRecordBuffer, void*) override {}
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer) override { return bfCurrent; }
  void SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) override {}
  void SetBookmarkData(TRecordBuffer, const void*) override {}
  TGetResult GetRecord(TRecordBuffer, TGetMode, bool) override { return grEOF; }
  void InternalClose() override { open_ = false; }
  void InternalFirst() override {}
  void InternalLast() override {}
  void InternalGotoBookmark(const void*) override {}
  void InternalInitFieldDefs() override {}
  void InternalInitRecord(TRecordBuffer) override {}
  void InternalOpen() override { open_ = true; }
  void InternalSetToRecord(TRecordBuffer) override {}
  bool IsCursorOpen() const override { return open_; }

 private:
  bool open_ = false;
};

// Plays the user: each login dialog that shows takes the next answer (it fills the form and
// presses a button); each error form that shows is read and closed with OK.
class ModalAnswerer final {
 public:
  using LoginAnswer = std::function<void(TQKOciLoginFrm* form)>;
  ModalAnswerer();
  ~ModalAnswerer();
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  void Login(LoginAnswer answer) { logins_.push_back(std::move(answer)); }
  // OK with the password given (the rest as shown).
  void LoginWith(const QString& password);
  void Cancel();

  int LoginsShown = 0;
  QStringList ErrorsShown;  // the error form's texts

 private:
  void Tick();
  std::deque<LoginAnswer> logins_;
  QTimer timer_;
  bool busy_ = false;
};

}  // namespace quarnel::oci::test
