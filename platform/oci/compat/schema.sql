-- The compatibility schema itself, made first: the stamp of what was installed (one row per
-- install or upgrade), the version banner the client reports, and the helper that makes once
-- the objects that have no OR REPLACE. Every script runs again safely: an upgrade runs them all
-- over an older install.

CREATE SCHEMA IF NOT EXISTS qoci;
CREATE TABLE IF NOT EXISTS qoci.schema_version(version integer NOT NULL);
ALTER TABLE qoci.schema_version ADD COLUMN IF NOT EXISTS fingerprint text,
  ADD COLUMN IF NOT EXISTS installed timestamptz;
CREATE TABLE IF NOT EXISTS qoci.banner(banner text NOT NULL);
-- The schema's own PL/pgSQL routines as the server's error context names them ("name(type,type)"),
-- written with each stamp: a client reads this short list instead of searching the catalog.
CREATE TABLE IF NOT EXISTS qoci.library_routines(signature text NOT NULL);
GRANT USAGE ON SCHEMA qoci TO PUBLIC;
GRANT SELECT ON qoci.schema_version, qoci.banner, qoci.library_routines TO PUBLIC;
-- Objects that have no OR REPLACE (operators, domains) are made once; what exists stays.
CREATE OR REPLACE FUNCTION qoci.create_once(ddl text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE ddl;
EXCEPTION WHEN duplicate_object OR duplicate_function THEN
  NULL;
END $$;
