-- Payroll: the pay sheet (its item columns are added and dropped at run time by the item
-- editor; the demo items live in the demo data), tax brackets, commissions, attendance,
-- the item dictionary, payroll account sets and bank transfer formats.

create table wage (
  wageNo int identity(1,1) not null primary key,
  Empid varchar(20),
  deptid varchar(10),
  empno varchar(20),
  empcname varchar(20),
  WageYm char(6),
  bDone bit default 0,
  bPause bit default 0,
  CreateDate datetime default getdate(),
  Creater varchar(10)
);

create table TaxRate (
  rid int not null primary key,
  uLimit numeric(12,2) default 0,
  lLimit numeric(12,2) default 0,
  Rate numeric(12,4) default 0,
  Deduct numeric(12,2) default 0
);

create table wagetc (
  wageno int identity(1,1) not null primary key,
  wageYm varchar(6),
  pabno varchar(20),
  custno varchar(10),
  custname varchar(100),
  Fdate datetime,
  carno varchar(5),
  pumps varchar(10),
  prjName varchar(260),
  empno varchar(10),
  empname varchar(20),
  fl numeric(12,2) default 0,
  xs numeric(12,2) default 0,
  tcfl numeric(12,2) default 0,
  tcprc numeric(12,2) default 0,
  tcAmt numeric(12,2) default 0,
  remark varchar(100)
);

create table AttendMonth (
  kqzq varchar(6) not null,
  Empid varchar(20) not null,
  cqts numeric(12,2) default 0,
  qjts numeric(12,2) default 0,
  jbxs numeric(12,2) default 0,
  primary key (kqzq, Empid)
);

create table attendperiod (
  apzq varchar(6) not null primary key,
  bClose bit default 0
);

create table wageemp (
  empid varchar(20) not null,
  WageYm varchar(6) not null,
  primary key (empid, WageYm)
);

create table sysFields (
  FieldId int identity(1,1) not null primary key,
  TableEName varchar(50),
  TableCName varchar(50),
  ColumnEName varchar(50),
  ColumnCName varchar(50),
  ColumnType varchar(1),
  ColumnLen smallint default 0,
  ColumnPoint smallint default 0,
  ColumnVals varchar(1000),
  DispEQNo smallint default 0,
  CalcEqNo smallint default 0,
  Formats varchar(100),
  InputType varchar(1) default '0',
  ItemType varchar(1),
  Express varchar(1000),
  BClear bit default 0,
  BSys bit default 0,
  beInput bit default 0,
  BRang bit default 0,
  ColumnMin varchar(10),
  ColumnMax varchar(10),
  Creater varchar(10),
  CreateTime datetime,
  gzAccid int default 0
);

create table GzAcclst (
  GzAccid int not null primary key,
  GzAccName varchar(50),
  cFlag varchar(1)
);

create table BankRep (
  BankNo varchar(8) not null primary key,
  BankName varchar(20),
  WageField varchar(30),
  outPath varchar(500),
  RecCount int default 3,
  cFlag varchar(10),
  cFlag1 varchar(10),
  iZtid int default 0
);

create table BankRepDtl (
  BankNo varchar(8) not null,
  ItemNo int not null,
  WageField varchar(20),
  wageField1 varchar(20),
  bWidth char(1),
  iWidth smallint default 0,
  posVal varchar(10),
  bPos char(1),
  prefix varchar(20),
  postFix varchar(20),
  primary key (BankNo, ItemNo)
);
