#pragma once
// What the adapter families share beyond the core: successor-XML attributes, icons, the
// registration of a family's three classes with their drawn pictures, and the data-set base of
// the families that name their database by a component path (InterBase-style, ADO-style).
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "platform/graphics/color.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"
#include "report_data/adapter_core.h"

namespace quarnel {

class TBitmap;
class TCanvas;
class TClassInfo;

// Heads of the load and save notices of a family whose stored connection parameters had their
// password left out (jqNoteObject adds the objects' names).
inline const QString kPasswordNotLoaded =
    QStringLiteral("Пароль базы данных не хранится в отчёте; при загрузке он пропущен: ");
inline const QString kPasswordNotSaved =
    QStringLiteral("Пароль базы данных не сохранён в отчёте (он будет запрошен при подключении): ");

// The object icon from the engine's bitmap resources (kept when there is none).
void jqLoadAdapterIcon(TjqNonVisualControl& control, const char* resource);
// Tells the open designer that the report changed.
void jqMarkReportModified();

// A database object's parameter lines as the report stores them: without the password lines,
// which the save notices name the object for.
QString jqStoredParams(const TStrings& params, const QString& objectName);
// The lines editor over a database object's parameters, showing shown: an accepted change (where
// the object may be modified) replaces the lines, reconnecting through connect when connected,
// and marks the report modified.
void jqEditDatabaseParams(const TjqView& object, TStrings& params, const QString& shown,
                          bool connected, const std::function<void(bool on)>& connect);

// Refuses, saying why, a new value of a property that the database can take only while it is
// disconnected; the same value passes.
void jqCheckDisconnected(const TjqView& object, bool connected, const QString& property,
                         const QString& current, const QString& value);

// The properties every database object has alike: DatabaseName (refused while connected, see
// jqCheckDisconnected), LoginPrompt, Connected (set through connect) and, where the object keeps
// parameter lines (params), Params and Params.Count. name is the upper-cased propertyName; the
// setter answers false and the getter Null for any other name.
template <class Database>
bool jqSetDatabaseProperty(const TjqView& object, Database& database, TStrings* params,
                           const QString& name, const QString& propertyName, const Variant& value,
                           const std::function<void(bool on)>& connect) {
  if (name == u"DATABASENAME") {
    jqCheckDisconnected(object, database.Connected(), propertyName, database.DatabaseName(),
                        value.AsString());
    database.SetDatabaseName(value.AsString());
  } else if (name == u"LOGINPROMPT") {
    database.SetLoginPrompt(value.AsBoolean());
  } else if (name == u"CONNECTED") {
    connect(value.AsBoolean());
  } else if (name == u"PARAMS" && params != nullptr) {
    params->SetText(value.AsString());
  } else {
    return false;
  }
  return true;
}

template <class Database>
Variant jqDatabaseProperty(const Database& database, const TStrings* params, const QString& name) {
  if (name == u"DATABASENAME") return database.DatabaseName();
  if (name == u"LOGINPROMPT") return database.LoginPrompt();
  if (name == u"CONNECTED") return database.Connected();
  if (params != nullptr && name == u"PARAMS.COUNT") return params->Count();
  if (params != nullptr && name == u"PARAMS") return params->Text();
  return Variant::Null();
}

// A database object's name that only one object may hold at a time, with its connected state,
// while the object is set aside (TjqNonVisualControl::SetAside): setting aside disconnects and
// gives the name up, giving back takes the name and connects again through connect (nothing
// when it was not set aside).
template <class Database>
struct TjqAsideDatabase {
  QString Name;
  bool Connected = false;
  bool Aside = false;

  template <class Connect>
  void Apply(Database& database, bool aside, Connect connect) {
    if (aside) {
      Name = database.DatabaseName();
      Connected = database.Connected();
      Aside = true;
      if (Connected) database.SetConnected(false);
      database.SetDatabaseName(QString());
      return;
    }
    if (!Aside) return;
    Aside = false;
    database.SetDatabaseName(Name);
    if (Connected) connect();
  }
};

// One class of a family: its palette glyph and object icon resources, hint and picture kind.
struct TjqAdapterEntry {
  TjqViewClass ViewClass;
  const char* Glyph;
  const char* Icon;
  const char* Hint;
  int Kind;  // 0 table, 1 query, 2 database
};

// The family's drawn picture of a kind at a size (24 for icons, 16 for glyphs).
using TjqAdapterPicture = TjqBitmapFactory (*)(int size, int kind);
// Parts of the families' drawn pictures, told apart by colour: a table grid in the rectangle at
// x, y of w x h with a title bar in title, and a database cylinder there filled with fill.
void jqDrawAdapterGrid(TCanvas& c, int x, int y, int w, int h, TColor title);
void jqDrawAdapterCylinder(TCanvas& c, int x, int y, int w, int h, TColor fill);
// A family's picture of a kind at a size before its own mark: a cylinder filled with fill for a
// database, else a grid titled in title, with a round mark in query for a query.
std::unique_ptr<TBitmap> jqAdapterPicture(int size, int kind, TColor fill, TColor title,
                                          TColor query);

// Registers the three classes in order with their pictures; glyphs keeps the loaded glyphs
// until the family unregisters.
void jqRegisterAdapterFamily(const TjqAdapterEntry (&entries)[3], TjqAdapterPicture picture,
                             std::unique_ptr<TBitmap> (&glyphs)[3]);
void jqUnRegisterAdapterFamily(const TjqAdapterEntry (&entries)[3],
                               std::unique_ptr<TBitmap> (&glyphs)[3]);

// Base of tables and queries whose database is a connection component named by its path
// (relative to the data set's owner, jqDialogForm).
class TjqComponentDataset : public TjqDataSetAdapter {
  QUARNEL_OBJECT(TjqComponentDataset, TjqDataSetAdapter)

