-- The compatibility schema itself, made first: the stamp of what was installed (one row per
-- install or upgrade), the version banner the client reports, and the helper that makes once
-- the objects that have no OR REPLACE. Every script runs again safely: an upgrade runs them all
-- over an older install.

CREATE SCHEMA IF NOT EXISTS qoci;
CREATE TABLE IF NOT EXISTS qoci.schema_version(version integer NOT NULL);
ALTER TABLE qoci.schema_version ADD COLUMN IF NOT EXISTS fingerprint text,
  ADD COLUMN IF NOT EXISTS installed timestamptz;
CREATE TABLE IF NOT EXISTS qoci.banner(banner text NOT NULL);
GRANT USAGE ON SCHEMA qoci TO PUBLIC;
GRANT SELECT ON qoci.schema_version, qoci.banner TO PUBLIC;
-- Objects that have no OR REPLACE (operators, domains) are made once; what exists stays.
CREATE OR REPLACE FUNCTION qoci.create_once(ddl text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE ddl;
EXCEPTION WHEN duplicate_object OR duplicate_function THEN
  NULL;
END $$;
