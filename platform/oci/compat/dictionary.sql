-- The data-dictionary views report authors and the SQL editor read: a user's own tables,
-- columns, views, sequences and objects, with Oracle's type names, lengths and column order.
-- Replacing views keeps the columns of the older ones in place, so a schema installed before
-- gains these without losing what others built on it.

CREATE OR REPLACE FUNCTION qoci.ora_type(t oid, typmod integer) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN tn.nspname = 'qoci' AND ty.typname = 'timestamp_tz'
                      THEN 'TIMESTAMP(6) WITH TIME ZONE'
                    -- TIMESTAMP(n) is a domain of that digit, TIMESTAMP alone keeps 6 digits
                    WHEN tn.nspname = 'qoci' AND ty.typname ~ '^timestamp(_\d)?$'
                      THEN 'TIMESTAMP(' || coalesce(substring(ty.typname from '\d'), '6') || ')'
                    -- a PLS_INTEGER parameter, described as the NUMBER it always was
                    WHEN tn.nspname = 'qoci' AND ty.typname = 'pls_integer' THEN 'NUMBER'
                    WHEN tn.nspname = 'qoci' THEN upper(replace(ty.typname, '_', ' '))
                    ELSE CASE ty.typname WHEN 'varchar' THEN 'VARCHAR2' WHEN 'text' THEN 'VARCHAR2'
                      WHEN 'bpchar' THEN 'CHAR' WHEN 'timestamp' THEN 'DATE' WHEN 'date' THEN 'DATE'
                      WHEN 'bytea' THEN 'RAW' WHEN 'float4' THEN 'BINARY_FLOAT'
                      WHEN 'float8' THEN 'BINARY_DOUBLE'
                      WHEN 'numeric' THEN 'NUMBER' WHEN 'int2' THEN 'NUMBER'
                      WHEN 'int4' THEN 'NUMBER' WHEN 'int8' THEN 'NUMBER' WHEN 'bool' THEN 'NUMBER'
                      -- the server's zoned instant is WITH LOCAL TIME ZONE, its precision the
                      -- type's modifier
                      WHEN 'timestamptz' THEN 'TIMESTAMP(' || CASE WHEN typmod BETWEEN 0 AND 9
                        THEN typmod ELSE 6 END || ') WITH LOCAL TIME ZONE'
                      ELSE upper(ty.typname) END END
        FROM pg_catalog.pg_type ty JOIN pg_catalog.pg_namespace tn ON tn.oid = ty.typnamespace
       WHERE ty.oid = t $$;
