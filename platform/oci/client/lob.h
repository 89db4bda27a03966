#pragma once
// LOB locators: CLOB and BLOB values are PostgreSQL large objects (a CLOB's bytes are code
// page 1251, so offsets count characters; a UTF-8 client counts the bytes of its own form); BFILE locators name a file through a directory
// object of the compatibility schema and are read-only.
#include <string>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

struct LobLocator final : Handle {
  LobLocator(ub4 t, Env* e) : Handle(t, e) {}
  unsigned oid = 0;  // the large object; 0: not initialised
  bool clob = true;
  bool open = false;
  // A write in pieces under way: where the next piece goes (0-based) and the bytes written.
  bool piecing = false;
  ub4 pieceAt = 0, pieceWritten = 0;
  // A UTF-8 client's character begun by one write and not yet finished (see lob.cpp).
  std::string utf8Tail;
  // "FROM <table> WHERE <column> = $1::oid": the row holding the large object, once found.
  std::string rowSource;
  // BFILE
  std::string directory, file;  // code page 1251, as given
};

// Fills a locator slot of a define or out-bind (an OCILobLocator* in the caller's array) from
// a column value; false when the slot holds no locator of this library.
bool FillLocator(void* slot, ub2 dty, const char* value);
// The value a locator bind sends: the large object's number, or the file's "DIR/name".
bool LocatorValue(const void* slot, std::string& out);

}  // namespace qoci
