-- Oracle's object types: what the DDL declared of each type, its attributes and its object
-- tables, readable by everyone and written by their owner, and a REF written as text.

-- Object types as the Oracle DDL declared them; the server keeps composite types and arrays.
CREATE TABLE IF NOT EXISTS qoci.object_types(
  owner text NOT NULL DEFAULT qoci.ora_user(), name text NOT NULL, kind text NOT NULL,
  pg_type regtype NOT NULL, max_elements integer, PRIMARY KEY (owner, name));
CREATE TABLE IF NOT EXISTS qoci.object_attrs(
  owner text NOT NULL DEFAULT qoci.ora_user(), owner_type text NOT NULL, position integer NOT NULL,
  name text NOT NULL, attr_type text NOT NULL, length integer, precision integer, scale integer,
  type_owner text, type_name text, PRIMARY KEY (owner, owner_type, position));
CREATE TABLE IF NOT EXISTS qoci.object_tables(
  table_oid oid PRIMARY KEY, owner text NOT NULL DEFAULT qoci.ora_user(), type_name text NOT NULL);
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['object_types', 'object_attrs', 'object_tables'] LOOP
    EXECUTE format('ALTER TABLE qoci.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON qoci.%I TO PUBLIC', t);
    EXECUTE format('DROP POLICY IF EXISTS read_all ON qoci.%I', t);
    EXECUTE format('DROP POLICY IF EXISTS write_own ON qoci.%I', t);
    EXECUTE format('CREATE POLICY read_all ON qoci.%I FOR SELECT USING (true)', t);
    EXECUTE format('CREATE POLICY write_own ON qoci.%I FOR ALL USING (owner = qoci.ora_user()) '
                   'WITH CHECK (owner = qoci.ora_user())', t);
  END LOOP;
END $$;
-- A REF: the row's table as the server names it, and the row's ROWID.
CREATE OR REPLACE FUNCTION qoci.ref_text(t oid, r text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT t::regclass::text || '|' || r $$;
