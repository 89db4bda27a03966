-- What a translated block calls as it runs: the attributes of an explicit cursor, the
-- procedures and functions it declares, and statements held in variables (EXECUTE IMMEDIATE,
-- OPEN FOR).

-- An attribute of an explicit cursor that is not open is Oracle's INVALID_CURSOR.
CREATE OR REPLACE FUNCTION qoci.open_cursor_attribute(open boolean, value anyelement)
  RETURNS anyelement LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF NOT coalesce(open, false) THEN
    RAISE EXCEPTION USING ERRCODE = 'O1001', MESSAGE = 'invalid cursor';
  END IF;
  RETURN value;
END $$;
-- The procedures and functions a block or a stored unit declares, made in the session's
-- temporary schema as it starts, unless they are there already: their names start with a
-- prefix of their text's own.
CREATE OR REPLACE FUNCTION qoci.make_routines(prefix text, texts text[]) RETURNS boolean
  LANGUAGE plpgsql AS $$
DECLARE
  t text;
BEGIN
  IF EXISTS (SELECT FROM pg_catalog.pg_proc p
              WHERE p.pronamespace = pg_catalog.pg_my_temp_schema()
                AND pg_catalog.starts_with(p.proname::text, prefix)) THEN
    RETURN true;
  END IF;
  FOREACH t IN ARRAY texts LOOP
    EXECUTE t;
  END LOOP;
  RETURN true;
END $$;
-- The session's routines of blocks that take the type named: they go before it, as a block's
-- subprograms hold no type of the schema once the block has run.
CREATE OR REPLACE FUNCTION qoci.forget_block_routines(type_name text) RETURNS void
  LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT DISTINCT p.oid::regprocedure AS routine, p.prokind
             FROM pg_catalog.pg_proc p
             JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_proc'::regclass
                  AND d.objid = p.oid AND d.refclassid = 'pg_catalog.pg_type'::regclass
            WHERE p.pronamespace = pg_catalog.pg_my_temp_schema()
              AND d.refobjid = pg_catalog.to_regtype(type_name) LOOP
    EXECUTE CASE WHEN r.prokind = 'p' THEN 'DROP PROCEDURE ' ELSE 'DROP FUNCTION ' END ||
            r.routine::text;
  END LOOP;
END $$;
-- A statement held in a variable, for EXECUTE IMMEDIATE and OPEN FOR: its :names become the
-- server's $1, $2, ... in the order they stand, as Oracle binds them by place, and the INTO list
-- of its RETURNING goes, the caller's INTO taking the returned row. The text is the author's
-- own statement, run as written; its values stay binds.
CREATE OR REPLACE FUNCTION qoci.dynamic_sql(q text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  result text := '';
  c text;
  i integer := 1;
  n integer := pg_catalog.length(q);
  k integer := 0;
  quote text := '';
  j integer;
BEGIN
  IF q IS NULL OR q = '' THEN
    RAISE EXCEPTION USING ERRCODE = 'O6535',
      MESSAGE = 'statement string in EXECUTE IMMEDIATE is NULL or 0 length';
  END IF;
  IF q !~ '\S' THEN
    RAISE EXCEPTION USING ERRCODE = 'O0900', MESSAGE = 'invalid SQL statement';
  END IF;
  IF q ~* '^\s*(begin|declare)\M' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: EXECUTE IMMEDIATE of a PL/SQL block held in a variable';
  END IF;
  -- A definition commits before it runs (the client ends the transaction at the block's end).
  IF q ~* '^\s*(create|alter|drop|truncate|grant|revoke|rename|comment|purge|analyze)\M'
     AND q !~* '^\s*alter\s+session\M' THEN
    RAISE NOTICE 'qoci: end of transaction: commit';
  END IF;
  WHILE i <= n LOOP
    c := pg_catalog.substr(q, i, 1);
    IF quote <> '' THEN
      IF c = quote THEN quote := ''; END IF;
      result := result || c;
    ELSIF c = '''' OR c = '"' THEN
      quote := c;
      result := result || c;
    ELSIF c = ':' AND pg_catalog.substr(q, i + 1, 1) ~ '[A-Za-z0-9_]' THEN
      j := i + 1;
      WHILE j <= n AND pg_catalog.substr(q, j, 1) ~ '[A-Za-z0-9_$#]' LOOP
        j := j + 1;
      END LOOP;
      k := k + 1;
      result := result || '$' || k;
      i := j - 1;
    ELSE
      result := result || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN pg_catalog.regexp_replace(
    result, '(\mreturning\M.*)\s\minto\M\s*\$\d+(\s*,\s*\$\d+)*\s*$', '\1', 'i');
END $$;
-- Whether a statement held in a variable locks the rows it reads (FOR UPDATE outside its
-- quotes and comments): a cursor opened for it reads forward only, and not past a COMMIT.
CREATE OR REPLACE FUNCTION qoci.locks_rows(q text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.regexp_replace(q, '''[^'']*''|"[^"]*"|--[^\n]*|/\*([^*]|\*+[^*/])*\*+/',
                                   ' ', 'g') ~* '\mfor\s+update\M'
$$;
-- EXECUTE IMMEDIATE whose USING gives fewer values than its text has placeholders (each is
-- bound by place), or more.
CREATE OR REPLACE FUNCTION qoci.dynamic_binds_refused(places integer, given integer)
  RETURNS text LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF given < places THEN
    RAISE EXCEPTION USING ERRCODE = 'O1008', MESSAGE = 'not all variables bound';
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'O1006', MESSAGE = 'bind variable does not exist';
END $$;
-- A row inserted through an inline view WITH CHECK OPTION must be one the view shows.
CREATE OR REPLACE FUNCTION qoci.check_option(shown boolean) RETURNS boolean
  LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF shown IS NOT TRUE THEN
    RAISE EXCEPTION USING ERRCODE = 'O1402', MESSAGE = 'view WITH CHECK OPTION where-clause violation';
  END IF;
  RETURN true;
END $$;
-- The entry of a stored routine that runs as a transaction of its own. The client calls it in a
-- second session of its login, made ready for that one call; reached any other way (from SQL, a
-- trigger, another routine, or a block the client cannot split at the call) it is refused.
CREATE OR REPLACE FUNCTION qoci.autonomous_entry() RETURNS boolean LANGUAGE plpgsql AS $$
BEGIN
  IF pg_catalog.current_setting('qoci.autonomous', true) IS DISTINCT FROM 'ready' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: an autonomous transaction started from SQL, a trigger, '
                'an exception handler, a query loop or another routine';
  END IF;
  PERFORM pg_catalog.set_config('qoci.autonomous', 'taken', false);
  RETURN true;
END $$;
-- Settings of another session of the same login given to this one, each that it takes.
CREATE OR REPLACE FUNCTION qoci.take_settings(names text[], settings text[]) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  FOR k IN 1 .. coalesce(pg_catalog.array_length(names, 1), 0) LOOP
    BEGIN
      PERFORM pg_catalog.set_config(names[k], settings[k], false);
    EXCEPTION WHEN OTHERS THEN
      NULL;  -- one this session may not set keeps its own value
    END;
  END LOOP;
END $$;
