-- Packages: a package is a schema its owner marks as one, and its variables keep their values
-- for the whole session; its first use runs the body's initialisation.

-- A package's variables live as long as the session, through rollbacks and handled errors as
-- well: each value is the text of a prepared statement of the session, which neither undoes
-- (the server's settings would go back with the transaction or the failed block). The package's
-- first use in the session sets their first values and runs the body's initialisation.
CREATE OR REPLACE FUNCTION qoci.package_key(pkg text, item text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT 'qoci_pkg_' || pg_catalog.md5(pkg || '.' || item) $$;
CREATE OR REPLACE FUNCTION qoci.package_read(key text, OUT present boolean, OUT value text)
  LANGUAGE plpgsql AS $$
DECLARE
  kept text;
BEGIN
  SELECT p.statement INTO kept FROM pg_catalog.pg_prepared_statements p WHERE p.name = key;
  present := kept IS NOT NULL;
  -- "PREPARE key AS SELECT 'value'::text"
  IF present THEN
    EXECUTE pg_catalog.substr(kept, pg_catalog.strpos(kept, ' AS ') + 4) INTO value;
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_write(key text, value text) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT FROM pg_catalog.pg_prepared_statements p WHERE p.name = key) THEN
    EXECUTE 'DEALLOCATE ' || key;
  END IF;
  EXECUTE 'PREPARE ' || key || ' AS SELECT ' || pg_catalog.quote_nullable(value) || '::text';
END $$;
CREATE OR REPLACE FUNCTION qoci.package_start(pkg text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  init text;
BEGIN
  IF NOT (qoci.package_read(qoci.package_key(pkg, ''))).present THEN
    -- the start's mark: what was kept beside the values of an earlier start is no more
    PERFORM qoci.package_write(qoci.package_key(pkg, ''), pg_catalog.clock_timestamp()::text);
    BEGIN
      -- the package's own first values, then the body's
      init := pg_catalog.obj_description(
        pg_catalog.to_regtype(pg_catalog.format('%I.qoci_variables', pkg)), 'pg_type');
      IF init IS NOT NULL THEN EXECUTE init; END IF;
      init := pg_catalog.obj_description(
        pg_catalog.to_regtype(pg_catalog.format('%I.qoci_exceptions', pkg)), 'pg_type');
      IF init IS NOT NULL THEN EXECUTE init; END IF;
    EXCEPTION WHEN OTHERS THEN
      -- an initialisation that failed runs again at the next use
      EXECUTE 'DEALLOCATE ' || qoci.package_key(pkg, '');
      RAISE;
    END;
  END IF;
END $$;
-- A package declared anew starts again at its next use.
CREATE OR REPLACE FUNCTION qoci.package_reset(pkg text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF (qoci.package_read(qoci.package_key(pkg, ''))).present THEN
    EXECUTE 'DEALLOCATE ' || qoci.package_key(pkg, '');
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_get(pkg text, item text) RETURNS text LANGUAGE plpgsql
  AS $$
BEGIN
  PERFORM qoci.package_start(pkg);
  RETURN (qoci.package_read(qoci.package_key(pkg, item))).value;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_set(pkg text, item text, value text) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  PERFORM qoci.package_start(pkg);
  PERFORM qoci.package_write(qoci.package_key(pkg, item), value);
END $$;
-- A package's nested table or VARRAY keeps the indexes deleted from it beside its value, under
-- the mark of the package's start: a package started again has none.
CREATE OR REPLACE FUNCTION qoci.package_gaps(pkg text, item text) RETURNS integer[]
  LANGUAGE plpgsql AS $$
DECLARE
  kept text := qoci.package_get(pkg, 'qoci_gone ' OPERATOR(pg_catalog.||) item);
BEGIN
  IF kept IS NULL OR pg_catalog.split_part(kept, '|', 1) IS DISTINCT FROM
       (qoci.package_read(qoci.package_key(pkg, ''))).value THEN
    RETURN '{}';
  END IF;
  RETURN pg_catalog.split_part(kept, '|', 2)::integer[];
END $$;
CREATE OR REPLACE FUNCTION qoci.package_set_gaps(pkg text, item text, gone integer[])
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM qoci.package_start(pkg);
  PERFORM qoci.package_set(pkg, 'qoci_gone ' OPERATOR(pg_catalog.||) item,
    (qoci.package_read(qoci.package_key(pkg, ''))).value OPERATOR(pg_catalog.||) '|'
      OPERATOR(pg_catalog.||) coalesce(gone, '{}')::text);
END $$;
-- A package's variable read whole: a collection closed up over its deleted indexes.
CREATE OR REPLACE FUNCTION qoci.package_whole(x anyarray, pkg text, item text)
  RETURNS anyarray LANGUAGE sql AS $$ SELECT qoci.gap_compact(x, qoci.package_gaps(pkg, item)) $$;
CREATE OR REPLACE FUNCTION qoci.package_whole(x anynonarray, pkg text, item text)
  RETURNS anynonarray LANGUAGE sql AS $$ SELECT x $$;
-- A package is a schema its owner marks as one.
CREATE OR REPLACE FUNCTION qoci.mark_package(pkg name) RETURNS void LANGUAGE sql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp AS $$
  INSERT INTO qoci.packages
  SELECT n.nspname FROM pg_catalog.pg_namespace n
   WHERE n.nspname = pkg AND n.nspowner = (SELECT oid FROM pg_catalog.pg_roles
                                                     WHERE rolname = session_user)
  ON CONFLICT DO NOTHING
$$;
-- A dropped package's mark goes with it: only the mark of a schema that is no more.
CREATE OR REPLACE FUNCTION qoci.unmark_package(pkg name) RETURNS void LANGUAGE sql
  SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  DELETE FROM qoci.packages p
   WHERE p.schema_name = pkg
     AND NOT EXISTS (SELECT FROM pg_catalog.pg_namespace n WHERE n.nspname = pkg)
$$;
-- DROP PACKAGE: the package (a schema marked as one) with everything in it, and its mark;
-- DROP PACKAGE BODY: the body's routines and initialisation, leaving the header's variables
-- and exceptions. Either starts the package again at its next use. shown is the name as Oracle
-- writes it.
CREATE OR REPLACE FUNCTION qoci.drop_package(pkg name, body boolean, shown text) RETURNS void
  LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  IF NOT EXISTS (SELECT FROM qoci.packages p WHERE p.schema_name = pkg) THEN
    RAISE EXCEPTION USING ERRCODE = 'O4043', MESSAGE = 'object ' || shown || ' does not exist';
  END IF;
  IF body THEN
    FOR r IN SELECT p.oid::pg_catalog.regprocedure AS routine, p.prokind
               FROM pg_catalog.pg_proc p
               JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname = pkg LOOP
      EXECUTE pg_catalog.format('DROP %s %s',
        CASE r.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, r.routine);
    END LOOP;
    EXECUTE pg_catalog.format('COMMENT ON TYPE %I.qoci_exceptions IS NULL', pkg);
  ELSE
    EXECUTE pg_catalog.format('DROP SCHEMA %I CASCADE', pkg);
    PERFORM qoci.unmark_package(pkg);
  END IF;
  PERFORM qoci.package_reset(pkg);
END $$;
-- DBMS_OUTPUT's buffer of the session: the lines PUT_LINE writes once ENABLE has been called,
-- which GET_LINE reads back in order. A line PUT begins is ended by the next PUT_LINE or
-- NEW_LINE. Kept in the session's settings as a JSON array, the unfinished line apart.
CREATE OR REPLACE FUNCTION qoci.dbms_output_enable(enabled boolean) RETURNS void
  LANGUAGE sql AS $$
  SELECT pg_catalog.set_config('qoci.output_enabled', CASE WHEN enabled THEN 'on' ELSE '' END,
                               false);
  SELECT pg_catalog.set_config('qoci.output_lines', '', false) WHERE NOT enabled;
  SELECT pg_catalog.set_config('qoci.output_partial', '', false) WHERE NOT enabled;
$$;
CREATE OR REPLACE FUNCTION qoci.dbms_output_put(line text, ends boolean) RETURNS void
  LANGUAGE plpgsql AS $$
DECLARE
  partial text := coalesce(pg_catalog.current_setting('qoci.output_partial', true), '')
                  OPERATOR(pg_catalog.||) coalesce(line, '');
  lines jsonb;
BEGIN
  IF coalesce(pg_catalog.current_setting('qoci.output_enabled', true), '') <> 'on' THEN
    RETURN;
  END IF;
  IF NOT ends THEN
    PERFORM pg_catalog.set_config('qoci.output_partial', partial, false);
    RETURN;
  END IF;
  lines := coalesce(NULLIF(pg_catalog.current_setting('qoci.output_lines', true), ''),
                    '[]')::jsonb;
  PERFORM pg_catalog.set_config('qoci.output_lines',
    (lines OPERATOR(pg_catalog.||) pg_catalog.jsonb_build_array(partial))::text, false);
  PERFORM pg_catalog.set_config('qoci.output_partial', '', false);
END $$;
-- The next line and 0, or NULL and 1 when none is left.
CREATE OR REPLACE FUNCTION qoci.dbms_output_get_line(OUT line text, OUT status integer)
  LANGUAGE plpgsql AS $$
DECLARE
  lines jsonb := coalesce(NULLIF(pg_catalog.current_setting('qoci.output_lines', true),
                                            ''), '[]')::jsonb;
BEGIN
  IF pg_catalog.jsonb_array_length(lines) = 0 THEN
    line := NULL;
    status := 1;
    RETURN;
  END IF;
  line := lines OPERATOR(pg_catalog.->>) 0;
  status := 0;
  PERFORM pg_catalog.set_config('qoci.output_lines', (lines OPERATOR(pg_catalog.-) 0)::text, false);
END $$;
