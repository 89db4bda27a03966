-- Accounts as Oracle keeps them: the state of each user's password (open, expired, in its
-- grace period), a password changed by its user, and ALTER USER … PASSWORD EXPIRE.

CREATE TABLE IF NOT EXISTS qoci.accounts(
  role_name name PRIMARY KEY,
  state text NOT NULL DEFAULT 'OPEN' CHECK (state IN ('OPEN', 'EXPIRED', 'EXPIRED(GRACE)')),
  grace_days integer NOT NULL DEFAULT 7);
GRANT SELECT ON qoci.accounts TO PUBLIC;
CREATE OR REPLACE FUNCTION qoci.set_password(new_password text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE format('ALTER ROLE %I PASSWORD %L', session_user, new_password);
END $$;
CREATE OR REPLACE FUNCTION qoci.mark_password_changed() RETURNS void LANGUAGE sql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp AS $$
  UPDATE qoci.accounts SET state = 'OPEN' WHERE role_name = session_user
$$;
-- ALTER USER … PASSWORD EXPIRE: only a role that may change roles expires another's password.
CREATE OR REPLACE FUNCTION qoci.expire_password(target name) RETURNS void LANGUAGE plpgsql
  SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = session_user
                    AND (rolsuper OR rolcreaterole)) THEN
    RAISE EXCEPTION 'permission denied to alter role' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = target) THEN
    RAISE EXCEPTION 'role "%" does not exist', target USING ERRCODE = '42704';
  END IF;
  INSERT INTO qoci.accounts(role_name, state) VALUES (target, 'EXPIRED')
    ON CONFLICT (role_name) DO UPDATE SET state = 'EXPIRED';
END $$;