 public:
  // The stored "DataBase" again (a database object loaded later is found now), then the base.
  void AfterLoad() override;
  void NotifyDesigner() override { jqMarkReportModified(); }

 protected:
  // Family: the data set's connection and the connection class.
  virtual TComponent* Connection() const = 0;
  virtual void SetConnection(TComponent* connection) = 0;
  virtual const TClassInfo& ConnectionClass() const = 0;

  QString DatabaseProperty() const override { return QStringLiteral("Database"); }
  QString DatabaseText() const override;
  // Raises EInvalidCast for a component of another class; a path naming nothing clears it.
  void SetDatabaseText(const QString& value) override;
  QString DatabaseChoices() const override;
  void WriteDatabaseAttribute(TStream& stream) override;
  bool FieldsByVersion() const override { return false; }
  // Loading: the stored database is kept for AfterLoad and applied at once; a component of
  // another class leaves the data set without a database.
  void LoadDatabase(const QString& path) override;
};

// The connected component of a database object set aside by a load (TjqNonVisualControl::
// SetAside), handed to the object the load makes in its place with the same logon: the report
// brought back after its build goes on in the session it built with instead of logging on once
// more; a report loaded again renews the session with the password it was given, not asking for
// it again. Each database object holds one over its component; the two objects exchange
// components, each keeping its own name on the form. A load that fails gives the component back
// when its object goes.
template <class Component>
class TjqConnectionHandOver final {
 public:
  TjqConnectionHandOver(TjqNonVisualControl& control, Component*& component)
      : control_(control), component_(component) {}
  ~TjqConnectionHandOver() { Leave(); }
  TjqConnectionHandOver(const TjqConnectionHandOver&) = delete;
  TjqConnectionHandOver& operator=(const TjqConnectionHandOver&) = delete;

  // Set aside: the connected component is offered under key (the logon it stands for). Should
  // a loaded object need what the component holds without taking it, release makes the object
  // give that up (see Release).
  // reload: the load brings the same report back, so the session is taken as it is; otherwise
  // the taker logs on again (the session may have stood idle for long).
  void Offer(const QString& key, bool reload, std::function<void()> release) {
    Withdraw();
    key_ = key;
    reload_ = reload;
    release_ = std::move(release);
    Offers().push_back(this);
  }
  // Back from aside, or taken: no longer offered.
  void Withdraw() {
    auto& offers = Offers();
    offers.erase(std::remove(offers.begin(), offers.end(), this), offers.end());
    release_ = nullptr;
  }
  enum class Taken { None, AsItIs, ToRenew };
  // Takes the component offered under key in exchange for this object's own.
  Taken Take(const QString& key) {
    for (TjqConnectionHandOver* offer : Offers())
      if (offer->key_ == key) {
        offer->Withdraw();
        Exchange(*offer);
        lender_ = offer;
        offer->borrower_ = this;
        return offer->reload_ ? Taken::AsItIs : Taken::ToRenew;
      }
    return Taken::None;
  }
  // The offering objects whose component which picks give up what it holds (a database name a
  // loaded object takes) and are no longer offered.
  static void Release(const std::function<bool(const Component&)>& which) {
    const std::vector<TjqConnectionHandOver*> offers = Offers();
    for (TjqConnectionHandOver* offer : offers)
      if (which(*offer->component_)) {
        std::function<void()> release = std::move(offer->release_);
        offer->Withdraw();
        if (release) release();
      }
  }
  // Called first by the object's destructor: a component taken from an object that still
  // stands (a load that failed) goes back to it.
  void Leave() {
    Withdraw();
    if (lender_) {
      Exchange(*lender_);
      lender_->borrower_ = nullptr;
      lender_ = nullptr;
    }
    if (borrower_) {
      borrower_->lender_ = nullptr;
      borrower_ = nullptr;
    }
  }

 private:
  static std::vector<TjqConnectionHandOver*>& Offers() {
    static std::vector<TjqConnectionHandOver*> offers;
    return offers;
  }
  void Exchange(TjqConnectionHandOver& other) {
    const QString mine = component_->Name();
    const QString theirs = other.component_->Name();
    std::swap(component_, other.component_);
    control_.WrappedComponent = component_;
    other.control_.WrappedComponent = other.component_;
    // Names are unique on the form: one steps out while the other takes its name.
    component_->SetName(QString());
    other.component_->SetName(theirs);
    component_->SetName(mine);
  }

  TjqNonVisualControl& control_;
  Component*& component_;
  QString key_;
  bool reload_ = false;
  std::function<void()> release_;
  TjqConnectionHandOver* lender_ = nullptr;    // whose component this object holds
  TjqConnectionHandOver* borrower_ = nullptr;  // who holds this object's component
};

}  // namespace quarnel
