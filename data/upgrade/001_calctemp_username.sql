-- The balance dynamics keeps its rows under the full login (up to 80 characters, as LevelList).
-- Databases made before held only 15 characters: longer logins were cut. Safe to run again.
ALTER TABLE calctemp MODIFY UserName VARCHAR(80) NOT NULL;
