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
-- What the session shares with work of its own transaction run in its second session: the
-- package variables' values, DBMS_OUTPUT's buffer and the settings ALTER SESSION left.
CREATE OR REPLACE FUNCTION qoci.autonomous_state() RETURNS jsonb LANGUAGE sql AS $$
  SELECT pg_catalog.jsonb_build_object(
    'packages', (SELECT coalesce(pg_catalog.jsonb_object_agg(p.name,
                                   (qoci.package_read(p.name::text)).value), '{}'::jsonb)
                   FROM pg_catalog.pg_prepared_statements p
                  WHERE pg_catalog.starts_with(p.name::text, 'qoci_pkg_')),
    'output', pg_catalog.jsonb_build_array(
                coalesce(pg_catalog.current_setting('qoci.output_enabled', true), ''),
                coalesce(pg_catalog.current_setting('qoci.output_lines', true), ''),
                coalesce(pg_catalog.current_setting('qoci.output_partial', true), '')),
    'settings', (SELECT coalesce(pg_catalog.jsonb_object_agg(n, v), '{}'::jsonb)
                   FROM (SELECT name, setting FROM pg_catalog.pg_settings
                          WHERE source = 'session' AND name NOT IN ('application_name',
                                'transaction_isolation', 'transaction_read_only',
                                'transaction_deferrable')
                         UNION ALL
                         SELECT n, pg_catalog.current_setting(n, true)
                           FROM pg_catalog.unnest(ARRAY['qoci.nls_date_format',
                                'qoci.nls_date_language', 'qoci.nls_language',
                                'qoci.nls_territory', 'qoci.nls_sort', 'qoci.nls_timestamp_format',
                                'qoci.nls_timestamp_tz_format', 'qoci.nls_numeric_characters',
                                'qoci.currency', 'qoci.nls_iso_currency', 'qoci.nls_dual_currency',
                                'qoci.nls_length_semantics', 'qoci.time_zone']) n
                          WHERE pg_catalog.current_setting(n, true) IS NOT NULL) s(n, v)))
$$;
-- The state the other session left taken as this one's: its settings too where asked.
CREATE OR REPLACE FUNCTION qoci.take_autonomous_state(state jsonb, settings boolean)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  k text;
  v jsonb;
