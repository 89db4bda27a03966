#pragma once
// Object types, references and collections: types described from the compatibility schema's
// record of the Oracle DDL, instances in the library's object cache laid out as the direct set
// addresses them (22-byte numbers, 8-byte dates, 8-byte pointers aligned to 8, embedded objects
// inline; indicators 2 bytes each after the object's own), and their text form on the server
// (composite and array literals).
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

struct TypeInfo;

// The handle type of a type descriptor (OCIType*), a library-private number.
inline constexpr ub4 kQociTypeDescriptor = 0x51540001;

// One attribute of an object type, or the element of a collection type.
struct TypeAttr {
  std::string name;  // Oracle's spelling
  ub2 dty = 0;       // external type: 1, 2, 12, 23, 96, 108 (object or collection), 110
  ub2 typecode = 0;  // 122 for a named collection, else as dty (9 for VARCHAR2)
  ub2 size = 0;
  ub1 precision = 0;
  sb1 scale = 0;
  std::string typeSchema, typeName;  // the attribute's own type, for 108 and 110
  std::shared_ptr<TypeInfo> type;    // resolved for 108 and 110
  int valueOffset = 0, indOffset = 0;
};

struct TypeInfo {
  std::string schema, name;  // Oracle's spelling
  std::string pgType;        // as PostgreSQL names it in SQL
  bool collection = false;
  ub2 collTypecode = 0;  // 248 nested table, 247 varray
  sb4 maxElements = 0;
  TypeAttr element;
  std::vector<TypeAttr> attrs;
  // The whole layout, embedded objects flattened: every attribute in order with its offsets.
  std::vector<const TypeAttr*> flat;
  int valueSize = 0, indSize = 2;
};

// A type descriptor (OCIType*).
struct TypeDesc final : Handle {
  TypeDesc(Env* e, std::shared_ptr<TypeInfo> t);
  std::shared_ptr<TypeInfo> info;
};

// The describe handle and what it describes.
struct DescribeHandle final : Handle {
  explicit DescribeHandle(Env* e) : Handle(OCI_HTYPE_DESCRIBE, e) {}
  Handle* param = nullptr;  // a TypeParam of the environment
};

// A type, one of its attributes, its attribute list or its collection element, for OCIAttrGet.
struct TypeParam final : Handle {
  enum Kind { Type, Attribute, List };
  TypeParam(Env* e, std::shared_ptr<TypeInfo> t, Kind k, int i);
  std::shared_ptr<TypeInfo> info;
  Kind kind;
  int index;  // attribute index, or -1 for the collection element
  const TypeAttr& Attr() const { return index < 0 ? info->element : info->attrs[size_t(index)]; }
};

// Complex object retrieval: which objects a pin may bring along. Reading on demand serves every
// pin, so the description is kept and checked but fetches nothing ahead.
struct ComplexObjectPart {
  std::shared_ptr<TypeInfo> type;
  ub4 level = 0;
};
struct ComplexObjectHandle final : Handle {
  explicit ComplexObjectHandle(Env* e) : Handle(OCI_HTYPE_COMPLEXOBJECT, e) {}
  ub4 level = 0;
  ub1 collOutOfLine = 0;
  std::vector<ComplexObjectPart> parts;  // by position, copied from the descriptors set
};
struct ComplexObjectDesc final : Handle {
  explicit ComplexObjectDesc(Env* e) : Handle(OCI_DTYPE_COMPLEXOBJECTCOMP, e) {}
  ComplexObjectPart part;
};
// Attributes of the two above; true when h is one of them.
bool ComplexObjectAttrSet(Handle* h, void* attributep, ub4 attr, ErrorHandle* err, sword& rc);

// Reads a type from the compatibility schema: "NAME" or "SCHEMA.NAME" as Oracle spells them.
std::shared_ptr<TypeInfo> LoadType(PGconn* pg, const std::string& schema, const std::string& name,
                                   std::string& problem);

// Object-attribute queries and parameters of the type describe; true when h is one of these.
bool ObjectAttrGet(Handle* h, void* attributep, ub4* sizep, ub4 attr, ErrorHandle* err, sword& rc);
sword ObjectParamGet(Handle* h, ErrorHandle* err, void** out, ub4 pos);

// Binds and defines of objects (108), references (110) and named collections.
struct ObjectSlots {
  std::shared_ptr<TypeInfo> type;  // none for a reference
  void** values = nullptr;         // instance (or OCIRef*) pointer per row
  void** inds = nullptr;           // null structure pointer per row
};
// The server's text of the row's value; false for NULL.
bool ObjectToServer(const ObjectSlots& s, ub2 dty, ub4 row, std::string& out);
// Puts the server's text (or NULL) into the row's slot, making the instance when it is missing.
bool ObjectFromServer(Env* env, SvcCtx* svc, const ObjectSlots& s, ub2 dty, ub4 row,
                      const char* text);
// The REF to a type (an OCIRef* the caller may assign and pin), one per type.
void* TypeRefFor(const std::shared_ptr<TypeInfo>& t);
// Type descriptor of an OCIType* the caller holds, or null.
std::shared_ptr<TypeInfo> TypeOf(const void* tdo);

}  // namespace qoci
