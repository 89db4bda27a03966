-- The sort each language brings to the session; added to a schema installed without it.

-- The sort a language brings to the session, as ALTER SESSION SET NLS_LANGUAGE resets NLS_SORT:
-- binary for the languages sorted by their code points, else the language's linguistic sort.
CREATE OR REPLACE FUNCTION qoci.language_sort(language text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$
SELECT CASE WHEN l IN ('AMERICAN', 'ENGLISH', 'JAPANESE', 'KOREAN', 'SIMPLIFIED CHINESE',
                       'TRADITIONAL CHINESE') THEN 'BINARY'
            WHEN l IN ('BRAZILIAN PORTUGUESE', 'ITALIAN', 'MEXICAN SPANISH', 'PORTUGUESE')
              THEN 'WEST_EUROPEAN'
            WHEN l IN ('EGYPTIAN') THEN 'ARABIC'
            WHEN l IN ('GERMAN DIN') THEN 'GERMAN'
            WHEN l IN ('LATIN AMERICAN SPANISH') THEN 'SPANISH'
            WHEN l IN ('THAI') THEN 'THAI_DICTIONARY'
            ELSE l END
  FROM (SELECT pg_catalog.upper(pg_catalog.btrim(language)) AS l) n $$;
