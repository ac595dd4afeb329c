-- Cash checks at approval: limits of the balance per branch and bank, the record of every check
-- made at an approval, and what each approval approved. Safe to run again.
-- A database without these tables approves as before.
ALTER TABLE LevelList ADD COLUMN IF NOT EXISTS LimitsRight INT DEFAULT 0;
ALTER TABLE LevelList ADD COLUMN IF NOT EXISTS OverrideRight INT DEFAULT 0;

-- PlantPrefix '' = the bank of every branch; a branch's own row comes first. Of the rows valid on
-- a day (ValidFrom <= the day) the latest counts. LimitLevel: 'Ignore', 'Warn' or 'Stop'.
CREATE TABLE IF NOT EXISTS cash_limits (
  LimitId INT NOT NULL AUTO_INCREMENT,
  PlantPrefix CHAR(2) NOT NULL DEFAULT '',
  BankName CHAR(50) NOT NULL,
  MinBalance DOUBLE NOT NULL DEFAULT 0,
  WarnMargin DOUBLE NOT NULL DEFAULT 0,
  LimitLevel VARCHAR(6) NOT NULL DEFAULT 'Warn',
  ValidFrom DATE NOT NULL,
  ChangedBy VARCHAR(80),
  ChangedAt DATETIME,
  PRIMARY KEY (LimitId),
  UNIQUE KEY cash_limits_key (PlantPrefix, BankName, ValidFrom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per bank of every check made by an approval (or by allowing a forbidden payment);
-- written once, never changed. Result: 'green', 'amber' or 'red'. Decision: 'ok', 'confirmed',
-- 'override' (a red Stop approved with OverrideRight and the Reason) or 'ignored'.
CREATE TABLE IF NOT EXISTS cash_checks (
  CheckId BIGINT NOT NULL AUTO_INCREMENT,
  PAY_DATA DATE NOT NULL,
  PlantPrefix CHAR(2) NOT NULL,
  BankName CHAR(50) NOT NULL,
  StartSum DOUBLE NOT NULL DEFAULT 0,
  IncomeSum DOUBLE NOT NULL DEFAULT 0,
  PaySum DOUBLE NOT NULL DEFAULT 0,
  EndSum DOUBLE NOT NULL DEFAULT 0,
  FirmEndSum DOUBLE NOT NULL DEFAULT 0,
  MinBalance DOUBLE NOT NULL DEFAULT 0,
  WarnMargin DOUBLE NOT NULL DEFAULT 0,
  LimitLevel VARCHAR(6) NOT NULL,
  Result VARCHAR(6) NOT NULL,
  Decision VARCHAR(10) NOT NULL,
  UserName VARCHAR(80) NOT NULL,
  CheckTime DATETIME NOT NULL,
  Reason VARCHAR(250),
  PRIMARY KEY (CheckId),
  KEY cash_checks_day (PlantPrefix, PAY_DATA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- What an approval approved: each row's key, amount, status, cost item and bank, and the start
-- money per bank, one line each. The latest row of a branch's day is compared with the day as
-- it is now.
CREATE TABLE IF NOT EXISTS approval_prints (
  PrintId BIGINT NOT NULL AUTO_INCREMENT,
  PAY_DATA DATE NOT NULL,
  PlantPrefix CHAR(2) NOT NULL,
  ApprovedAt DATETIME NOT NULL,
  UserName VARCHAR(80) NOT NULL,
  Print MEDIUMTEXT NOT NULL,
  PRIMARY KEY (PrintId),
  KEY approval_prints_day (PlantPrefix, PAY_DATA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