-- Every column of a table or view once, with what the views below show of it. COLUMN_ID counts
-- the visible columns 1, 2, … as Oracle numbers them: dropped columns and the ROWID column
-- leave no gaps.
CREATE OR REPLACE VIEW qoci.tab_columns AS
  SELECT c.oid AS table_oid, c.relowner AS table_owner,
         qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(c.relname)::varchar(128) AS table_name,
         qoci.ora_name(a.attname)::varchar(128) AS column_name,
         -- a TIMESTAMP WITH TIME ZONE's precision, which its type cannot carry, is recorded, as
         -- is the binary precision of a FLOAT, a number to the server
         coalesce((SELECT CASE WHEN a.atttypid = 1700 THEN 'FLOAT'
                               ELSE 'TIMESTAMP(' || s.size || ') WITH TIME ZONE' END
                     FROM qoci.column_sizes s
                    WHERE ((tn.nspname = 'qoci' AND ty.typname = 'timestamp_tz')
                           OR a.atttypid = 1700)
                      AND s.table_oid = c.oid AND s.column_name = a.attname),
                  CASE WHEN lu.text = 'NATIONAL' AND a.atttypid = 1042 THEN 'NCHAR'
                       WHEN lu.text = 'NATIONAL' THEN 'NVARCHAR2' END,
                  CASE WHEN a.atttypid = 1186 AND a.atttypmod >= 0
                        AND (a.atttypmod >> 16) & 32767 = 6 THEN 'INTERVAL YEAR(' ||
                    coalesce((SELECT s.size FROM qoci.column_sizes s WHERE s.table_oid = c.oid
                                 AND s.column_name = a.attname), 2) || ') TO MONTH'
                       WHEN a.atttypid = 1186 THEN 'INTERVAL DAY(' ||
                    coalesce((SELECT s.size FROM qoci.column_sizes s WHERE s.table_oid = c.oid
                                 AND s.column_name = a.attname), 2) || ') TO SECOND(' ||
                    CASE WHEN a.atttypmod >= 0 AND a.atttypmod & 65535 <> 65535
                         THEN a.atttypmod & 65535 ELSE 6 END || ')' END,
                  qoci.ora_type(a.atttypid, a.atttypmod))::varchar(128) AS data_type,
         -- a length in characters takes up to four bytes each, a national one two
         (CASE WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 AND lu.text = 'NATIONAL'
                 THEN 2 * (a.atttypmod - 4)
               WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 AND lu.text = 'CHAR'
                 THEN least(4 * (a.atttypmod - 4), CASE WHEN a.atttypid = 1042 THEN 2000 ELSE 4000 END)
               WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 THEN a.atttypmod - 4
               WHEN a.atttypid = 1186 AND a.atttypmod >= 0
                AND (a.atttypmod >> 16) & 32767 = 6 THEN 5
               WHEN a.atttypid = 1186 THEN 11
               WHEN a.atttypid IN (1114, 1082) THEN 7 WHEN a.atttypid = 25 THEN 4000
               WHEN tn.nspname = 'qoci' AND ty.typname IN ('clob', 'blob', 'bfile') THEN 4000
               WHEN tn.nspname = 'qoci' AND ty.typname = 'long' THEN 0
               WHEN a.atttypid = 17 OR (tn.nspname = 'qoci' AND ty.typname = 'raw') THEN
                 coalesce((SELECT s.size FROM qoci.column_sizes s
                            WHERE s.table_oid = c.oid AND s.column_name = a.attname), 2000)
               WHEN a.atttypid = 700 THEN 4 WHEN a.atttypid = 701 THEN 8
               ELSE 22 END)::numeric AS data_length,
         (CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4 THEN ((a.atttypmod - 4) >> 16) & 65535
               WHEN a.atttypid = 1700 THEN (SELECT s.size FROM qoci.column_sizes s
                                             WHERE s.table_oid = c.oid AND s.column_name = a.attname)
               WHEN a.atttypid = 16 THEN 1 WHEN a.atttypid = 21 THEN 5 WHEN a.atttypid = 23 THEN 10
               WHEN a.atttypid = 20 THEN 19 END)::numeric AS data_precision,
         (CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4
               THEN (((a.atttypmod - 4) & 2047) # 1024) - 1024
               WHEN a.atttypid IN (16, 20, 21, 23) THEN 0 END)::numeric AS data_scale,
         (CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END)::varchar(1) AS nullable,
         (SELECT count(*) FROM pg_catalog.pg_attribute b
           WHERE b.attrelid = a.attrelid AND b.attnum > 0 AND b.attnum <= a.attnum
             AND NOT b.attisdropped AND b.attname <> 'rowid')::numeric AS column_id,
         -- The default as written, without the cast the server adds to a literal.
         coalesce((SELECT w.text FROM qoci.written_texts w
                    WHERE w.relid = a.attrelid AND w.kind = 'D' AND w.name = a.attname),
                  pg_catalog.regexp_replace(pg_catalog.pg_get_expr(d.adbin, d.adrelid),
                                            '^(''.*'')::[a-z ]+$', '\1')) AS data_default,
         (CASE WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 THEN a.atttypmod - 4
               WHEN a.atttypid = 25 THEN 4000 ELSE 0 END)::numeric AS char_length,
         -- C: the length counts characters (as the column was made), B: bytes
         (CASE WHEN a.atttypid IN (1043, 1042, 25) THEN
            CASE WHEN lu.text IN ('CHAR', 'NATIONAL') THEN 'C' ELSE 'B' END END)::varchar(1)
           AS char_used
    FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
    LEFT JOIN qoci.written_texts lu ON lu.relid = a.attrelid AND lu.kind = 'L'
                                   AND lu.name = a.attname
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_catalog.pg_type ty ON ty.oid = a.atttypid
    JOIN pg_catalog.pg_namespace tn ON tn.oid = ty.typnamespace
    LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
   WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'p', 'v', 'm')
     AND a.attname <> 'rowid'
     AND qoci.user_schema(n.nspname);
CREATE OR REPLACE VIEW qoci.all_tab_columns AS
  SELECT owner, table_name, column_name, data_type, data_length, data_precision, data_scale,
         nullable, column_id, data_default, char_length, char_used
    FROM qoci.tab_columns;
CREATE OR REPLACE VIEW qoci.user_tab_columns AS
  SELECT table_name, column_name, data_type, data_length, data_precision, data_scale,
         nullable, column_id, data_default, char_length, char_used
    FROM qoci.tab_columns
   WHERE pg_catalog.pg_get_userbyid(table_owner) = current_user;
CREATE OR REPLACE VIEW qoci.user_tables AS
  SELECT qoci.ora_name(c.relname)::varchar(128) AS table_name,
         'USERS'::varchar(30) AS tablespace_name,
         (CASE WHEN c.reltuples >= 0 THEN c.reltuples END)::numeric AS num_rows,
         (CASE WHEN c.relpersistence = 't' THEN 'Y' ELSE 'N' END)::varchar(1) AS temporary,
         'VALID'::varchar(8) AS status
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p') AND qoci.user_schema(n.nspname)
     AND pg_catalog.pg_get_userbyid(c.relowner) = current_user;
