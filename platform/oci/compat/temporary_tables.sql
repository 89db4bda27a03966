-- Global temporary tables: Oracle's definition belongs to the schema and every session sees it,
-- while each session has rows of its own. The session that creates one has the server's
-- temporary table; its definition is kept here, and a view of the same name in the schema makes
-- the table in any other session the first time it is read or written there (the session's
-- temporary table then hides the view, as the temporary schema is searched first). Text is
-- joined by the server's own || here, which gives NULL for NULL.

CREATE TABLE IF NOT EXISTS qoci.temporary_tables(
  view_oid oid PRIMARY KEY,
  table_name name NOT NULL,
  definition text[] NOT NULL);
GRANT SELECT ON qoci.temporary_tables TO PUBLIC;
-- Only the owner of the view keeps or forgets the definition its readers' sessions run.
CREATE OR REPLACE FUNCTION qoci.keep_temporary_definition(v regclass, tname name, ddl text[])
  RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT pg_catalog.pg_has_role(session_user,
                                (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = v),
                                'MEMBER') THEN
    RAISE EXCEPTION 'must be owner of view %', v USING ERRCODE = '42501';
  END IF;
  DELETE FROM qoci.temporary_tables WHERE view_oid = v;
  IF ddl IS NOT NULL THEN
    INSERT INTO qoci.temporary_tables VALUES (v, tname, ddl);
  END IF;
END $$;
-- The session's own table of the view's definition, made the first time the session needs it.
CREATE OR REPLACE FUNCTION qoci.temporary_table(sch text, tname text) RETURNS text
  LANGUAGE plpgsql AS $$
DECLARE
  d record;
  s text;
BEGIN
  SELECT t.table_name, t.definition INTO d FROM qoci.temporary_tables t
   WHERE t.view_oid = pg_catalog.to_regclass(pg_catalog.format('%I.%I', sch, tname));
  IF NOT FOUND THEN
    RAISE EXCEPTION 'relation "%" does not exist', tname USING ERRCODE = '42P01';
  END IF;
  IF pg_catalog.to_regclass(pg_catalog.format('pg_temp.%I', d.table_name)) IS NULL THEN
    FOREACH s IN ARRAY d.definition LOOP
      EXECUTE s;
    END LOOP;
  END IF;
  RETURN d.table_name;
END $$;
CREATE OR REPLACE FUNCTION qoci.temporary_rows(sch text, tname text) RETURNS SETOF record
  LANGUAGE plpgsql AS $$
BEGIN
  RETURN QUERY EXECUTE pg_catalog.format('SELECT * FROM pg_temp.%I',
                                         qoci.temporary_table(sch, tname));
END $$;
-- Rows written through the view go to the session's table; a session that never wrote has none
-- to change or delete.
CREATE OR REPLACE FUNCTION qoci.temporary_change() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  t text := qoci.temporary_table(TG_TABLE_SCHEMA, TG_TABLE_NAME);
BEGIN
  IF TG_OP = 'INSERT' THEN
    EXECUTE pg_catalog.format('INSERT INTO pg_temp.%I SELECT ($1).*', t) USING NEW;
    RETURN NEW;
  END IF;
  RETURN NULL;
END $$;
-- Run after CREATE GLOBAL TEMPORARY TABLE: the definition of the session's new table (columns,
-- defaults, NOT NULL, constraints, indexes, what happens at COMMIT) kept for the other sessions,
-- behind a view of the name in the current schema.
CREATE OR REPLACE FUNCTION qoci.share_temporary_table(tname name, preserve boolean)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  tab oid := pg_catalog.to_regclass(pg_catalog.format('pg_temp.%I', tname));
  sch name := pg_catalog.current_schema();
  old regclass;
  cols text;
  typed text;
  ddl text[];
  r record;