BEGIN
  IF state IS NULL THEN
    RETURN;
  END IF;
  IF settings THEN
    FOR k, v IN SELECT * FROM pg_catalog.jsonb_each(state OPERATOR(pg_catalog.->) 'settings') LOOP
      BEGIN
        PERFORM pg_catalog.set_config(k, v OPERATOR(pg_catalog.#>>) '{}', false);
      EXCEPTION WHEN OTHERS THEN
        NULL;  -- one this session may not set keeps its own value
      END;
    END LOOP;
  END IF;
  -- a package the other session did not start (or started anew) is as it left it
  FOR k IN SELECT p.name FROM pg_catalog.pg_prepared_statements p
            WHERE pg_catalog.starts_with(p.name::text, 'qoci_pkg_')
              AND NOT (state OPERATOR(pg_catalog.->) 'packages') OPERATOR(pg_catalog.?) p.name LOOP
    EXECUTE 'DEALLOCATE ' || k;
  END LOOP;
  FOR k, v IN SELECT * FROM pg_catalog.jsonb_each(state OPERATOR(pg_catalog.->) 'packages') LOOP
    PERFORM qoci.package_write(k, v OPERATOR(pg_catalog.#>>) '{}');
  END LOOP;
  PERFORM pg_catalog.set_config('qoci.output_enabled',
                                state OPERATOR(pg_catalog.->) 'output' OPERATOR(pg_catalog.->>) 0, false);
  PERFORM pg_catalog.set_config('qoci.output_lines',
                                state OPERATOR(pg_catalog.->) 'output' OPERATOR(pg_catalog.->>) 1, false);
  PERFORM pg_catalog.set_config('qoci.output_partial',
                                state OPERATOR(pg_catalog.->) 'output' OPERATOR(pg_catalog.->>) 2, false);
END $$;
-- The answers of calls of routines of their own transaction that a routine of the session
-- reached: the client makes the call in the session's second session and leaves the answer
-- here, committed, for the session that waits for it (see qoci.autonomous_entry(text[])).
CREATE UNLOGGED TABLE IF NOT EXISTS qoci.autonomous_answers(
  usr name NOT NULL DEFAULT CURRENT_USER,
  pid integer NOT NULL,
  token text NOT NULL,
  answer jsonb,
  state jsonb,
  code text,
  message text);
ALTER TABLE qoci.autonomous_answers ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, DELETE ON qoci.autonomous_answers TO PUBLIC;
-- The keys that seal each session's asks: a notice is a text any routine may raise, one that
-- runs with another owner's rights too, so the client serves only asks sealed with the key it
-- was given at logon. Each login reads only its own keys; a routine running as another user
-- can read none of them. started: the backend's start, so that a key outlives neither its
-- session nor a later one under the same pid.
CREATE UNLOGGED TABLE IF NOT EXISTS qoci.autonomous_keys(
  usr name NOT NULL DEFAULT CURRENT_USER,
  pid integer NOT NULL,
  key bytea NOT NULL,
  started timestamptz,
  PRIMARY KEY (usr, pid));
ALTER TABLE qoci.autonomous_keys ADD COLUMN IF NOT EXISTS started timestamptz;
ALTER TABLE qoci.autonomous_keys ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON qoci.autonomous_keys TO PUBLIC;
-- When the backend pid started, where this session may see it (its login's backends); null for
-- none or another user's. As the server shows it now: the view as a transaction first read it
-- would miss a session that logged on since, and take its key for an ended one.
CREATE OR REPLACE FUNCTION qoci.backend_started(pid integer) RETURNS timestamptz
  LANGUAGE sql VOLATILE AS $$
  SELECT pg_catalog.pg_stat_clear_snapshot();
  SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity($1) a
$$;
-- Whether the key of the backend pid that started then belongs to a session that has ended. A
-- key made before keys recorded their session's start belongs to a live session while a backend
-- of the login has its pid, unless that is this backend: a logon just took the pid (or the
-- second session, which makes no key).
CREATE OR REPLACE FUNCTION qoci.key_of_ended_session(pid integer, started timestamptz)
  RETURNS boolean LANGUAGE sql VOLATILE AS $$
  SELECT CASE WHEN $2 IS NULL
              THEN $1 OPERATOR(pg_catalog.=) pg_catalog.pg_backend_pid()
                   OR qoci.backend_started($1) IS NULL
              ELSE $2 IS DISTINCT FROM qoci.backend_started($1) END
$$;
-- Each user reaches only its own answers and keys, the schema's owner too (forced). A key is
-- made once by its session's logon and then stays as it is: no key is changed, none of a live
-- session taken away, none made for another backend, so code running as the login cannot put
-- another key in place of the one the client holds.
DO $$
DECLARE
  t text;
  own text;
BEGIN
  FOREACH t IN ARRAY ARRAY['answers', 'keys'] LOOP
    own := 'own_' OPERATOR(pg_catalog.||) t;
    t := 'autonomous_' OPERATOR(pg_catalog.||) t;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_policies p WHERE p.schemaname = 'qoci'
                      AND p.tablename = t AND p.policyname = own) THEN
      EXECUTE pg_catalog.format('CREATE POLICY %I ON qoci.%I USING (usr = CURRENT_USER) '
                                'WITH CHECK (usr = CURRENT_USER)', own, t);
    END IF;
    EXECUTE pg_catalog.format('ALTER TABLE qoci.%I FORCE ROW LEVEL SECURITY', t);
  END LOOP;
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_policies p WHERE p.schemaname = 'qoci'
                    AND p.tablename = 'autonomous_keys' AND p.policyname = 'keys_kept') THEN
    CREATE POLICY keys_kept ON qoci.autonomous_keys AS RESTRICTIVE FOR UPDATE USING (false);
    CREATE POLICY keys_made_once ON qoci.autonomous_keys AS RESTRICTIVE FOR INSERT
      WITH CHECK (pid OPERATOR(pg_catalog.=) pg_catalog.pg_backend_pid());
    CREATE POLICY keys_of_ended ON qoci.autonomous_keys AS RESTRICTIVE FOR DELETE
      USING (qoci.key_of_ended_session(pid, started));
  END IF;
END $$;
-- HMAC-SHA-256 of data with key: what seals asks and answer slices.
CREATE OR REPLACE FUNCTION qoci.hmac_sha256(key bytea, data bytea) RETURNS bytea
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  k bytea := key;
  inner_key bytea;
  outer_key bytea;
BEGIN
  IF pg_catalog.octet_length(k) > 64 THEN
    k := pg_catalog.sha256(k);
  END IF;
  k := k OPERATOR(pg_catalog.||) pg_catalog.decode(
         pg_catalog.repeat('00', 64 OPERATOR(pg_catalog.-) pg_catalog.octet_length(k)), 'hex');
  inner_key := k;
  outer_key := k;
  FOR i IN 0 .. 63 LOOP
    inner_key := pg_catalog.set_byte(inner_key, i,
                                     pg_catalog.get_byte(k, i) OPERATOR(pg_catalog.#) 54);
    outer_key := pg_catalog.set_byte(outer_key, i,
                                     pg_catalog.get_byte(k, i) OPERATOR(pg_catalog.#) 92);
  END LOOP;
  RETURN pg_catalog.sha256(outer_key OPERATOR(pg_catalog.||)
                           pg_catalog.sha256(inner_key OPERATOR(pg_catalog.||) data));
END $$;
-- The seal of text with the session's key (hex); label ('ask' or 'slice') keeps the seal of
-- one kind from ever passing for the other.
CREATE OR REPLACE FUNCTION qoci.ask_seal(key bytea, label text, text text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT pg_catalog.encode(qoci.hmac_sha256($1, pg_catalog.convert_to(
           $2 OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) $3, 'UTF8')), 'hex')
$$;
-- The login's keys of ended sessions go.
CREATE OR REPLACE FUNCTION qoci.forget_ended_keys() RETURNS void LANGUAGE sql AS $$
  DELETE FROM qoci.autonomous_keys k WHERE k.usr = CURRENT_USER
     AND qoci.key_of_ended_session(k.pid, k.started);
$$;
-- The key of this session's asks, made by the logon (the login's keys of ended sessions go
-- first); null where it is made already, or where the database cannot be written (a read-only
-- database, a standby: there no ask is served, and the logon goes on as usual). Functions of SQL
-- alone: the logon loads no procedural language for it.
CREATE OR REPLACE FUNCTION qoci.make_autonomous_key() RETURNS text LANGUAGE sql AS $$
  DELETE FROM qoci.autonomous_keys k WHERE k.usr = CURRENT_USER
     AND qoci.key_of_ended_session(k.pid, k.started);
  INSERT INTO qoci.autonomous_keys(pid, key, started)
    VALUES (pg_catalog.pg_backend_pid(), pg_catalog.decode(pg_catalog.replace(
              pg_catalog.gen_random_uuid()::text OPERATOR(pg_catalog.||)
              pg_catalog.gen_random_uuid()::text, '-', ''), 'hex'),
            qoci.backend_started(pg_catalog.pg_backend_pid()))
    ON CONFLICT (usr, pid) DO NOTHING
    RETURNING pg_catalog.encode(key, 'hex');
$$;
CREATE OR REPLACE FUNCTION qoci.autonomous_key() RETURNS text LANGUAGE sql AS $$
  SELECT CASE WHEN pg_catalog.current_setting('transaction_read_only') = 'off'
              THEN qoci.make_autonomous_key() END
$$;
-- The advisory lock of an ask (its ticket): 'waits' is held by the waiting session while it
-- waits, 'claim' by the second session that serves the ask, or by the waiter that gave it up.
CREATE OR REPLACE FUNCTION qoci.ask_lock(ticket text, kind text) RETURNS bigint
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT ('x' OPERATOR(pg_catalog.||) pg_catalog.substr(pg_catalog.md5(
            $2 OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) $1), 1, 16))::bit(64)::bigint
$$;
-- The second session takes the caller's state and hands the client the call to make: whether
-- the answer goes apart ('t' or 'f'), the ask's token, the call's text, then its arguments'
-- values in order.
CREATE OR REPLACE FUNCTION qoci.autonomous_prepare(asked jsonb)
  RETURNS TABLE(k bigint, v text) LANGUAGE plpgsql AS $$
DECLARE
  ticket constant text := asked OPERATOR(pg_catalog.->>) 'token';
BEGIN
  -- The ask is claimed before anything of it runs, and only while its waiter still waits (no
  -- rows: the waiter gave up, nothing is done). The claim is kept until the answer is given
  -- (qoci.ask_served), and keeps the waiter waiting.
  IF NOT pg_catalog.pg_try_advisory_lock(qoci.ask_lock(ticket, 'claim')) THEN
    RETURN;
  END IF;
  IF pg_catalog.pg_try_advisory_lock(qoci.ask_lock(ticket, 'waits')) THEN
    PERFORM pg_catalog.pg_advisory_unlock(qoci.ask_lock(ticket, 'waits'));
    PERFORM pg_catalog.pg_advisory_unlock(qoci.ask_lock(ticket, 'claim'));
    RETURN;
  END IF;
  BEGIN
    PERFORM qoci.take_autonomous_state(asked OPERATOR(pg_catalog.->) 'state', true);
    -- The waiting session sees by this name that its ask is served (see qoci.autonomous_entry).
    PERFORM pg_catalog.set_config('application_name', 'qoci:serving:' OPERATOR(pg_catalog.||)
                                  ticket, false);
  EXCEPTION WHEN OTHERS THEN
    -- (the client ends the wait: the claim must not stay with this session)
    PERFORM pg_catalog.pg_advisory_unlock(qoci.ask_lock(ticket, 'claim'));
    RAISE;
  END;
  RETURN QUERY SELECT -2::bigint, CASE WHEN asked OPERATOR(pg_catalog.->) 'apart' = 'true'::jsonb
                                      THEN 't' ELSE 'f' END
               UNION ALL
               SELECT -1::bigint, ticket
               UNION ALL
               SELECT 0::bigint, asked OPERATOR(pg_catalog.->>) 'call'
               UNION ALL
               SELECT a.o, a.x FROM pg_catalog.jsonb_array_elements_text(
                 asked OPERATOR(pg_catalog.->) 'args') WITH ORDINALITY a(x, o)
               ORDER BY 1;
END $$;
-- The second session has given its answer (or ends the ask): the claim goes.
CREATE OR REPLACE FUNCTION qoci.ask_served(ticket text) RETURNS void LANGUAGE sql AS $$
  SELECT pg_catalog.pg_advisory_unlock(qoci.ask_lock($1, 'claim'))
   WHERE EXISTS (SELECT FROM pg_catalog.pg_locks k
                  WHERE k.locktype = 'advisory' AND k.pid = pg_catalog.pg_backend_pid()
                    AND k.objsubid = 1 AND k.granted
                    AND (k.classid::bigint OPERATOR(pg_catalog.<<) 32
                         OPERATOR(pg_catalog.|) k.objid::bigint) = qoci.ask_lock($1, 'claim'));
$$;
-- The second session's answer to the session pid: the call's results (its OUT parameters by
-- name, a function's value as qoci_result), or the error it ended with; and the state it left.
CREATE OR REPLACE FUNCTION qoci.autonomous_answer(pid integer, token text, answer jsonb,
                                                  code text, message text)
  RETURNS void LANGUAGE sql AS $$
  DELETE FROM qoci.autonomous_answers a WHERE a.pid = $1 AND a.usr = CURRENT_USER;
  INSERT INTO qoci.autonomous_answers(pid, token, answer, state, code, message)
    VALUES ($1, $2, $3, qoci.autonomous_state(), $4, $5);
$$;
-- The room for a slice in a statement's text as the view keeps it (track_activity_query_size
-- less its ending zero): all but the head "/*qoci:" ticket ":" k ":" n ":" pid ":" and the tail
-- ":" seal "*/", with ten digits for each number.
CREATE OR REPLACE FUNCTION qoci.answer_slice_room() RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT s.setting::integer OPERATOR(pg_catalog.-) 141 FROM pg_catalog.pg_settings s
   WHERE s.name = 'track_activity_query_size'
$$;
-- An answer for a session whose transaction keeps its snapshot (serializable, read-only), where
-- rows committed since never show: the second session's client sends it in slices, each the
-- text of a statement of its (/*qoci:token:slice:slices:base64*/), which the waiting session
-- reads from the server's activity view (no snapshot there) and acknowledges by its
-- application name. The slices, each short enough for the view to keep whole.
CREATE OR REPLACE FUNCTION qoci.autonomous_answer_slices(token text, answer jsonb, code text,
                                                        message text)
  RETURNS TABLE(slice text) LANGUAGE sql AS $$
  WITH whole AS (
    SELECT pg_catalog.translate(pg_catalog.encode(pg_catalog.convert_to(
             pg_catalog.jsonb_build_object('answer', $2, 'state', qoci.autonomous_state(),
                                           'code', $3, 'message', $4)::text, 'UTF8'), 'base64'),
             E'\n', '') AS b64,
           qoci.answer_slice_room() AS size)
  SELECT pg_catalog.substr(w.b64, k OPERATOR(pg_catalog.*) w.size OPERATOR(pg_catalog.+) 1,
                           w.size)
    FROM whole w,
         pg_catalog.generate_series(0, pg_catalog.length(w.b64) OPERATOR(pg_catalog./) w.size
                                    OPERATOR(pg_catalog.-) CASE WHEN pg_catalog.length(w.b64)
                                    OPERATOR(pg_catalog.%) w.size = 0 THEN 1 ELSE 0 END) k
   ORDER BY k
$$;
-- The second session, its statement's text a slice: true once the caller pid has taken it
-- (its application name is the slice's mark), false where the caller waits no more.
CREATE OR REPLACE FUNCTION qoci.autonomous_slice_sent(caller integer, mark text)
  RETURNS boolean LANGUAGE plpgsql AS $$
DECLARE
  s record;
BEGIN
  FOR tries IN 1 .. 15000 LOOP
    PERFORM pg_catalog.pg_stat_clear_snapshot();
    SELECT a.application_name, a.state INTO s FROM pg_catalog.pg_stat_activity a
     WHERE a.pid = caller;
    IF NOT FOUND OR s.state IS DISTINCT FROM 'active' THEN
      RETURN false;
    END IF;
    IF s.application_name = 'qoci:' OPERATOR(pg_catalog.||) mark THEN
      RETURN true;
    END IF;
    PERFORM pg_catalog.pg_sleep(0.002);
  END LOOP;
  RETURN false;
END $$;
-- The waiting session: takes the next slice of the answer to ticket where the second session
-- shows it (slices: those taken so far); the answer, once every slice is in. A slice is taken
-- only from the backend it names, of the login, sealed with the session's key over this
-- backend, the ticket, its place and its text: another user's session shows none it can forge.
-- The key is read here, never passed: an argument's value can stand in a logged plan.
DROP FUNCTION IF EXISTS qoci.autonomous_slice_taken(text, bytea, text[]);
CREATE OR REPLACE FUNCTION qoci.autonomous_slice_taken(ticket text, INOUT slices text[],
                                                      OUT answer jsonb, OUT state jsonb,
                                                      OUT code text, OUT message text)
  LANGUAGE plpgsql AS $$
DECLARE
  shown record;
  fields text[];
  whole jsonb;
  wanted integer := coalesce(pg_catalog.array_length(slices, 1), 0) + 1;
  sealed boolean := false;
  sealkey bytea;
BEGIN
  IF NOT pg_catalog.pg_is_in_recovery() THEN
    SELECT k.key INTO sealkey FROM qoci.autonomous_keys k
     WHERE k.usr = CURRENT_USER AND k.pid = pg_catalog.pg_backend_pid();
  END IF;
  IF sealkey IS NULL THEN
    RETURN;
  END IF;
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  FOR shown IN SELECT a.pid, a.query FROM pg_catalog.pg_stat_activity a
   WHERE a.pid <> pg_catalog.pg_backend_pid() AND a.state = 'active'
     AND a.usename = SESSION_USER
     AND pg_catalog.starts_with(a.query, '/*qoci:' OPERATOR(pg_catalog.||) ticket
                                OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) wanted
                                OPERATOR(pg_catalog.||) ':') LOOP
    fields := pg_catalog.regexp_match(shown.query,
      '^/\*qoci:[0-9a-f]+:([0-9]+):([0-9]+):([0-9]+):([A-Za-z0-9+/=]*):([0-9a-f]{64})\*/');
    sealed := fields IS NOT NULL AND fields[3] = shown.pid::text AND fields[5] = qoci.ask_seal(
      sealkey, 'slice', pg_catalog.concat_ws(':', pg_catalog.pg_backend_pid(), ticket, fields[1],
                                             fields[2], fields[3], fields[4]));
    EXIT WHEN sealed;
  END LOOP;
  IF NOT sealed THEN
    RETURN;
  END IF;
  slices := pg_catalog.array_append(slices, fields[4]);
  PERFORM pg_catalog.set_config('application_name', 'qoci:' OPERATOR(pg_catalog.||) ticket
                                OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) wanted, false);
  IF wanted < fields[2]::integer THEN
    RETURN;
  END IF;
  whole := pg_catalog.convert_from(pg_catalog.decode(pg_catalog.array_to_string(slices, ''),
                                                     'base64'), 'UTF8')::jsonb;
  answer := coalesce(whole OPERATOR(pg_catalog.->) 'answer', '{}'::jsonb);
  state := whole OPERATOR(pg_catalog.->) 'state';
  code := whole OPERATOR(pg_catalog.->>) 'code';
  message := whole OPERATOR(pg_catalog.->>) 'message';
END $$;
-- The procedure that holds the body of a function of its own transaction (routine: the
-- function's name as stored): qoci_auto_ and the name, or where that would pass the server's
-- 63 bytes (and be cut, alike for two long names), qoci_auto_ and the name's md5.
CREATE OR REPLACE FUNCTION qoci.own_transaction_body(routine name) RETURNS name
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT (CASE WHEN pg_catalog.octet_length($1::text) OPERATOR(pg_catalog.<=) 53
               THEN 'qoci_auto_' OPERATOR(pg_catalog.||) $1::text
               ELSE 'qoci_auto_' OPERATOR(pg_catalog.||) pg_catalog.md5($1::text) END)::name
$$;
-- The procedure that holds the body of the function f where f runs as a transaction of its own
-- (null for none): of f's schema and name, its arguments first; the fewest such.
CREATE OR REPLACE FUNCTION qoci.own_transaction_body_of(f oid) RETURNS oid
  LANGUAGE sql STABLE AS $$
  SELECT a.oid FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_proc a
      ON a.pronamespace = p.pronamespace AND a.prokind = 'p'
     AND a.proname = qoci.own_transaction_body(p.proname)
     AND (p.pronargs = 0 OR pg_catalog.starts_with(
           a.proargtypes::text OPERATOR(pg_catalog.||) ' ',
           p.proargtypes::text OPERATOR(pg_catalog.||) ' '))
   WHERE p.oid = $1 AND p.prokind = 'f'
   ORDER BY a.pronargs LIMIT 1
$$;
-- Where a function goes, the procedure of its body goes with it (schema: where the function
-- was, empty where the name was not qualified: then the first schema of the search path that
-- holds a body procedure left without its function, where the server found the function;
-- routine: its name as stored). A body procedure that a function of the name still left there
-- uses stays, and so does one the user may not drop: the function's own drop never fails for it.
CREATE OR REPLACE FUNCTION qoci.forget_own_transaction_body(schema text, routine name)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r record;
  place name;
BEGIN
  FOR r IN SELECT a.oid::pg_catalog.regprocedure AS body, n.nspname
             FROM pg_catalog.pg_proc a JOIN pg_catalog.pg_namespace n ON n.oid = a.pronamespace
             LEFT JOIN LATERAL pg_catalog.array_position(pg_catalog.current_schemas(false),
                                                         n.nspname::text) o(at) ON true
            WHERE a.prokind = 'p' AND a.proname = qoci.own_transaction_body(routine)
              AND pg_catalog.pg_has_role(a.proowner, 'USAGE')
              AND CASE WHEN NULLIF(schema, '') IS NULL THEN o.at IS NOT NULL
                       ELSE n.nspname = schema END
              AND NOT EXISTS (SELECT FROM pg_catalog.pg_proc p
                               WHERE p.pronamespace = a.pronamespace AND p.proname = routine
                                 AND qoci.own_transaction_body_of(p.oid) = a.oid)
            ORDER BY o.at LOOP
    EXIT WHEN place IS NOT NULL AND place <> r.nspname;
    place := r.nspname;
    BEGIN
      EXECUTE 'DROP PROCEDURE ' OPERATOR(pg_catalog.||) r.body::text;
    EXCEPTION WHEN OTHERS THEN
      NULL;  -- (one still in use elsewhere) it stays, never called without its function
    END;
  END LOOP;
END $$;
-- The waiter ends its wait: the ask is its, never served later (false where the second
-- session claimed it first). The wait's mark goes before the claim, so that a claim made once
-- the claim is free finds no waiter.
CREATE OR REPLACE FUNCTION qoci.ask_abandoned(ticket text) RETURNS boolean
  LANGUAGE plpgsql AS $$
DECLARE
  mine boolean := pg_catalog.pg_try_advisory_lock(qoci.ask_lock(ticket, 'claim'));
BEGIN
  PERFORM pg_catalog.pg_advisory_unlock(qoci.ask_lock(ticket, 'waits'));
  IF mine THEN
    PERFORM pg_catalog.pg_advisory_unlock(qoci.ask_lock(ticket, 'claim'));
  END IF;
  RETURN mine;
END $$;
-- The entry of a stored routine of its own transaction, given its arguments' values. Where the
-- client made this session ready for the call, the routine runs here (NULL). Reached from
-- another routine or a block of the session, the routine asks the client to make the call in
-- the session's second session (a notice the client serves while this session waits), waits
-- for the answer, takes what the call left (package variables, DBMS_OUTPUT lines) and gives
-- back its OUT parameters' values and a function's value (a JSON object by name). Reached in
-- the second session itself it is refused; reached as another user than the login (through a
-- routine running with its owner's rights) too, whether a procedure, a function or a trigger
-- asks. The ask goes sealed with the session's key, which only the login can read: the client
-- runs nothing it cannot check.
CREATE OR REPLACE FUNCTION qoci.autonomous_entry(args text[]) RETURNS jsonb
  LANGUAGE plpgsql AS $$
DECLARE
  stack text;
  line text;
  frame text;
  routine regprocedure;
  frames integer := 0;
  r record;
  call text;
  ticket text;
  got record;
  waited integer := 0;
  blocked integer;
  sealkey bytea;
  seq bigint;
  asked text;
  apart boolean;
  slices text[] := '{}';
  named text;
  served timestamptz;
  settled boolean := false;
  refused constant text := 'unimplemented feature: an autonomous transaction started from SQL, '
                           'a trigger or another autonomous transaction';
BEGIN
  IF pg_catalog.current_setting('qoci.autonomous', true) = 'ready' THEN
    PERFORM pg_catalog.set_config('qoci.autonomous', 'taken', false);
    RETURN NULL;
  END IF;
  IF pg_catalog.current_setting('qoci.second_session', true) = 'on' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001', MESSAGE = refused;
  END IF;
  IF pg_catalog.current_setting('qoci.asks', true) IS DISTINCT FROM 'on' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: an autonomous transaction reached in a session of '
                'another client';
  END IF;
  -- Reached through a routine that runs with another user's rights, the call would run with
  -- the login's in the second session.
  IF CURRENT_USER OPERATOR(pg_catalog.<>) SESSION_USER THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: an autonomous transaction reached through a routine '
                'that runs with the rights of another user';
  END IF;
  -- (a standby keeps no key: its unlogged tables cannot be read)
  IF NOT pg_catalog.pg_is_in_recovery() THEN
    SELECT k.key INTO sealkey FROM qoci.autonomous_keys k
     WHERE k.usr = CURRENT_USER AND k.pid = pg_catalog.pg_backend_pid();
  END IF;
  IF sealkey IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: an autonomous transaction reached in a session of '
                'another client';
  END IF;
  -- Who called: the routine, the frame of the server's context after this entry's own.
  GET DIAGNOSTICS stack = PG_CONTEXT;
  FOREACH line IN ARRAY pg_catalog.string_to_array(stack, E'\n') LOOP
    IF pg_catalog.starts_with(line, 'PL/pgSQL function ') THEN
      frame := pg_catalog.substring(line, '^PL/pgSQL function (.*) line [0-9]+');
      frames := frames + 1;
      IF frame IS NULL OR frames = 1 THEN
        CONTINUE;  -- this entry's own
      END IF;
      -- (a DO block's frame names no routine: refused below)
      IF frame OPERATOR(pg_catalog.~) '^.+\(.*\)$' THEN
        routine := pg_catalog.to_regprocedure(frame);
      END IF;
      EXIT;
    END IF;
  END LOOP;
  -- (proargtypes counts from 0) A function or trigger of its own transaction asks for the
  -- procedure made of its body (qoci_auto_ and its name, its arguments first); reached from a
  -- query, a trigger or an expression alike, as whatever the session runs comes from its client.
  SELECT n.nspname, c.proname, c.prokind,
         coalesce(c.proallargtypes, c.proargtypes::oid[]) AS types
    INTO r
    FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
    LEFT JOIN pg_catalog.pg_proc a ON a.oid = qoci.own_transaction_body_of(p.oid)
    CROSS JOIN LATERAL (SELECT coalesce(a.proname, p.proname) AS proname,
                               coalesce(a.prokind, p.prokind) AS prokind,
                               CASE WHEN a.proname IS NULL THEN p.proallargtypes
                                    ELSE a.proallargtypes END AS proallargtypes,
                               CASE WHEN a.proname IS NULL THEN p.proargtypes
                                    ELSE a.proargtypes END AS proargtypes) c
   WHERE p.oid = routine;
  IF routine IS NULL OR NOT FOUND OR r.prokind <> 'p' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001', MESSAGE = refused;
  END IF;
  -- a block's own procedure: the client makes it in the second session from its own text of
  -- the block
  IF r.nspname LIKE 'pg\_temp\_%' THEN
    r.nspname := 'pg_temp';
  END IF;
  -- The answer is read as committed rows, which a transaction that keeps its snapshot never
  -- sees: there it comes apart, in the text of the second session's statements.
  apart := pg_catalog.current_setting('transaction_isolation') <> 'read committed';
  IF apart AND qoci.answer_slice_room() < 16 THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: an autonomous transaction called in a serializable or '
                'read-only transaction where track_activity_query_size is below 157';
  END IF;
  named := pg_catalog.current_setting('application_name');
  call := (CASE WHEN r.prokind = 'p' THEN 'CALL ' ELSE 'SELECT ' END) OPERATOR(pg_catalog.||)
          pg_catalog.format('%I.%I(', r.nspname, r.proname);
  FOR k IN 1 .. coalesce(pg_catalog.array_length(args, 1), 0) LOOP
    call := call OPERATOR(pg_catalog.||) CASE WHEN k > 1 THEN ', ' ELSE '' END
            OPERATOR(pg_catalog.||) '$' OPERATOR(pg_catalog.||) k OPERATOR(pg_catalog.||) '::'
            OPERATOR(pg_catalog.||) pg_catalog.format_type(
              r.types[k - 1 OPERATOR(pg_catalog.+) pg_catalog.array_lower(r.types, 1)], NULL);
  END LOOP;
  call := call OPERATOR(pg_catalog.||) ')' OPERATOR(pg_catalog.||)
          CASE WHEN r.prokind = 'p' THEN '' ELSE ' AS qoci_result' END;
  ticket := pg_catalog.md5(pg_catalog.pg_backend_pid()::text OPERATOR(pg_catalog.||)
                          pg_catalog.clock_timestamp()::text OPERATOR(pg_catalog.||)
                          pg_catalog.random()::text);
  asked := pg_catalog.jsonb_build_object(
      'token', ticket, 'call', '/* ' OPERATOR(pg_catalog.||) ticket OPERATOR(pg_catalog.||) ' */ '
                              OPERATOR(pg_catalog.||) call,
      'args', pg_catalog.to_jsonb(coalesce(args, '{}'::text[])),
      'state', qoci.autonomous_state(), 'apart', apart)::text;
  -- The seal: the session's key over this backend, a number that only grows (a repeated ask is
  -- refused; the clock keeps it growing where a rollback took the setting back) and the ask.
  seq := GREATEST(
    coalesce(NULLIF(pg_catalog.current_setting('qoci.ask_seq', true), '')::bigint, 0)
      OPERATOR(pg_catalog.+) 1,
    (pg_catalog.date_part('epoch', pg_catalog.clock_timestamp())
      OPERATOR(pg_catalog.*) 1000000)::bigint);
  PERFORM pg_catalog.set_config('qoci.ask_seq', seq::text, false);
  -- The wait's mark: the second session claims the ask only while it is held.
  PERFORM pg_catalog.pg_advisory_lock(qoci.ask_lock(ticket, 'waits'));
  RAISE NOTICE USING MESSAGE = 'qoci: autonomous ask', DETAIL = asked,
    HINT = seq::text OPERATOR(pg_catalog.||) ' ' OPERATOR(pg_catalog.||) qoci.ask_seal(
      sealkey, 'ask', pg_catalog.concat_ws(':', pg_catalog.pg_backend_pid(), seq, asked));
  -- a client that went away while this session waits ends it
  PERFORM pg_catalog.set_config('client_connection_check_interval', '1000', true);
  served := pg_catalog.clock_timestamp();
  BEGIN
  LOOP
    IF apart THEN
      SELECT * INTO got FROM qoci.autonomous_slice_taken(ticket, slices);
      slices := got.slices;
      IF got.answer IS NOT NULL THEN
        -- the name keeps the last slice's mark until the second session has seen it
        FOR tries IN 1 .. 5000 LOOP
          PERFORM pg_catalog.pg_stat_clear_snapshot();
          EXIT WHEN NOT EXISTS (
            SELECT FROM pg_catalog.pg_stat_activity s
             WHERE s.state = 'active' AND s.usename = SESSION_USER
               AND pg_catalog.starts_with(s.query, '/*qoci:' OPERATOR(pg_catalog.||) ticket
                                          OPERATOR(pg_catalog.||) ':'));
          PERFORM pg_catalog.pg_sleep(0.001);
        END LOOP;
        PERFORM pg_catalog.set_config('application_name', named, false);
        EXIT;
      END IF;
    ELSE
      SELECT a.answer, a.state, a.code, a.message INTO got FROM qoci.autonomous_answers a
       WHERE a.pid = pg_catalog.pg_backend_pid() AND a.token = ticket AND a.usr = CURRENT_USER;
      EXIT WHEN FOUND;
    END IF;
    PERFORM pg_catalog.pg_sleep(0.002);
    waited := waited + 1;
    IF waited % 50 = 0 THEN
      -- The call waits for a row this session holds: neither would ever go on, the deadlock
      -- Oracle reports (the server sees no cycle, this session waits for no lock).
      PERFORM pg_catalog.pg_stat_clear_snapshot();
      SELECT s.pid INTO blocked FROM pg_catalog.pg_stat_activity s
       WHERE s.pid <> pg_catalog.pg_backend_pid()
         AND s.usename = SESSION_USER
         AND pg_catalog.starts_with(s.query, '/* ' OPERATOR(pg_catalog.||) ticket)
         AND pg_catalog.pg_backend_pid() = ANY (pg_catalog.pg_blocking_pids(s.pid));
      IF FOUND THEN
        PERFORM pg_catalog.pg_cancel_backend(blocked);
        RAISE EXCEPTION USING ERRCODE = '40P01',
          MESSAGE = 'deadlock detected while waiting for resource';
      END IF;
      -- The ask is served by a backend of the login that shows its ticket: by name from the
      -- call's preparing on, in the text of the call and of the answer's slices. Where none has
      -- for a while (the ask refused, or no backend could be opened for it, and the cancel that
      -- should have ended this wait lost on its way) no answer can come: the wait ends.
      IF EXISTS (SELECT FROM pg_catalog.pg_stat_activity s
                  WHERE s.pid <> pg_catalog.pg_backend_pid() AND s.usename = SESSION_USER
                    AND (s.application_name = 'qoci:serving:' OPERATOR(pg_catalog.||) ticket
                         OR pg_catalog.starts_with(s.query, '/* ' OPERATOR(pg_catalog.||) ticket)
                         OR pg_catalog.starts_with(s.query, '/*qoci:' OPERATOR(pg_catalog.||)
                                                   ticket OPERATOR(pg_catalog.||) ':'))) THEN
        served := pg_catalog.clock_timestamp();
      ELSIF pg_catalog.clock_timestamp() OPERATOR(pg_catalog.-) served
            OPERATOR(pg_catalog.>) interval '10 seconds' THEN
        -- Given up only where no second session has claimed the ask (a claimed one is being
        -- served, however slowly): once given up, it is never served.
        IF qoci.ask_abandoned(ticket) THEN
          settled := true;
          -- (the claim goes only after the answer is given: it may have come meanwhile)
          IF NOT apart THEN
            SELECT a.answer, a.state, a.code, a.message INTO got
              FROM qoci.autonomous_answers a
             WHERE a.pid = pg_catalog.pg_backend_pid() AND a.token = ticket
               AND a.usr = CURRENT_USER;
            EXIT WHEN FOUND;
          END IF;
          RAISE EXCEPTION USING ERRCODE = 'O3113',
            MESSAGE = 'end-of-file on communication channel';
        END IF;
        served := pg_catalog.clock_timestamp();
      END IF;
    END IF;
  END LOOP;
  IF NOT settled THEN
    PERFORM pg_catalog.pg_advisory_unlock(qoci.ask_lock(ticket, 'waits'));
    settled := true;
  END IF;
  EXCEPTION WHEN query_canceled OR OTHERS THEN
    -- A wait ended otherwise (a cancel, the deadlock, the client gone) gives the ask up too.
    IF NOT settled THEN
      PERFORM qoci.ask_abandoned(ticket);
    END IF;
    RAISE;
  END;
  PERFORM qoci.take_autonomous_state(got.state, false);
  IF got.code IS NOT NULL THEN
    RAISE EXCEPTION USING ERRCODE = got.code, MESSAGE = got.message;
  END IF;
  RETURN coalesce(got.answer, '{}'::jsonb);
END $$;
