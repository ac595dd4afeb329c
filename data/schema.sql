-- Register database of Quillary. Loaded by run.sh and test.sh; the program itself never creates these tables.
-- Money is DOUBLE (FLOAT loses digits on the wire), codes and account numbers DECIMAL(20,0).

SET NAMES utf8mb4;

-- reference data
CREATE TABLE plantlist (
  SENDPREFIX CHAR(2) NOT NULL,
  PLANT_NAME VARCHAR(160),
  ShortName VARCHAR(50),
  NPP SMALLINT,
  OFF_FLAG CHAR(5) NOT NULL DEFAULT 'False',
  OKPO INT,
  XLEB INT DEFAULT 0,
  FILIAL INT DEFAULT 0,
  XRContact TEXT,
  XKContact TEXT,
  XSContact TEXT,
  PRIMARY KEY (SENDPREFIX),
  KEY plantlist_okpo (OKPO)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE banklist (
  BankName CHAR(50) NOT NULL,
  npp SMALLINT,
  PRIMARY KEY (BankName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE KindList (
  Level1 SMALLINT NOT NULL DEFAULT 0,
  Level2 SMALLINT NOT NULL DEFAULT 0,
  Level3 SMALLINT NOT NULL DEFAULT 0,
  Level4 SMALLINT NOT NULL DEFAULT 0,
  Level5 SMALLINT NOT NULL DEFAULT 0,
  Name1 CHAR(50),
  Name2 CHAR(70),
  Name3 CHAR(70),
  Name4 CHAR(60),
  Name5 CHAR(50),
  StartDate DATE,
  StopDate DATE,
  KEY kindlist_code (Level1, Level2, Level3, Level4, Level5)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE subjectlist (
  SUBJECT VARCHAR(160),
  NPP SMALLINT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE AccountList (
  AccountHolder VARCHAR(100),
  AccountOKPO INT,
  AccountNum DECIMAL(20,0),
  KEY accountlist_okpo (AccountOKPO),
  KEY accountlist_num (AccountNum)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE LevelList (
  UserName VARCHAR(80) NOT NULL,
  AccessLevel INT DEFAULT 0,
  StartMoneyTab INT DEFAULT 0,
  MoneyMoveTab INT DEFAULT 0,
  PayDataTab INT DEFAULT 0,
  BankDataTab INT DEFAULT 0,
  BankBalansTab INT DEFAULT 0,
  BudgetTab INT DEFAULT 0,
  LogTab INT DEFAULT 0,
  GraphQuery INT DEFAULT 0,
  LocatePay INT DEFAULT 0,
  EditPayData INT DEFAULT 0,
  VisaFlag INT DEFAULT 0,
  ServiceFlag INT DEFAULT 0,
  CashReportTab INT DEFAULT 0,
  SalesReportTab INT DEFAULT 0,
  ApproveRight INT DEFAULT 0,
  PlusDataTab INT DEFAULT 0,
  LimitsRight INT DEFAULT 0,
  OverrideRight INT DEFAULT 0,
  RussFam VARCHAR(50),
  RussName VARCHAR(50),
  RussOtch VARCHAR(50),
  PRIMARY KEY (UserName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- the day register
CREATE TABLE daydata (
  PlantPrefix CHAR(2) NOT NULL,
  PAY_DATA DATE NOT NULL,
  NPP SMALLINT NOT NULL,
  KOMU CHAR(50) NOT NULL DEFAULT '',
  SUBJECT CHAR(160) NOT NULL DEFAULT '',
  PAY_SUM DOUBLE NOT NULL DEFAULT 0,
  BANK CHAR(50) NOT NULL DEFAULT '',
  Level1 SMALLINT,
  Level2 SMALLINT,
  Level3 SMALLINT,
  Level4 SMALLINT,
  Level5 SMALLINT,
  Flags SMALLINT DEFAULT 0,
  ApproveTime DATETIME NULL,
  LastWriter CHAR(70),
  PostMoment DATETIME NULL,
  PRIMARY KEY (PlantPrefix, PAY_DATA, NPP),
  KEY daydata_day (PAY_DATA, PlantPrefix),
  KEY daydata_komu (KOMU)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE startmoney (
  PlantPrefix CHAR(2),
  PAY_DATA DATE,
  BANK_NAME CHAR(50),
  START_SUM DOUBLE,
  PostMoment DATETIME NOT NULL,
  KEY startmoney_day (PAY_DATA, PlantPrefix),
  KEY startmoney_plant (PlantPrefix, PAY_DATA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE constlog (
  PlantPrefix CHAR(2),
  PAY_DATA DATE,
  ConstName CHAR(15),
  ViewName CHAR(50),
  ConstVal CHAR(130),
  PostMoment DATETIME NOT NULL,
  KEY constlog_day (PAY_DATA, PlantPrefix)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- bank data
CREATE TABLE BankPayReg (
  RecTime DOUBLE,
  AccessLevel SMALLINT DEFAULT 0,
  BankName VARCHAR(50),
  PayDate DATE,
  AccountOKPO DECIMAL(20,0),
  AccountMFO INT,
  AccountNum DECIMAL(20,0),
  AccountHolder VARCHAR(100),
  MoneyId VARCHAR(3),
  PlusSum DOUBLE,
  MinusSum DOUBLE,
  Reason VARCHAR(250),
  DocNum VARCHAR(30),
  AgentOKPO DECIMAL(20,0),
  AgentMFO INT,
  AgentAccount DECIMAL(20,0),
  AgentName VARCHAR(200),
  KEY bankpayreg_date (PayDate),
  KEY bankpayreg_account (AccountNum, PayDate),
  KEY bankpayreg_okpo (AccountOKPO, PayDate),
  KEY bankpayreg_agent (AgentOKPO, PayDate),
  KEY bankpayreg_agentaccount (AgentAccount)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE BankBalans (
  AccountNum DECIMAL(20,0),
  Balans DOUBLE,
  InfoDate DATE,
  KEY bankbalans_date (InfoDate, AccountNum),
  KEY bankbalans_account (AccountNum, InfoDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- budget data
CREATE TABLE BudCalendar (
  Level1 SMALLINT,
  Level2 SMALLINT,
  Level3 SMALLINT,
  Level4 SMALLINT,
  Level5 SMALLINT,
  ChkDay DATE,
  DaySum DOUBLE,
  PlantPrefix CHAR(2),
  KEY budcalendar_day (ChkDay, PlantPrefix)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- cash desk data
CREATE TABLE cashorderlist (
  PlantPrefix CHAR(2) NOT NULL,
  PAY_DATE DATE,
  PostMoment DATETIME,
  DocNumber VARCHAR(10),
  SKO VARCHAR(2),
  AgentName VARCHAR(150),
  AccountNum VARCHAR(10),
  PlusSum DOUBLE,
  MinusSum DOUBLE,
  KEY cashorderlist_day (PAY_DATE, PlantPrefix),
  KEY cashorderlist_plant (PlantPrefix, PAY_DATE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cashstartsum (
  PAY_DATE DATE,
  SumPlus DOUBLE,
  PlantPrefix CHAR(2),
  KEY cashstartsum_day (PAY_DATE, PlantPrefix)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- sales data
CREATE TABLE sales (
  PlantPrefix CHAR(2),
  PAY_DATE DATE,
  CustomerOKPO DECIMAL(20,0) NOT NULL,
  CustomerName CHAR(150) NOT NULL,
  ShipCount DOUBLE,
  ShipSum DOUBLE,
  PaySum DOUBLE,
  KEY sales_day (PAY_DATE, PlantPrefix),
  KEY sales_customer (PlantPrefix, CustomerOKPO, PAY_DATE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE sales_saldo (
  PlantPrefix CHAR(2),
  CustomerOKPO DECIMAL(20,0),
  CustomerName CHAR(150),
  RepYear INT,
  RepMonth INT,
  Debet DOUBLE,
  Kredit DOUBLE,
  KEY sales_saldo_month (RepYear, RepMonth, PlantPrefix, CustomerOKPO)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- results computed by the program, one set of rows per user
CREATE TABLE bud_month (
  BudYear INT NOT NULL,
  BudMonth INT NOT NULL,
  PlantPrefix CHAR(2) NOT NULL DEFAULT '',
  Level1 SMALLINT NOT NULL DEFAULT 0,
  Level2 SMALLINT NOT NULL DEFAULT 0,
  Level3 SMALLINT NOT NULL DEFAULT 0,
  Level4 SMALLINT NOT NULL DEFAULT 0,
  Level5 SMALLINT NOT NULL DEFAULT 0,
  LevelCode CHAR(20) NOT NULL DEFAULT '',
  LevelName CHAR(150) NOT NULL DEFAULT '',
  D01 DOUBLE DEFAULT 0, D02 DOUBLE DEFAULT 0, D03 DOUBLE DEFAULT 0, D04 DOUBLE DEFAULT 0,
  D05 DOUBLE DEFAULT 0, D06 DOUBLE DEFAULT 0, D07 DOUBLE DEFAULT 0, D08 DOUBLE DEFAULT 0,
  D09 DOUBLE DEFAULT 0, D10 DOUBLE DEFAULT 0, D11 DOUBLE DEFAULT 0, D12 DOUBLE DEFAULT 0,
  D13 DOUBLE DEFAULT 0, D14 DOUBLE DEFAULT 0, D15 DOUBLE DEFAULT 0, D16 DOUBLE DEFAULT 0,
  D17 DOUBLE DEFAULT 0, D18 DOUBLE DEFAULT 0, D19 DOUBLE DEFAULT 0, D20 DOUBLE DEFAULT 0,
  D21 DOUBLE DEFAULT 0, D22 DOUBLE DEFAULT 0, D23 DOUBLE DEFAULT 0, D24 DOUBLE DEFAULT 0,
  D25 DOUBLE DEFAULT 0, D26 DOUBLE DEFAULT 0, D27 DOUBLE DEFAULT 0, D28 DOUBLE DEFAULT 0,
  D29 DOUBLE DEFAULT 0, D30 DOUBLE DEFAULT 0, D31 DOUBLE DEFAULT 0,
  Fakt01_10 DOUBLE DEFAULT 0, Plan01_10 DOUBLE DEFAULT 0, Delta10 DOUBLE DEFAULT 0,
  Fakt01_20 DOUBLE DEFAULT 0, Plan01_20 DOUBLE DEFAULT 0, Delta20 DOUBLE DEFAULT 0,
  MonthFakt DOUBLE DEFAULT 0, MonthPlan DOUBLE DEFAULT 0, MonthDelta DOUBLE DEFAULT 0,
  PRIMARY KEY (BudYear, BudMonth, PlantPrefix, Level1, Level2, Level3, Level4, Level5)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- one row per computed month: written first in the computation's transaction, it keeps two
-- computations of one month apart on every node of a cluster (GET_LOCK holds on one server only)
CREATE TABLE month_lock (
  LockName VARCHAR(64) NOT NULL,
  Holder VARCHAR(80) NOT NULL DEFAULT '',
  TakenAt DATETIME,
  PRIMARY KEY (LockName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE bankpay_calc (
  UserName VARCHAR(80),
  CalcStep INT,
  PayDate DATE,
  AccountOKPO DECIMAL(20,0),
  AccountNum DECIMAL(20,0),
  AgentOKPO DECIMAL(20,0),
  AgentAccount DECIMAL(20,0),
  PlusSum DOUBLE,
  MinusSum DOUBLE,
  DocNum VARCHAR(30),
  KEY bankpay_calc_user (UserName, CalcStep)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE sales_report (
  UserName VARCHAR(80),
  CalcStep INT,
  PlantPrefix CHAR(2),
  CustomerOKPO DECIMAL(20,0),
  CustomerName CHAR(150),
  PAY_DATE DATE,
  Debet DOUBLE,
  Kredit DOUBLE,
  ShipCount DOUBLE,
  ShipSum DOUBLE,
  PaySum DOUBLE,
  AvShipCount DOUBLE,
  AvShipSum DOUBLE,
  AvPaySum DOUBLE,
  -- receives CONCAT text of a number; DOUBLE takes it and still compares and negates as a number
  MoneyRez DOUBLE,
  OutDebet DOUBLE,
  OutKredit DOUBLE,
  KEY sales_report_user (UserName, CalcStep, PlantPrefix, CustomerOKPO)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE calctemp (
  UserName VARCHAR(80) NOT NULL,
  PlantPrefix CHAR(2) NOT NULL,
  CheckDate DATE NOT NULL,
  FaktStart DOUBLE,
  IncomeSum DOUBLE,
  TotalMinus DOUBLE,
  CalcStart DOUBLE,
  Delta DOUBLE,
  WorkRez DOUBLE,
  UNIQUE KEY PRIMARY_KEY (UserName, PlantPrefix, CheckDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- service tables
CREATE TABLE WorkLog (
  RecordTime DATETIME,
  MessKind VARCHAR(30),
  DataDate DATE NULL,
  Message TEXT,
  UserName VARCHAR(80),
  UserFIO VARCHAR(80),
  RedLine INT DEFAULT 0,
  PlantPrefix CHAR(2),
  KEY worklog_time (RecordTime),
  KEY worklog_datadate (DataDate),
  KEY worklog_plant (PlantPrefix, RecordTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Messages (
  FromVal VARCHAR(80),
  ToVal VARCHAR(80),
  WriteTime DATETIME,
  Message VARCHAR(199),
  FromFIO VARCHAR(80),
  KEY messages_to (ToVal, WriteTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- statement matching (see data/upgrade/003_statement_matching.sql)
ALTER TABLE LevelList ADD COLUMN IF NOT EXISTS MatchRight TINYINT DEFAULT 0;

ALTER TABLE BankPayReg ADD COLUMN IF NOT EXISTS LineId BIGINT NOT NULL AUTO_INCREMENT,
  ADD UNIQUE KEY IF NOT EXISTS bankpayreg_line (LineId);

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
