-- Added to a schema installed before ALTER TABLE … ADD kept the ROWID column last.

-- Columns added to a table with a ROWID column land after it; the ROWID column moves back to
-- the end, keeping every row's value, so that the table's columns keep their written order.
CREATE OR REPLACE FUNCTION qoci.rowid_last(t regclass) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF (SELECT a.attname FROM pg_catalog.pg_attribute a
       WHERE a.attrelid = t AND a.attnum > 0 AND NOT a.attisdropped
       ORDER BY a.attnum DESC LIMIT 1) IS DISTINCT FROM 'rowid'
     AND EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                  WHERE a.attrelid = t AND a.attname = 'rowid' AND NOT a.attisdropped) THEN
    EXECUTE pg_catalog.format('ALTER TABLE %s ADD COLUMN qoci_rowid varchar(18)', t);
    EXECUTE pg_catalog.format(
      'ALTER TABLE %s ALTER COLUMN qoci_rowid TYPE varchar(18) USING rowid', t);
    EXECUTE pg_catalog.format('ALTER TABLE %s DROP COLUMN rowid', t);
    EXECUTE pg_catalog.format('ALTER TABLE %s RENAME COLUMN qoci_rowid TO rowid', t);
    EXECUTE pg_catalog.format('CREATE UNIQUE INDEX ON %s (rowid)', t);
  END IF;
END $$;
