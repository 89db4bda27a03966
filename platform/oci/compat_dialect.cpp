// The part of the compatibility schema that carries the Oracle SQL subset: DUAL, the Oracle
// functions and operators PostgreSQL lacks or defines otherwise, and the column types of the
// DDL rewrite. The schema is searched before pg_catalog, so these names win over the built-in
// ones of the same signature.
#include "platform/oci/compat_dialect.h"

namespace qoci {

const char* DialectScript() {
  return R"sql(
CREATE VIEW qoci.dual AS SELECT 'X'::varchar(1) AS dummy;
GRANT SELECT ON qoci.dual TO PUBLIC;
CREATE FUNCTION qoci.ora_user() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT upper(session_user::text) $$;
CREATE FUNCTION qoci.to_date(value text, mask text) RETURNS timestamp(0) LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.to_timestamp(value, mask)::timestamp(0) $$;
CREATE FUNCTION qoci.to_date(value text) RETURNS timestamp(0) LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.to_timestamp(value, 'DD.MM.YYYY HH24:MI:SS')::timestamp(0) $$;
CREATE FUNCTION qoci.to_char(value numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT value::text $$;
CREATE FUNCTION qoci.to_char(value text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT value $$;
CREATE FUNCTION qoci.to_char(value timestamp) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.to_char(value, 'DD.MM.YYYY HH24:MI:SS') $$;
CREATE FUNCTION qoci.to_number(value text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT value::numeric $$;
-- Oracle's || skips NULL operands; NULL only when both are.
CREATE FUNCTION qoci.concat_ora(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL
                    ELSE pg_catalog.textcat(coalesce(a, ''), coalesce(b, '')) END $$;
CREATE OPERATOR qoci.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = qoci.concat_ora);
-- Oracle column types PostgreSQL has no name for; describe reports them by these names.
CREATE DOMAIN qoci.long AS text;
CREATE DOMAIN qoci.long_raw AS bytea;
CREATE DOMAIN qoci.raw AS bytea;
CREATE DOMAIN qoci.clob AS oid;
CREATE DOMAIN qoci.blob AS oid;
CREATE DOMAIN qoci.bfile AS text;
)sql";
}

const char* SearchPath() { return "\"$user\", public, qoci, pg_catalog"; }

}  // namespace qoci