-- LAST_NUMBER is the next value the sequence gives. The server's largest value stands for
-- Oracle's, which an ascending sequence without MAXVALUE (or with Oracle's largest) goes up to.
CREATE OR REPLACE VIEW qoci.user_sequences AS
  SELECT qoci.ora_name(s.sequencename)::varchar(128) AS sequence_name,
         s.min_value::numeric AS min_value,
         (CASE WHEN s.max_value = 9223372036854775807 THEN 9999999999999999999999999999
               ELSE s.max_value END)::numeric AS max_value,
         s.increment_by::numeric AS increment_by,
         (CASE WHEN s.cycle THEN 'Y' ELSE 'N' END)::varchar(1) AS cycle_flag,
         'N'::varchar(1) AS order_flag, s.cache_size::numeric AS cache_size,
         coalesce(s.last_value + s.increment_by, s.start_value)::numeric AS last_number
    FROM pg_catalog.pg_sequences s
   WHERE qoci.user_schema(s.schemaname) AND s.sequenceowner = current_user;
CREATE OR REPLACE VIEW qoci.user_objects AS
  SELECT qoci.ora_name(c.relname)::varchar(128) AS object_name,
         NULL::varchar(128) AS subobject_name, c.oid::bigint::numeric AS object_id,
         (CASE WHEN c.relkind IN ('r', 'p', 'i') THEN c.oid::bigint END)::numeric AS data_object_id,
         (CASE c.relkind WHEN 'r' THEN 'TABLE' WHEN 'p' THEN 'TABLE' WHEN 'v' THEN 'VIEW'
               WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'i' THEN 'INDEX'
               ELSE 'SEQUENCE' END)::varchar(23) AS object_type,
         'VALID'::varchar(7) AS status,
         (CASE WHEN c.relpersistence = 't' THEN 'Y' ELSE 'N' END)::varchar(1) AS temporary
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p', 'v', 'm', 'i', 'S') AND qoci.user_schema(n.nspname)
     AND pg_catalog.pg_get_userbyid(c.relowner) = current_user
     AND NOT EXISTS (SELECT 1 FROM qoci.synonyms s
                      WHERE c.relkind = 'v' AND s.synonym_name = qoci.ora_name(c.relname)
                        AND s.owner IN ('PUBLIC', qoci.ora_user()))
  UNION ALL
  SELECT qoci.ora_name(p.proname), NULL, p.oid::bigint::numeric, NULL,
         CASE WHEN p.prokind = 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, 'VALID', 'N'
    FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
   WHERE qoci.user_schema(n.nspname) AND pg_catalog.pg_get_userbyid(p.proowner) = current_user
     AND n.nspname NOT IN (SELECT schema_name FROM qoci.packages)
     AND p.proname NOT LIKE 'qoci\_%'
     -- a collection type's constructor is the type's own
     AND NOT EXISTS (SELECT 1 FROM qoci.object_types t
                      WHERE t.owner = qoci.ora_user() AND t.name = qoci.ora_name(p.proname))
  UNION ALL
  SELECT t.name, NULL, t.pg_type::oid::bigint::numeric, NULL, 'TYPE', 'VALID', 'N'
    FROM qoci.object_types t WHERE t.owner = qoci.ora_user()
  UNION ALL
  -- A package is a schema of its own; its body, the routines written into it.
  SELECT qoci.ora_name(n.nspname), NULL, n.oid::bigint::numeric, NULL, k.kind, 'VALID', 'N'
    FROM pg_catalog.pg_namespace n JOIN qoci.packages p ON p.schema_name = n.nspname
   CROSS JOIN (VALUES ('PACKAGE'), ('PACKAGE BODY')) k(kind)
   WHERE pg_catalog.pg_get_userbyid(n.nspowner) = current_user
     AND (k.kind = 'PACKAGE'
          OR EXISTS (SELECT 1 FROM pg_catalog.pg_proc r WHERE r.pronamespace = n.oid))
     AND NOT EXISTS (SELECT 1 FROM qoci.invalid_units u
                      WHERE u.owner = qoci.ora_user() AND u.name = qoci.ora_name(n.nspname)
                        AND u.kind = k.kind)
  UNION ALL
  SELECT name, NULL, NULL, NULL, kind, 'INVALID', 'N' FROM qoci.invalid_units
   WHERE owner = qoci.ora_user();
GRANT SELECT ON qoci.tab_columns, qoci.user_tab_columns, qoci.user_sequences, qoci.user_objects
  TO PUBLIC;
CREATE OR REPLACE VIEW sys.user_tab_columns AS SELECT * FROM qoci.user_tab_columns;
CREATE OR REPLACE VIEW sys.user_sequences AS SELECT * FROM qoci.user_sequences;
CREATE OR REPLACE VIEW sys.user_objects AS SELECT * FROM qoci.user_objects;
CREATE OR REPLACE VIEW sys.all_tab_columns AS SELECT * FROM qoci.all_tab_columns;
CREATE OR REPLACE VIEW sys.user_tables AS SELECT * FROM qoci.user_tables;
GRANT SELECT ON sys.user_tab_columns, sys.user_sequences, sys.user_objects TO PUBLIC;
