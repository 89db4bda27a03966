#include "oracle_direct/lob_locator.h"

#include <vector>

#include "oracle_direct/oracle_object.h"
#include "oracle_direct/session.h"

namespace quarnel::oradirect {

namespace {
constexpr ub1 kFileReadOnly = 1;
}

TLOBLocator::TLOBLocator(TOracleSession* session, int lobType)
    : TLOBLocator(session, lobType, nullptr, QString(), nullptr, nullptr) {}

TLOBLocator::TLOBLocator(TOracleSession* session, int lobType, TOracleObject* owner,
                         const QString& attribute, OCILobLocator** slot, OCIInd* indicator)
    : Session_(session),
      Owner_(owner),
      Attribute_(attribute),
      Indicator_(indicator),
      LOBType_(lobType) {
  CheckFeatureAvailable(session, QStringLiteral("A TLOBLocator instance"));
  if (lobType < otCLOB || lobType > otBFile)
    throw Exception(QStringLiteral("Type must be otCLOB, otBLOB or otBFile"));
  DescriptorKind_ = lobType == otBFile ? OCI_DTYPE_FILE : OCI_DTYPE_LOB;
  Check(OCIHandleAlloc(session->Environment(), reinterpret_cast<dvoid**>(&ErrorHandle_),
                       OCI_HTYPE_ERROR, 0, nullptr));
  if (slot != nullptr) {
    Slot_ = slot;
  } else {
    Check(OCIDescriptorAlloc(session->Environment(), reinterpret_cast<dvoid**>(&Descriptor_),
                             DescriptorKind_, 0, nullptr));
  }
  session->LOBLocators.Add(this);
}

TLOBLocator::~TLOBLocator() {
  try {
    CloseFile();
  } catch (...) {
  }
  if (Descriptor_ != nullptr) OCIDescriptorFree(Descriptor_, DescriptorKind_);
  if (ErrorHandle_ != nullptr) OCIHandleFree(ErrorHandle_, OCI_HTYPE_ERROR);
  Session_->LOBLocators.Remove(this);
}

void TLOBLocator::Check(sword status) {
  if (status == OCI_INVALID_HANDLE) throw Exception(QStringLiteral("TLOBLocator: Invalid handle"));
  if (status == OCI_ERROR) {
    // The error is read from this locator's own handle in the session's version-8 mode.
    RaiseOracleError(Session_, {ErrorHandle_, 0});
  }
}

bool TLOBLocator::IsInitialized() {
  if (*Slot_ == nullptr) {
    // A locator inside an object is made in the object cache on first need.
    constexpr OCIDuration kSessionDuration = 10;
    dvoid* instance = nullptr;
    Check(OCIObjectNew(Session_->Environment(), ErrorHandle_, Session_->ServiceContext(),
                       static_cast<OCITypeCode>(LOBType_), nullptr, nullptr, kSessionDuration, 1,
                       &instance));
    *Slot_ = static_cast<OCILobLocator*>(instance);
  }
  int initialized = 0;
  Check(OCILobLocatorIsInit(Session_->Environment(), ErrorHandle_, *Slot_, &initialized));
  return initialized != 0;
}

bool TLOBLocator::IsNull() {
  if (Indicator_ != nullptr && *Indicator_ != 0) return true;
  return !IsInitialized();
}

qint64 TLOBLocator::Length() {
  if (IsNull()) return 0;
  ub4 length = 0;
  Check(OCILobGetLength(Session_->ServiceContext(), ErrorHandle_, *Slot_, &length));
  return length;
}

qint64 TLOBLocator::Seek(qint64 offset, TSeekOrigin origin) {
  if (origin == soFromBeginning)
    Position_ = offset;
  else if (origin == soFromCurrent)
    Position_ += offset;
  else
    Position_ = offset + Length();
  return Position_;
}

qint64 TLOBLocator::Read(void* buffer, qint64 count) {
  if (count < 1 || IsNull()) return 0;
  if (LOBType_ == otBFile && !FileIsOpen()) OpenFile();
  ub4 amount = static_cast<ub4>(count);
  Check(OCILobRead(Session_->ServiceContext(), ErrorHandle_, *Slot_, &amount,
                   static_cast<ub4>(Position_ + 1), buffer, static_cast<ub4>(count), nullptr,
                   nullptr, 0, CharsetForm()));
  Position_ += amount;
  return amount;
}

qint64 TLOBLocator::Write(const void* buffer, qint64 count) {
  if (count <= 0) return 0;
  ub4 amount = static_cast<ub4>(count);
  Check(OCILobWrite(Session_->ServiceContext(), ErrorHandle_, *Slot_, &amount,
                    static_cast<ub4>(Position_ + 1), const_cast<void*>(buffer),
                    static_cast<ub4>(count), OCI_ONE_PIECE, nullptr, nullptr, 0, CharsetForm()));
  Position_ += amount;
  UpdateIndicator();
  return amount;
}

void TLOBLocator::SetSize(qint64 size) {
  const qint64 current = Length();
  if (size == current) return;
  if (size < current) {
    Check(OCILobTrim(Session_->ServiceContext(), ErrorHandle_, *Slot_, static_cast<ub4>(size)));
  } else {
    // One character at the new last position; the server fills the gap.
    const char filler = LOBType_ == otCLOB ? ' ' : '\0';
    ub4 amount = 1;
    Check(OCILobWrite(Session_->ServiceContext(), ErrorHandle_, *Slot_, &amount,
                      static_cast<ub4>(size), const_cast<char*>(&filler), 1, OCI_ONE_PIECE, nullptr,
                      nullptr, 0, CharsetForm()));
  }
  UpdateIndicator();
}

QString TLOBLocator::AsString() {
  const qint64 length = Length();
  if (length <= 0) return {};
  const qint64 bytes = LOBType_ == otCLOB ? length * Session_->CharacterSize() : length;
  std::vector<char> buffer(static_cast<size_t>(bytes));
  Position_ = 0;
  const qint64 got = Read(buffer.data(), bytes);
  const QString text =
      LOBType_ == otCLOB ? ClientText(buffer.data(), got) : QString::fromLatin1(buffer.data(), got);
  return LOBType_ == otCLOB ? TextFromServer(text, Session_) : text;
}

void TLOBLocator::Clear() {
  if (Owner_ != nullptr) {
    constexpr OCIDuration kSessionDuration = 10;
    dvoid* instance = nullptr;
    Check(OCIObjectNew(Session_->Environment(), ErrorHandle_, Session_->ServiceContext(),
                       static_cast<OCITypeCode>(LOBType_), nullptr, nullptr, kSessionDuration, 1,
                       &instance));
    *Slot_ = static_cast<OCILobLocator*>(instance);
  } else {
    // The slot is this locator's own descriptor or a column row's, whose owner frees whatever
    // the slot holds.
    if (*Slot_ != nullptr) OCIDescriptorFree(*Slot_, DescriptorKind_);
    *Slot_ = nullptr;
    Check(OCIDescriptorAlloc(Session_->Environment(), reinterpret_cast<dvoid**>(Slot_),
                             DescriptorKind_, 0, nullptr));
  }
  Position_ = 0;
  UpdateIndicator();
  if (Indicator_ != nullptr) *Indicator_ = -1;
}

void TLOBLocator::UpdateIndicator() {
  if (Indicator_ != nullptr) {
    int initialized = 0;
    OCILobLocatorIsInit(Session_->Environment(), ErrorHandle_, *Slot_, &initialized);
    *Indicator_ = initialized != 0 ? 0 : -1;
  }
  if (Owner_ != nullptr) Owner_->SetAttributeNotNull(Attribute_);
}

bool TLOBLocator::FileIsOpen() {
  if (LOBType_ != otBFile || *Slot_ == nullptr) return false;
  int open = 0;
  Check(OCILobFileIsOpen(Session_->ServiceContext(), ErrorHandle_, *Slot_, &open));
  return open != 0;
}

void TLOBLocator::OpenFile() {
  Check(OCILobFileOpen(Session_->ServiceContext(), ErrorHandle_, *Slot_, kFileReadOnly));
}

void TLOBLocator::CloseFile() {
  if (FileIsOpen()) Check(OCILobFileClose(Session_->ServiceContext(), ErrorHandle_, *Slot_));
}

}  // namespace quarnel::oradirect
