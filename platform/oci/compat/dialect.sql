-- The part of the compatibility schema that carries the Oracle SQL subset: DUAL, the Oracle
-- functions and operators PostgreSQL lacks or defines otherwise, and the column types of the
-- DDL rewrite. The schema is searched before pg_catalog, so these names win over the built-in
-- ones of the same signature.

CREATE OR REPLACE VIEW qoci.dual AS SELECT 'X'::varchar(1) AS dummy;
GRANT SELECT ON qoci.dual TO PUBLIC;
CREATE OR REPLACE FUNCTION qoci.ora_user() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT upper(session_user::text) $$;
CREATE OR REPLACE FUNCTION qoci.to_date(value text, mask text) RETURNS timestamp(0) LANGUAGE sql
  STABLE
  AS $$ SELECT pg_catalog.to_timestamp(value, mask)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION qoci.to_date(value text) RETURNS timestamp(0) LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.to_timestamp(value, 'DD.MM.YYYY HH24:MI:SS')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT value::text $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT value $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.to_char(value, 'DD.MM.YYYY HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION qoci.to_number(value text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT value::numeric $$;
-- Oracle's || skips NULL operands; NULL only when both are.
CREATE OR REPLACE FUNCTION qoci.concat_ora(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL
                    ELSE pg_catalog.textcat(coalesce(a, ''), coalesce(b, '')) END $$;
CREATE OPERATOR qoci.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = qoci.concat_ora);
-- Date arithmetic: a number is a count of days, fractions included.
CREATE OR REPLACE FUNCTION qoci.date_add_days(d timestamp, days numeric) RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$ SELECT (d + days * interval '1 day')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION qoci.date_sub_days(d timestamp, days numeric) RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$ SELECT (d - days * interval '1 day')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION qoci.days_add_date(days numeric, d timestamp) RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$ SELECT (d + days * interval '1 day')::timestamp(0) $$;
CREATE OPERATOR qoci.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = qoci.date_add_days);
CREATE OPERATOR qoci.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = qoci.date_sub_days);
CREATE OPERATOR qoci.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = qoci.days_add_date);
-- Oracle column types PostgreSQL has no name for; describe reports them by these names.
CREATE DOMAIN qoci.long AS text;
CREATE DOMAIN qoci.long_raw AS bytea;
CREATE DOMAIN qoci.raw AS bytea;
CREATE DOMAIN qoci.clob AS oid;
CREATE DOMAIN qoci.blob AS oid;
CREATE DOMAIN qoci.bfile AS text;
-- LOBs are large objects; a value replaced or a row deleted frees its object.
CREATE OR REPLACE FUNCTION qoci.empty_clob() RETURNS qoci.clob LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.lo_create(0)::qoci.clob $$;
CREATE OR REPLACE FUNCTION qoci.empty_blob() RETURNS qoci.blob LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.lo_create(0)::qoci.blob $$;
CREATE OR REPLACE FUNCTION qoci.free_lobs() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  col text;
  old_oid oid;
  new_oid oid;
BEGIN
  FOR col IN SELECT a.attname FROM pg_catalog.pg_attribute a
               JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
               JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace
              WHERE a.attrelid = TG_RELID AND a.attnum > 0 AND NOT a.attisdropped
                AND n.nspname = 'qoci' AND t.typname IN ('clob', 'blob') LOOP
    old_oid := (pg_catalog.to_jsonb(OLD) ->> col)::oid;
    new_oid := CASE WHEN TG_OP = 'UPDATE' THEN (pg_catalog.to_jsonb(NEW) ->> col)::oid END;
    IF old_oid IS NOT NULL AND old_oid IS DISTINCT FROM new_oid AND EXISTS (
        SELECT 1 FROM pg_catalog.pg_largeobject_metadata WHERE oid = old_oid) THEN
      PERFORM pg_catalog.lo_unlink(old_oid);
    END IF;
  END LOOP;
  RETURN NULL;
END $$;
-- Declared sizes PostgreSQL cannot keep (RAW(n) is bytea) and the types REF columns point at
-- (they hold text); rows go with their table.
CREATE TABLE IF NOT EXISTS qoci.column_sizes(table_oid oid, column_name name, size integer NOT NULL,
  ref_type text,
  PRIMARY KEY (table_oid, column_name));
