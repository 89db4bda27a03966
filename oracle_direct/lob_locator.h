#pragma once
// TLOBLocator: a CLOB, BLOB or BFILE of the server presented as a stream. Positions count from 0
// here and from 1 in the client library.
#include <QString>

#include "platform/oci/client/oci_api.h"
#include "platform/rtl/streams.h"

namespace quarnel::oradirect {

class TOracleSession;
class TOracleObject;

inline constexpr int otCLOB = 112;
inline constexpr int otBLOB = 113;
inline constexpr int otBFile = 114;

class TLOBLocator : public TStream {
  QUARNEL_OBJECT(TLOBLocator, TStream)

 public:
  // Raises the session check's messages and "Type must be otCLOB, otBLOB or otBFile".
  TLOBLocator(TOracleSession* session, int lobType);
  // A locator held in an object attribute: slot is the attribute's locator pointer, indicator
  // the attribute's null indicator.
  TLOBLocator(TOracleSession* session, int lobType, TOracleObject* owner, const QString& attribute,
              OCILobLocator** slot, OCIInd* indicator);
  ~TLOBLocator() override;

  bool IsNull();
  qint64 Length();
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  void SetSize(qint64 size) override;
  qint64 Size() override { return Length(); }
  // The whole value; a CLOB's line breaks follow the session's ConvertCRLF.
  QString AsString();
  // A fresh, uninitialised locator; the indicator becomes -1.
  void Clear();

  bool FileIsOpen();
  void OpenFile();
  void CloseFile();

  int LOBType() const { return LOBType_; }
  OCILobLocator* Locator() const { return *Slot_; }
  // The slot the statement binds and defines.
  OCILobLocator** LocatorSlot() { return Slot_; }
  // Points at a caller's indicator, which then follows the locator's state.
  void SetNullIndicator(OCIInd* indicator) { Indicator_ = indicator; }
  // A column's locator moves to the descriptor of another row, read from its start.
  void PointAt(OCILobLocator** slot, OCIInd* indicator) {
    Slot_ = slot;
    Indicator_ = indicator;
    Position_ = 0;
  }

 private:
  void Check(sword status);
  bool IsInitialized();
  void UpdateIndicator();
  ub1 CharsetForm() const { return 0; }  // the implicit form

  OCILobLocator* Descriptor_ = nullptr;
  OCILobLocator** Slot_ = &Descriptor_;
  TOracleSession* Session_;
  OCIError* ErrorHandle_ = nullptr;
  qint64 Position_ = 0;
  ub4 DescriptorKind_ = OCI_DTYPE_LOB;
  TOracleObject* Owner_ = nullptr;
  QString Attribute_;
  OCIInd* Indicator_ = nullptr;
  int LOBType_;
};

}  // namespace quarnel::oradirect