BEGIN
  IF tab IS NULL OR sch IS NULL THEN
    RETURN;
  END IF;
  SELECT pg_catalog.string_agg(pg_catalog.format('%I %s', a.attname,
                                 pg_catalog.format_type(a.atttypid, a.atttypmod)), ', '
                               ORDER BY a.attnum),
         pg_catalog.string_agg(pg_catalog.format('%I %s%s%s', a.attname,
                                 pg_catalog.format_type(a.atttypid, a.atttypmod),
                                 ' DEFAULT ' OPERATOR(pg_catalog.||)
                                   pg_catalog.pg_get_expr(d.adbin, d.adrelid),
                                 CASE WHEN a.attnotnull THEN ' NOT NULL' END), ', '
                               ORDER BY a.attnum)
    INTO typed, cols
    FROM pg_catalog.pg_attribute a
    LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
   WHERE a.attrelid = tab AND a.attnum > 0 AND NOT a.attisdropped;
  ddl := ARRAY[pg_catalog.format('CREATE TEMPORARY TABLE %I (%s) ON COMMIT %s', tname, cols,
                                 CASE WHEN preserve THEN 'PRESERVE ROWS' ELSE 'DELETE ROWS' END)];
  FOR r IN SELECT c.conname, pg_catalog.pg_get_constraintdef(c.oid) AS def
             FROM pg_catalog.pg_constraint c WHERE c.conrelid = tab ORDER BY c.oid LOOP
    ddl := pg_catalog.array_append(ddl, pg_catalog.format('ALTER TABLE pg_temp.%I ADD CONSTRAINT %I %s',
                                                          tname, r.conname, r.def));
  END LOOP;
  FOR r IN SELECT pg_catalog.pg_get_indexdef(i.indexrelid) AS def FROM pg_catalog.pg_index i
            WHERE i.indrelid = tab AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c
                                                    WHERE c.conindid = i.indexrelid) LOOP
    ddl := pg_catalog.array_append(ddl, pg_catalog.regexp_replace(r.def, ' ON pg_temp_[0-9]+\.',
                                                                  ' ON pg_temp.'));
  END LOOP;
  old := pg_catalog.to_regclass(pg_catalog.format('%I.%I', sch, tname));
  IF old IS NOT NULL AND EXISTS (SELECT 1 FROM qoci.temporary_tables WHERE view_oid = old) THEN
    PERFORM qoci.keep_temporary_definition(old, tname, NULL);
    EXECUTE pg_catalog.format('DROP VIEW %I.%I', sch, tname);
  END IF;
  EXECUTE pg_catalog.format('CREATE VIEW %I.%I AS SELECT * FROM qoci.temporary_rows(%L, %L) AS r(%s)',
                            sch, tname, sch, tname, typed);
  FOR r IN SELECT a.attname, pg_catalog.pg_get_expr(d.adbin, d.adrelid) AS def
             FROM pg_catalog.pg_attrdef d
             JOIN pg_catalog.pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum
            WHERE d.adrelid = tab LOOP
    EXECUTE pg_catalog.format('ALTER VIEW %I.%I ALTER COLUMN %I SET DEFAULT %s', sch, tname,
                              r.attname, r.def);
  END LOOP;
  EXECUTE pg_catalog.format('CREATE TRIGGER qoci_temporary INSTEAD OF INSERT OR UPDATE OR DELETE '
                            'ON %I.%I FOR EACH ROW EXECUTE FUNCTION qoci.temporary_change()',
                            sch, tname);
  PERFORM qoci.keep_temporary_definition(pg_catalog.format('%I.%I', sch, tname)::regclass, tname,
                                         ddl);
END $$;
-- Run after DROP TABLE: a global temporary table's view and definition go with the table, once
-- the session's own table of the name is gone.
CREATE OR REPLACE FUNCTION qoci.forget_temporary_table(tname name) RETURNS void
  LANGUAGE plpgsql AS $$
DECLARE
  sch name := pg_catalog.current_schema();
  v regclass := pg_catalog.to_regclass(pg_catalog.format('%I.%I', sch, tname));
BEGIN
  IF v IS NULL OR pg_catalog.to_regclass(pg_catalog.format('pg_temp.%I', tname)) IS NOT NULL
     OR NOT EXISTS (SELECT 1 FROM qoci.temporary_tables WHERE view_oid = v) THEN
    RETURN;
  END IF;
  PERFORM qoci.keep_temporary_definition(v, tname, NULL);
  EXECUTE pg_catalog.format('DROP VIEW %I.%I', sch, tname);
END $$;
