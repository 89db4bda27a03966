-- More of Oracle's built-ins on the compatibility schema: POWER and EXP that stop at NUMBER's
-- range in any clause, LENGTHC, LNNVL, STATS_MODE, the session's UID and USERENV context,
-- SYS_GUID, ORA_HASH, and DUMP of a DATE as Oracle keeps it in a column (type 12) or computes
-- it (type 13).

-- POWER and EXP beyond NUMBER's range are Oracle's overflow wherever they are computed, not
-- only where fetched. STABLE and not STRICT, so that the planner inlines them and leaves a
-- constant's overflow to the run, where a branch that is not taken never raises it.
CREATE OR REPLACE FUNCTION qoci.power(a double precision, b double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN pg_catalog.abs(pg_catalog.power(a, b)) >= 1e126::float8
                    THEN qoci.number_overflow()::float8 ELSE pg_catalog.power(a, b) END $$;
CREATE OR REPLACE FUNCTION qoci.power(a numeric, b numeric) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN pg_catalog.abs(pg_catalog.power(a, b)) >= 1e126
                    THEN qoci.number_overflow() ELSE pg_catalog.power(a, b) END $$;
CREATE OR REPLACE FUNCTION qoci.exp(a double precision) RETURNS double precision LANGUAGE sql
  STABLE
  AS $$ SELECT CASE WHEN a >= 290.1 AND pg_catalog.exp(a) >= 1e126::float8
                    THEN qoci.number_overflow()::float8 ELSE pg_catalog.exp(a) END $$;
CREATE OR REPLACE FUNCTION qoci.exp(a numeric) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN a >= 290.1 AND pg_catalog.exp(a) >= 1e126
                    THEN qoci.number_overflow() ELSE pg_catalog.exp(a) END $$;
-- LENGTHC: characters, as LENGTH counts them (a CHAR's blanks too).
CREATE OR REPLACE FUNCTION qoci.lengthc(value text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.length(value)::numeric $$;
CREATE OR REPLACE FUNCTION qoci.lengthc(value character) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.length(value) $$;
-- LNNVL: true where the condition is false or unknown.
CREATE OR REPLACE FUNCTION qoci.lnnvl(condition boolean) RETURNS boolean LANGUAGE sql IMMUTABLE
  AS $$ SELECT condition IS NOT TRUE $$;
-- STATS_MODE: the value most often present, NULLs left out (of several, the least).
CREATE OR REPLACE FUNCTION qoci.stats_mode_final(vs anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT v FROM pg_catalog.unnest(vs) AS u(v) WHERE v IS NOT NULL
         GROUP BY v ORDER BY pg_catalog.count(*) DESC, v LIMIT 1 $$;
CREATE OR REPLACE AGGREGATE qoci.stats_mode(anycompatible) (SFUNC = pg_catalog.array_append,
  STYPE = anycompatiblearray, FINALFUNC = qoci.stats_mode_final, INITCOND = '{}');
-- UID: a number of the session's user of its own.
CREATE OR REPLACE FUNCTION qoci.ora_uid() RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT oid::integer::numeric FROM pg_catalog.pg_roles WHERE rolname = session_user $$;
-- SYS_CONTEXT of USERENV: the session's user and schema, the database, the session and its NLS
-- settings; a parameter no client has set is NULL; another of Oracle's parameters, whose value
-- the server does not know, is refused by name; an unknown one is Oracle's error. Another
-- namespace holds no value here.
CREATE OR REPLACE FUNCTION qoci.sys_context(namespace text, parameter text,
  length numeric DEFAULT 256) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  p text := pg_catalog.upper(parameter);
  value text;
BEGIN
  IF pg_catalog.upper(namespace) <> 'USERENV' THEN RETURN NULL; END IF;
  IF p IN ('ACTION', 'CLIENT_IDENTIFIER', 'CLIENT_INFO', 'MODULE', 'PROXY_USER', 'PROXY_USERID',
           'BG_JOB_ID', 'FG_JOB_ID', 'DB_DOMAIN', 'CURRENT_BIND', 'CURRENT_SQL') THEN
    RETURN NULL;
  END IF;
  value := CASE p
    WHEN 'CURRENT_SCHEMA' THEN
      CASE WHEN pg_catalog.current_schema() IN ('public', 'qoci') THEN
             pg_catalog.upper(session_user::text)
           ELSE qoci.ora_name(pg_catalog.current_schema()::text) END
    WHEN 'CURRENT_USER' THEN pg_catalog.upper(session_user::text)
    WHEN 'SESSION_USER' THEN pg_catalog.upper(session_user::text)
    WHEN 'CURRENT_USERID' THEN qoci.ora_uid()::text
    WHEN 'SESSION_USERID' THEN qoci.ora_uid()::text
    WHEN 'CURRENT_SCHEMAID' THEN qoci.ora_uid()::text
    WHEN 'AUTHENTICATED_IDENTITY' THEN pg_catalog.lower(session_user::text)
    WHEN 'DB_NAME' THEN pg_catalog.upper(pg_catalog.current_database()::text)
    WHEN 'SID' THEN pg_catalog.pg_backend_pid()::text
    WHEN 'SESSIONID' THEN pg_catalog.pg_backend_pid()::text
    WHEN 'INSTANCE' THEN '1'
    WHEN 'ISDBA' THEN 'FALSE'
    WHEN 'NLS_CALENDAR' THEN 'GREGORIAN'
    WHEN 'NLS_SORT' THEN 'BINARY'
    WHEN 'NLS_DATE_FORMAT' THEN
      coalesce(NULLIF(pg_catalog.current_setting('qoci.nls_date_format', true), ''),
               'DD-MON-RR')
    WHEN 'NLS_DATE_LANGUAGE' THEN
      coalesce(NULLIF(pg_catalog.current_setting('qoci.nls_date_language', true), ''),
               'AMERICAN')
    WHEN 'NLS_TERRITORY' THEN
      coalesce(NULLIF(pg_catalog.current_setting('qoci.nls_territory', true), ''),
               'AMERICA')
    END;
  IF value IS NOT NULL THEN
    RETURN pg_catalog.left(value, GREATEST(length, 1)::integer);
  END IF;
  IF p IN ('AUDITED_CURSORID', 'AUTHENTICATION_DATA', 'AUTHENTICATION_METHOD', 'CDB_NAME',
           'CLIENT_PROGRAM_NAME', 'CON_ID', 'CON_NAME', 'CURRENT_EDITION_ID',
           'CURRENT_EDITION_NAME', 'DATABASE_ROLE', 'DB_UNIQUE_NAME', 'DBLINK_INFO', 'ENTRYID',
           'ENTERPRISE_IDENTITY', 'GLOBAL_CONTEXT_MEMORY', 'GLOBAL_UID', 'HOST',
           'IDENTIFICATION_TYPE', 'INSTANCE_NAME', 'IP_ADDRESS', 'IS_APPLY_SERVER', 'LANG',
           'LANGUAGE', 'NETWORK_PROTOCOL', 'NLS_CURRENCY', 'ORACLE_HOME', 'OS_USER',
           'POLICY_INVOKER', 'PROXY_ENTERPRISE_IDENTITY', 'SERVER_HOST', 'SERVICE_NAME',
           'SESSION_DEFAULT_COLLATION', 'SESSION_EDITION_ID', 'SESSION_EDITION_NAME',
           'STATEMENTID', 'TERMINAL') THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = pg_catalog.format('unimplemented feature: SYS_CONTEXT(''USERENV'', ''%s'')', p);
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'O2003', MESSAGE = 'invalid USERENV parameter';
END $$;
-- SYS_GUID: sixteen bytes of their own each call.
CREATE OR REPLACE FUNCTION qoci.sys_guid() RETURNS qoci.raw LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.uuid_send(pg_catalog.gen_random_uuid())::qoci.raw $$;
CREATE OR REPLACE FUNCTION qoci.vsize(v bytea) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(v)::numeric $$;
-- ORA_HASH: a bucket from 0 to max_bucket, the same for the same value and seed.
CREATE OR REPLACE FUNCTION qoci.ora_hash(v text, max_bucket numeric DEFAULT 4294967295,
  seed numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT ((pg_catalog.hashtextextended(v, seed::bigint) & 9223372036854775807)::numeric
                % (pg_catalog.trunc(max_bucket) + 1)) $$;
CREATE OR REPLACE FUNCTION qoci.ora_hash(v numeric, max_bucket numeric DEFAULT 4294967295,
  seed numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ora_hash(pg_catalog.trim_scale(v)::text, max_bucket, seed) $$;
CREATE OR REPLACE FUNCTION qoci.ora_hash(v timestamp, max_bucket numeric DEFAULT 4294967295,
  seed numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ora_hash(v::text, max_bucket, seed) $$;
-- DUMP of a DATE column: century and year above 100, month, day, and the time's fields above 1.
CREATE OR REPLACE FUNCTION qoci.dump(v timestamp, fmt numeric DEFAULT 10, pos numeric DEFAULT NULL,
  len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump_of(12, CASE WHEN v IS NOT NULL THEN ARRAY[
           100 + (EXTRACT(year FROM v)::integer OPERATOR(pg_catalog./) 100),
           100 + EXTRACT(year FROM v)::integer % 100,
           EXTRACT(month FROM v)::integer, EXTRACT(day FROM v)::integer,
           EXTRACT(hour FROM v)::integer + 1, EXTRACT(minute FROM v)::integer + 1,
           pg_catalog.floor(EXTRACT(second FROM v))::integer + 1] END, fmt, pos, len) $$;
-- DUMP of a value computed in the statement: a DATE as Oracle computes one (type 13: the year's
-- two bytes low first, month, day, hour, minute, second and a byte of padding); any other
-- value as DUMP gives it.
CREATE OR REPLACE FUNCTION qoci.dump_value(v timestamp, fmt numeric DEFAULT 10,
  pos numeric DEFAULT NULL, len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump_of(13, CASE WHEN v IS NOT NULL THEN ARRAY[
           EXTRACT(year FROM v)::integer % 256,
           EXTRACT(year FROM v)::integer OPERATOR(pg_catalog./) 256,
           EXTRACT(month FROM v)::integer, EXTRACT(day FROM v)::integer,
           EXTRACT(hour FROM v)::integer, EXTRACT(minute FROM v)::integer,
           pg_catalog.floor(EXTRACT(second FROM v))::integer, 0] END, fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump_value(v text, fmt numeric DEFAULT 10,
  pos numeric DEFAULT NULL, len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump(v, fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump_value(v character varying, fmt numeric DEFAULT 10,
  pos numeric DEFAULT NULL, len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump(v, fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump_value(v character, fmt numeric DEFAULT 10,
  pos numeric DEFAULT NULL, len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump(v, fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump_value(v numeric, fmt numeric DEFAULT 10,
  pos numeric DEFAULT NULL, len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump(v, fmt, pos, len) $$;
-- A divisor written as 0: the division fails where it runs, not while the planner folds a
-- branch that COALESCE, NVL or CASE never takes.
-- (PL/pgSQL, which the planner never inlines to the constant.)
CREATE OR REPLACE FUNCTION qoci.zero_divisor() RETURNS integer LANGUAGE plpgsql STABLE
  AS $$ BEGIN RETURN 0; END $$;
