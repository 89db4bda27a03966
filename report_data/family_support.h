#pragma once
// What the adapter families share beyond the core: successor-XML attributes, icons, the
// registration of a family's three classes with their drawn pictures, and the data-set base of
// the families that name their database by a component path (InterBase-style, ADO-style).
#include <QString>
#include <memory>
#include <optional>

#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "platform/graphics/color.h"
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

// Refuses, saying why, a new value of a property that the database can take only while it is
// disconnected; the same value passes.
void jqCheckDisconnected(const TjqView& object, bool connected, const QString& property,
                         const QString& current, const QString& value);

// A database object's name that only one object may hold at a time, with its connected state,
// while the object is set aside (TjqNonVisualControl::SetAside): setting aside disconnects and
// gives the name up, giving back takes the name and connects again through connect.
template <class Database>
struct TjqAsideDatabase {
  QString Name;
  bool Connected = false;

  template <class Connect>
  void Apply(Database& database, bool aside, Connect connect) {
    if (aside) {
      Name = database.DatabaseName();
      Connected = database.Connected();
      if (Connected) database.SetConnected(false);
      database.SetDatabaseName(QString());
      return;
    }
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
  void LoadDatabase(const QString& path);
};

// The password a database object logged on with, offered while a load replaces the object, to
// the object that takes its place with the same key (family, database, server, user): a report
// reloaded after its build, or loaded again, logs on without asking once more. Kept in memory
// only, and only while the offering object is set aside.
class TjqPasswordHandOver final {
 public:
  TjqPasswordHandOver() = default;
  ~TjqPasswordHandOver() { Withdraw(); }
  TjqPasswordHandOver(const TjqPasswordHandOver&) = delete;
  TjqPasswordHandOver& operator=(const TjqPasswordHandOver&) = delete;

  void Offer(const QString& key, const QString& password);
  void Withdraw();
  // The password offered under the key, if any.
  static std::optional<QString> Find(const QString& key);

 private:
  QString key_;
  QString password_;
  bool offered_ = false;
};

}  // namespace quarnel
