-- The dictionary views of keys and indexes that field pickers and designers read: constraints
-- with their columns, and indexes with theirs, for the user's tables and for all of them.

CREATE OR REPLACE FUNCTION qoci.own_table(owner text, table_name text) RETURNS boolean LANGUAGE sql
  STABLE
  AS $$ SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_class c
                         JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                        WHERE qoci.ora_name(c.relname) = table_name
                          AND qoci.ora_name(n.nspname) = owner
                          AND pg_catalog.pg_get_userbyid(c.relowner) = current_user) $$;
CREATE OR REPLACE VIEW qoci.user_constraints AS
  SELECT * FROM qoci.all_constraints k WHERE qoci.own_table(k.owner, k.table_name);
CREATE OR REPLACE VIEW qoci.user_cons_columns AS
  SELECT * FROM qoci.all_cons_columns k WHERE qoci.own_table(k.owner, k.table_name);
CREATE OR REPLACE VIEW qoci.index_columns AS
  SELECT i.indexrelid AS index_oid, c.relowner AS table_owner_oid,
         qoci.ora_name(n.nspname)::varchar(128) AS owner,
         qoci.ora_name(ic.relname)::varchar(128) AS index_name,
         qoci.ora_name(c.relname)::varchar(128) AS table_name,
         qoci.ora_name(a.attname)::varchar(128) AS column_name,
         x.position::numeric AS column_position,
         (CASE WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 THEN a.atttypmod - 4
               WHEN a.atttypid IN (1114, 1082) THEN 7 ELSE 22 END)::numeric AS column_length,
         (CASE WHEN (i.indoption[x.position - 1] & 1) = 1 THEN 'DESC' ELSE 'ASC' END)::varchar(4)
           AS descend,
         (CASE WHEN i.indisunique THEN 'UNIQUE' ELSE 'NONUNIQUE' END)::varchar(9) AS uniqueness
    FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid
    JOIN pg_catalog.pg_class c ON c.oid = i.indrelid
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    CROSS JOIN LATERAL pg_catalog.unnest(i.indkey::int2[]) WITH ORDINALITY AS x(attnum, position)
    JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = x.attnum
   WHERE qoci.user_schema(n.nspname)
     -- the index that keeps ROWIDs unique is the library's own
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute r
                      WHERE r.attrelid = i.indrelid AND r.attname = 'rowid'
                        AND r.attnum = ANY (i.indkey::int2[]));
CREATE OR REPLACE VIEW qoci.all_ind_columns AS
  SELECT owner AS index_owner, index_name, owner AS table_owner, table_name, column_name,
         column_position, column_length, descend
    FROM qoci.index_columns;
CREATE OR REPLACE VIEW qoci.user_ind_columns AS
  SELECT index_name, table_name, column_name, column_position, column_length, descend
    FROM qoci.index_columns
   WHERE pg_catalog.pg_get_userbyid(table_owner_oid) = current_user;
CREATE OR REPLACE VIEW qoci.all_indexes AS
  SELECT DISTINCT owner, index_name, 'NORMAL'::varchar(27) AS index_type,
         owner AS table_owner, table_name, 'TABLE'::varchar(11) AS table_type, uniqueness,
         'VALID'::varchar(8) AS status
    FROM qoci.index_columns;
CREATE OR REPLACE VIEW qoci.user_indexes AS
  SELECT DISTINCT index_name, 'NORMAL'::varchar(27) AS index_type, owner AS table_owner,
         table_name, 'TABLE'::varchar(11) AS table_type, uniqueness, 'VALID'::varchar(8) AS status
    FROM qoci.index_columns
   WHERE pg_catalog.pg_get_userbyid(table_owner_oid) = current_user;
GRANT SELECT ON qoci.user_constraints, qoci.user_cons_columns, qoci.index_columns,
  qoci.all_ind_columns, qoci.user_ind_columns, qoci.all_indexes, qoci.user_indexes TO PUBLIC;
CREATE OR REPLACE VIEW sys.user_constraints AS SELECT * FROM qoci.user_constraints;
CREATE OR REPLACE VIEW sys.user_cons_columns AS SELECT * FROM qoci.user_cons_columns;
CREATE OR REPLACE VIEW sys.all_ind_columns AS SELECT * FROM qoci.all_ind_columns;
CREATE OR REPLACE VIEW sys.user_ind_columns AS SELECT * FROM qoci.user_ind_columns;
CREATE OR REPLACE VIEW sys.all_indexes AS SELECT * FROM qoci.all_indexes;
CREATE OR REPLACE VIEW sys.user_indexes AS SELECT * FROM qoci.user_indexes;
GRANT SELECT ON sys.user_constraints, sys.user_cons_columns, sys.all_ind_columns,
  sys.user_ind_columns, sys.all_indexes, sys.user_indexes TO PUBLIC;
