#pragma once
// The text encoding of an Oracle client character set id, for the component sets that read the
// environment's OCI_ATTR_ENV_CHARSET_ID or, without an environment, NLS_LANG.
#include "platform/oci/client/nls_lang.h"
#include "platform/rtl/codepages.h"

namespace quarnel {

constexpr TTextEncoding OracleClientEncoding(ub2 charsetId) {
  return charsetId == kOracleCharsetUtf8 || charsetId == kOracleCharsetAl32Utf8
             ? TTextEncoding::Utf8
             : TTextEncoding::Ansi;
}

}  // namespace quarnel
