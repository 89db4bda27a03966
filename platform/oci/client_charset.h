#pragma once
// The text encoding of an Oracle client character set id, for the component sets that read the
// environment's OCI_ATTR_ENV_CHARSET_ID: UTF8 (871) and AL32UTF8 (873) are UTF-8; every other set
// is taken as code page 1251, the client's own default.
#include "platform/oci/oci_api.h"
#include "platform/rtl/codepages.h"

namespace quarnel {

constexpr TTextEncoding OracleClientEncoding(ub2 charsetId) {
  return charsetId == 871 || charsetId == 873 ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
}

}  // namespace quarnel