ALTER TABLE qoci.column_sizes ADD COLUMN IF NOT EXISTS ref_type text;
GRANT SELECT, INSERT, UPDATE ON qoci.column_sizes TO PUBLIC;
ALTER TABLE qoci.column_sizes ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS column_sizes_read ON qoci.column_sizes;
CREATE POLICY column_sizes_read ON qoci.column_sizes FOR SELECT USING (true);
DROP POLICY IF EXISTS column_sizes_own ON qoci.column_sizes;
CREATE POLICY column_sizes_own ON qoci.column_sizes FOR ALL
  USING (pg_catalog.pg_has_role((SELECT relowner FROM pg_catalog.pg_class WHERE oid = table_oid),
                                'USAGE'))
  WITH CHECK (pg_catalog.pg_has_role(
    (SELECT relowner FROM pg_catalog.pg_class WHERE oid = table_oid), 'USAGE'));
-- Directory objects: where BFILE locators find their files (on the client's machine).
CREATE TABLE IF NOT EXISTS qoci.directories(name text PRIMARY KEY, path text NOT NULL);
GRANT SELECT, INSERT, UPDATE ON qoci.directories TO PUBLIC;
CREATE OR REPLACE FUNCTION qoci.bfilename(directory text, file text) RETURNS qoci.bfile LANGUAGE sql
  IMMUTABLE AS $$ SELECT (directory || '/' || file)::qoci.bfile $$;
-- ROWIDs: the 18-character extended form of object (the table), file, block and row numbers,
-- given once when a row is inserted and kept through its updates.
CREATE SEQUENCE IF NOT EXISTS qoci.rowids;
GRANT USAGE ON SEQUENCE qoci.rowids TO PUBLIC;
CREATE OR REPLACE FUNCTION qoci.base64(n bigint, width integer) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT string_agg(substr('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/',
                                 ((n >> (6 * (width - i))) & 63)::integer + 1, 1), '' ORDER BY i)
          FROM pg_catalog.generate_series(1, width) i $$;
CREATE OR REPLACE FUNCTION qoci.keep_rowid() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  n bigint;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    NEW.rowid := OLD.rowid;
  ELSE
    n := pg_catalog.nextval('qoci.rowids');
    NEW.rowid := qoci.base64(TG_RELID::bigint, 6) || qoci.base64(1, 3) ||
                 qoci.base64(n >> 16, 6) || qoci.base64(n & 65535, 3);
  END IF;
  RETURN NEW;
END $$;
-- Names as Oracle shows them: PostgreSQL's all-lower-case names upper-case.
CREATE OR REPLACE FUNCTION qoci.ora_name(n text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN n = lower(n) THEN upper(n)
                    -- a quoted name of lower-case letters, kept in upper case
                    WHEN n = pg_catalog.translate(n, 'abcdefghijklmnopqrstuvwxyz',
                                                  'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
                    THEN pg_catalog.translate(n, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ',
                                              'abcdefghijklmnopqrstuvwxyz')
                    ELSE n END $$;
CREATE OR REPLACE FUNCTION qoci.user_schema(n name) RETURNS boolean LANGUAGE sql IMMUTABLE
  AS $$ SELECT n NOT IN ('pg_catalog', 'information_schema', 'qoci', 'sys')
               AND n NOT LIKE 'pg_toast%' AND n NOT LIKE 'pg_temp%' $$;
CREATE OR REPLACE FUNCTION qoci.ora_type(t oid, typmod integer) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN tn.nspname = 'qoci' AND ty.typname = 'pls_integer' THEN 'NUMBER'
                    WHEN tn.nspname = 'qoci' THEN upper(replace(ty.typname, '_', ' '))
                    ELSE CASE ty.typname WHEN 'varchar' THEN 'VARCHAR2' WHEN 'text' THEN 'VARCHAR2'
                      WHEN 'bpchar' THEN 'CHAR' WHEN 'timestamp' THEN 'DATE' WHEN 'date' THEN 'DATE'
                      WHEN 'bytea' THEN 'RAW' WHEN 'float4' THEN 'BINARY_FLOAT'
                      WHEN 'float8' THEN 'BINARY_DOUBLE'
                      WHEN 'numeric' THEN 'NUMBER' WHEN 'int2' THEN 'NUMBER'
                      WHEN 'int4' THEN 'NUMBER' WHEN 'int8' THEN 'NUMBER'
                      ELSE upper(ty.typname) END END
        FROM pg_catalog.pg_type ty JOIN pg_catalog.pg_namespace tn ON tn.oid = ty.typnamespace
       WHERE ty.oid = t $$;
-- A package is a schema marked as one; its routines are the schema's.
CREATE TABLE IF NOT EXISTS qoci.packages(schema_name name PRIMARY KEY);
CREATE TABLE IF NOT EXISTS qoci.synonyms(
  owner text NOT NULL, synonym_name text NOT NULL, table_owner text, table_name text NOT NULL,
  db_link text, PRIMARY KEY (owner, synonym_name));
GRANT SELECT ON qoci.packages, qoci.synonyms TO PUBLIC;
GRANT INSERT, UPDATE, DELETE ON qoci.synonyms TO PUBLIC;
-- Everyone reads every synonym; a user records only his own and public ones.
ALTER TABLE qoci.synonyms ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS synonyms_read ON qoci.synonyms;
CREATE POLICY synonyms_read ON qoci.synonyms FOR SELECT USING (true);
DROP POLICY IF EXISTS synonyms_own ON qoci.synonyms;
CREATE POLICY synonyms_own ON qoci.synonyms FOR ALL
  USING (owner IN (upper(session_user::text), 'PUBLIC'))
  WITH CHECK (owner IN (upper(session_user::text), 'PUBLIC'));
-- The dictionary views the Oracle sets read; read-only, over pg_catalog.
-- Stored units the server would not compile: kept, and listed as INVALID.
CREATE TABLE IF NOT EXISTS qoci.invalid_units(
  owner text NOT NULL DEFAULT upper(session_user::text), name text NOT NULL, kind text NOT NULL,
  errors text, PRIMARY KEY (owner, name, kind));
ALTER TABLE qoci.invalid_units ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON qoci.invalid_units TO PUBLIC;
DROP POLICY IF EXISTS invalid_units_read ON qoci.invalid_units;
CREATE POLICY invalid_units_read ON qoci.invalid_units FOR SELECT USING (true);
DROP POLICY IF EXISTS invalid_units_own ON qoci.invalid_units;
CREATE POLICY invalid_units_own ON qoci.invalid_units FOR ALL
  USING (owner = upper(session_user::text)) WITH CHECK (owner = upper(session_user::text));
CREATE OR REPLACE VIEW qoci.all_objects AS
  SELECT qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(c.relname)::varchar(128) AS object_name,
         (CASE WHEN c.relkind IN ('r', 'p') THEN 'TABLE' WHEN c.relkind IN ('v', 'm') THEN 'VIEW'
               ELSE 'SEQUENCE' END)::varchar(23) AS object_type,
         'VALID'::varchar(7) AS status
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S') AND qoci.user_schema(n.nspname)
  UNION ALL
  SELECT qoci.ora_name(n.nspname), qoci.ora_name(p.proname),
         CASE WHEN p.prokind = 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, 'VALID'
    FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
   WHERE qoci.user_schema(n.nspname) AND n.nspname NOT IN (SELECT schema_name FROM qoci.packages)
  UNION ALL
  SELECT qoci.ora_name(pg_catalog.pg_get_userbyid(n.nspowner)), qoci.ora_name(n.nspname),
         'PACKAGE', 'VALID'
    FROM pg_catalog.pg_namespace n JOIN qoci.packages k ON k.schema_name = n.nspname
  UNION ALL
  SELECT owner, name, kind, 'INVALID' FROM qoci.invalid_units;
CREATE OR REPLACE VIEW qoci.all_synonyms AS
  SELECT owner::varchar(128), synonym_name::varchar(128), table_owner::varchar(128),
         table_name::varchar(128), db_link::varchar(128)
    FROM qoci.synonyms;
CREATE OR REPLACE VIEW qoci.user_synonyms AS
  SELECT synonym_name, table_owner, table_name, db_link FROM qoci.all_synonyms
   WHERE owner = qoci.ora_user();
CREATE OR REPLACE VIEW qoci.all_arguments AS
  SELECT qoci.ora_name(CASE WHEN k.schema_name IS NULL THEN n.nspname
                            ELSE pg_catalog.pg_get_userbyid(n.nspowner) END)::varchar(128) AS owner,
         qoci.ora_name(p.proname)::varchar(128) AS object_name,
         (CASE WHEN k.schema_name IS NULL THEN NULL
               ELSE qoci.ora_name(n.nspname) END)::varchar(128) AS package_name,
         -- a function's value beside its OUT parameters is its result, position 0
         (CASE WHEN a.name <> 'qoci_return' THEN qoci.ora_name(a.name) END)::varchar(128)
           AS argument_name,
         (CASE WHEN a.name = 'qoci_return' THEN 0 ELSE a.position END)::numeric AS position,
         -- OUT parameters are IN OUT on the server: the body names those that are OUT alone, at
         -- its start where the translator writes it (a text further on may be a string's)
         (CASE WHEN a.mode IN ('o', 't') OR (a.mode = 'b' AND pg_catalog.strpos(
                 coalesce(pg_catalog.substring(p.prosrc,
                   '^#variable_conflict use_column /\*qoci_out_only((?: \d+)+) \*/'), '')
                   || ' ', ' ' || a.position || ' ') > 0) THEN 'OUT'
               WHEN a.mode = 'b' THEN 'IN/OUT'
               ELSE 'IN' END)::varchar(9) AS in_out
    FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
    LEFT JOIN qoci.packages k ON k.schema_name = n.nspname
    LEFT JOIN LATERAL (
      SELECT pg_catalog.unnest(p.proargnames) AS name,
             pg_catalog.unnest(coalesce(p.proargmodes,
                                        pg_catalog.array_fill('i'::"char",
                                          ARRAY[coalesce(pg_catalog.cardinality(p.proargnames), 0)]))) AS mode,
             pg_catalog.generate_series(1, pg_catalog.cardinality(p.proargnames)) AS position
    ) a ON true
   -- the deleted indexes of a collection parameter go beside it, unseen by the caller
   WHERE qoci.user_schema(n.nspname) AND coalesce(a.name NOT LIKE 'qoci\_gone\_%', true);
CREATE OR REPLACE VIEW qoci.all_tables AS
  SELECT qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(c.relname)::varchar(128) AS table_name
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p') AND qoci.user_schema(n.nspname);
CREATE OR REPLACE VIEW qoci.user_tables AS
  SELECT qoci.ora_name(c.relname)::varchar(128) AS table_name
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p') AND qoci.user_schema(n.nspname)
     AND pg_catalog.pg_get_userbyid(c.relowner) = current_user;
CREATE OR REPLACE VIEW qoci.user_views AS
  SELECT qoci.ora_name(c.relname)::varchar(128) AS view_name,
         pg_catalog.pg_get_viewdef(c.oid) AS text,
         pg_catalog.length(pg_catalog.pg_get_viewdef(c.oid))::numeric AS text_length
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('v', 'm') AND qoci.user_schema(n.nspname)
     AND pg_catalog.pg_get_userbyid(c.relowner) = current_user
     -- the views that stand for synonyms are synonyms to the dictionary
     AND NOT EXISTS (SELECT 1 FROM qoci.synonyms s
                      WHERE s.synonym_name = qoci.ora_name(c.relname)
                        AND s.owner IN ('PUBLIC', qoci.ora_user()));
-- Column defaults and check conditions as the Oracle DDL wrote them; only a table's owner
-- records them, so no one can make the dictionary hand another user's client a text to run.
CREATE TABLE IF NOT EXISTS qoci.written_texts(
  relid oid NOT NULL, kind "char" NOT NULL, name name NOT NULL, text text NOT NULL,
  PRIMARY KEY (relid, kind, name));
GRANT SELECT ON qoci.written_texts TO PUBLIC;
CREATE OR REPLACE FUNCTION qoci.keep_written(p_rel regclass, p_kind "char",
  p_item name, p_text text)
  RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT pg_catalog.pg_has_role(session_user,
      (SELECT relowner FROM pg_catalog.pg_class WHERE oid = p_rel), 'USAGE') THEN
    RETURN;
  END IF;
  INSERT INTO qoci.written_texts AS w VALUES (p_rel, p_kind, p_item, p_text)
    ON CONFLICT (relid, kind, name) DO UPDATE SET text = EXCLUDED.text;
END $$;
CREATE OR REPLACE VIEW qoci.all_tab_columns AS
  SELECT qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(c.relname)::varchar(128) AS table_name,
         qoci.ora_name(a.attname)::varchar(128) AS column_name,
         qoci.ora_type(a.atttypid, a.atttypmod)::varchar(128) AS data_type,
         (CASE WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 THEN a.atttypmod - 4
               WHEN a.atttypid IN (1114, 1082) THEN 7 WHEN a.atttypid = 25 THEN 4000
               ELSE 22 END)::numeric AS data_length,
         (CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4 THEN ((a.atttypmod - 4) >> 16) & 65535
          END)::numeric AS data_precision,
         (CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4
               THEN (((a.atttypmod - 4) & 2047) # 1024) - 1024
          END)::numeric AS data_scale,
         (CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END)::varchar(1) AS nullable,
         a.attnum::numeric AS column_id,
         -- The default as written, without the cast the server adds to a literal.
         coalesce((SELECT w.text FROM qoci.written_texts w
                    WHERE w.relid = a.attrelid AND w.kind = 'D' AND w.name = a.attname),
                  pg_catalog.regexp_replace(pg_catalog.pg_get_expr(d.adbin, d.adrelid),
                                            '^(''.*'')::[a-z ]+$', '\1')) AS data_default
    FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
   WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'p', 'v', 'm')
     AND a.attname <> 'rowid'
     AND qoci.user_schema(n.nspname);
CREATE OR REPLACE VIEW qoci.all_constraints AS
  SELECT qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(k.conname)::varchar(128) AS constraint_name,
         (CASE k.contype WHEN 'f' THEN 'R' ELSE upper(k.contype::text) END)::varchar(1) AS constraint_type,
         qoci.ora_name(c.relname)::varchar(128) AS table_name,
         (CASE WHEN k.contype = 'f' THEN qoci.ora_name(rn.nspname) END)::varchar(128) AS r_owner,
         (SELECT qoci.ora_name(u.conname) FROM pg_catalog.pg_constraint u
           WHERE k.contype = 'f' AND u.conrelid = k.confrelid AND u.contype IN ('p', 'u')
             AND u.conindid = k.conindid LIMIT 1)::varchar(128) AS r_constraint_name,
         (CASE WHEN k.contype = 'c' THEN coalesce(
            (SELECT w.text FROM qoci.written_texts w
              WHERE w.relid = k.conrelid AND w.kind = 'C' AND w.name = k.conname),
            pg_catalog.pg_get_expr(k.conbin, k.conrelid)) END) AS search_condition,
         'ENABLED'::varchar(8) AS status
    FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class c ON c.oid = k.conrelid
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    LEFT JOIN pg_catalog.pg_class rc ON rc.oid = k.confrelid
    LEFT JOIN pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace
   WHERE k.contype IN ('p', 'u', 'f', 'c') AND qoci.user_schema(n.nspname);
CREATE OR REPLACE VIEW qoci.all_cons_columns AS
  SELECT qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(k.conname)::varchar(128) AS constraint_name,
         qoci.ora_name(c.relname)::varchar(128) AS table_name,
         qoci.ora_name(a.attname)::varchar(128) AS column_name,
         x.position::numeric AS position
    FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class c ON c.oid = k.conrelid
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    CROSS JOIN LATERAL pg_catalog.unnest(k.conkey) WITH ORDINALITY AS x(attnum, position)
    JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = x.attnum
   WHERE k.contype IN ('p', 'u', 'f', 'c') AND qoci.user_schema(n.nspname);
GRANT SELECT ON qoci.all_objects, qoci.all_synonyms, qoci.user_synonyms, qoci.all_arguments,
  qoci.all_tables, qoci.user_tables, qoci.user_views, qoci.all_tab_columns,
  qoci.all_constraints, qoci.all_cons_columns TO PUBLIC;
-- The same views under SYS, as the sets also name them.
CREATE SCHEMA IF NOT EXISTS sys;
GRANT USAGE ON SCHEMA sys TO PUBLIC;
CREATE OR REPLACE VIEW sys.all_objects AS SELECT * FROM qoci.all_objects;
CREATE OR REPLACE VIEW sys.all_synonyms AS SELECT * FROM qoci.all_synonyms;
CREATE OR REPLACE VIEW sys.user_synonyms AS SELECT * FROM qoci.user_synonyms;
CREATE OR REPLACE VIEW sys.all_arguments AS SELECT * FROM qoci.all_arguments;
CREATE OR REPLACE VIEW sys.all_tables AS SELECT * FROM qoci.all_tables;
CREATE OR REPLACE VIEW sys.user_tables AS SELECT * FROM qoci.user_tables;
CREATE OR REPLACE VIEW sys.user_views AS SELECT * FROM qoci.user_views;
CREATE OR REPLACE VIEW sys.all_tab_columns AS SELECT * FROM qoci.all_tab_columns;
CREATE OR REPLACE VIEW sys.all_constraints AS SELECT * FROM qoci.all_constraints;
CREATE OR REPLACE VIEW sys.all_cons_columns AS SELECT * FROM qoci.all_cons_columns;
GRANT SELECT ON ALL TABLES IN SCHEMA sys TO PUBLIC;
-- A view made WITH READ ONLY refuses every change of its rows.
CREATE OR REPLACE FUNCTION qoci.read_only_view() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'F2399',
    MESSAGE = 'cannot perform a DML operation on a read-only view';
END $$;
-- Nor does a view whose rows Oracle cannot pass to a table (DISTINCT, a set operation).
CREATE OR REPLACE FUNCTION qoci.unchangeable_view() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'O1732',
    MESSAGE = 'data manipulation operation not legal on this view';
END $$;
