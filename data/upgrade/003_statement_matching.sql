-- Statement matching: which approved payments the bank executed and which bank payments nobody
-- approved. Adds the right MatchRight, a key of the bank lines, the payees' requisites delivered with
-- the register, and the append-only records of matches and rejected pairs. Safe to run again.
-- Run `quillary-admin grants --apply` afterwards: it grants the new tables and rebuilds the bank
-- lines view with the new key.
ALTER TABLE LevelList ADD COLUMN IF NOT EXISTS MatchRight TINYINT DEFAULT 0;

ALTER TABLE BankPayReg ADD COLUMN IF NOT EXISTS LineId BIGINT NOT NULL AUTO_INCREMENT,
  ADD UNIQUE KEY IF NOT EXISTS bankpayreg_line (LineId);
-- The row rule's view lists the columns it was made with; grants --apply makes it again with the key.
DROP VIEW IF EXISTS bank_lines;

-- The payee's registration code and account and the payment order's number of a register
-- payment, delivered by the branch with its day (one row per daydata row, when known).
CREATE TABLE IF NOT EXISTS PayRequisites (
  PlantPrefix CHAR(2) NOT NULL,
  PAY_DATA DATE NOT NULL,
  NPP SMALLINT NOT NULL,
  AgentOKPO DECIMAL(20,0) NULL,
  AgentAccount DECIMAL(20,0) NULL,
  DocNum VARCHAR(30) NULL,
  PRIMARY KEY (PlantPrefix, PAY_DATA, NPP)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Every decision about a bank line: a match with a register payment (automatic, confirmed or by
-- hand), its cancellation, a mark of a line that is no register payment. Append-only: the latest
-- record of a line and payment (of a line alone for marks) holds.
CREATE TABLE IF NOT EXISTS StatementMatch (
  RecId BIGINT NOT NULL AUTO_INCREMENT,
  LineId BIGINT NOT NULL,
  PlantPrefix CHAR(2) NOT NULL DEFAULT '',
  PAY_DATA DATE NULL,
  NPP SMALLINT NULL,
  Amount DOUBLE NOT NULL DEFAULT 0,
  Score INT NOT NULL DEFAULT 0,
  ScoreParts VARCHAR(120) NOT NULL DEFAULT '',
  State VARCHAR(12) NOT NULL,
  GroupId BIGINT NULL,
  UserName VARCHAR(80) NOT NULL,
  UserFIO VARCHAR(80),
  MadeAt DATETIME NOT NULL,
  Reason VARCHAR(250),
  PRIMARY KEY (RecId),
  KEY statementmatch_line (LineId, RecId),
  KEY statementmatch_pay (PlantPrefix, PAY_DATA, NPP, RecId),
  KEY statementmatch_day (PAY_DATA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Pairs a user said are not the same payment: never proposed again. Append-only.
CREATE TABLE IF NOT EXISTS StatementReject (
  LineId BIGINT NOT NULL,
  PlantPrefix CHAR(2) NOT NULL,
  PAY_DATA DATE NOT NULL,
  NPP SMALLINT NOT NULL,
  UserName VARCHAR(80) NOT NULL,
  UserFIO VARCHAR(80),
  MadeAt DATETIME NOT NULL,
  Reason VARCHAR(250),
  KEY statementreject_pair (LineId, PlantPrefix, PAY_DATA, NPP)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
