-- The month lock that holds across the nodes of a cluster: one row per computed month, written first
-- in the payment calendar's transaction. Databases made before run the computation with the
-- server lock alone (one server). Safe to run again.
CREATE TABLE IF NOT EXISTS month_lock (
  LockName VARCHAR(64) NOT NULL,
  Holder VARCHAR(80) NOT NULL DEFAULT '',
  TakenAt DATETIME,
  PRIMARY KEY (LockName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
