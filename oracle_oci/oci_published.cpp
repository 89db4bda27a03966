#include "oracle_oci/oci_published.h"

#include "oracle_oci/oci_wrapper.h"
#include "oracle_oci/sql_monitor.h"
#include "platform/rtl/published.h"

namespace quarnel::oci {

namespace {

template <class C>
TPropInfo StoredWhen(TPropInfo info, bool (C::*stored)() const) {
  info.Stored = [stored](TObject* o) { return (dynamic_cast<C*>(o)->*stored)(); };
  return info;
}

}  // namespace

void RegisterOCIPublished() {
  using X = TOCIXid;
  RegisterPublished(X::StaticClassInfo(),
                    {StringProperty<X>(
                         QStringLiteral("GTRID"), [](X& x) { return x.GTRID(); },
                         [](X& x, const QString& v) { x.SetGTRID(v); }),
                     StringProperty<X>(
                         QStringLiteral("BQUAL"), [](X& x) { return x.BQUAL(); },
                         [](X& x, const QString& v) { x.SetBQUAL(v); }),
                     StringProperty<X>(
                         QStringLiteral("Name"), [](X& x) { return x.Name(); },
                         [](X& x, const QString& v) { x.SetName(v); })});

  using M = TQKSQLMonitorClient;
  TPropInfo active = OrdinalProperty<M>(
      tkEnumeration, QStringLiteral("Active"), [](M& m) { return m.Active(); },
      [](M& m, qint64 v) { m.SetActive(v != 0); },
      {QStringLiteral("False"), QStringLiteral("True")});
  RegisterPublished(
      M::StaticClassInfo(),
      {StringProperty<M>(
           QStringLiteral("Name"), [](M& m) { return m.Name(); },
           [](M& m, const QString& v) { m.SetName(v); }),
       OrdinalProperty<M>(
           tkInteger, QStringLiteral("Tag"), [](M& m) { return m.Tag(); },
           [](M& m, qint64 v) { m.SetTag(qintptr(v)); }),
       StoredWhen(std::move(active), &M::Active),
       StoredWhen(StringProperty<M>(
                      QStringLiteral("ClientTitle"), [](M& m) { return m.ClientTitle(); },
                      [](M& m, const QString& v) { m.SetClientTitle(v); }),
                  &M::IsClientTitleStored),
       StoredWhen(StringProperty<M>(
                      QStringLiteral("ClientObjName"), [](M& m) { return m.ClientObjName(); },
                      [](M& m, const QString& v) { m.SetClientObjName(v); }),
                  &M::IsClientObjNameStored),
       StoredWhen(StringProperty<M>(
                      QStringLiteral("TraceFormat"), [](M& m) { return m.TraceFormat(); },
                      [](M& m, const QString& v) { m.SetTraceFormat(v); }),
                  &M::IsTraceFormatStored)});
}

void UnregisterOCIPublished() {
  UnregisterPublished(TQKSQLMonitorClient::StaticClassInfo());
  UnregisterPublished(TOCIXid::StaticClassInfo());
}

}  // namespace quarnel::oci
