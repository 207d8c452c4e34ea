-- Shell and common functions: menu/module list, user rights, operators, company settings,
-- operation log, field properties, bill-number settings and issued maxima, formula functions.

create table ModuleList (
  ModuleID int not null primary key,
  ParentID int default 0,
  MenuCName varchar(50),
  MenuEName varchar(50),
  MenuTName varchar(50),
  ModuleBpl varchar(50),
  ModuleName varchar(50),
  Flag varchar(10),
  ShortCut int default 0,
  Icon image,
  bVisable bit default 1,
  EqNo int default 0
);

create table UserPriv (
  Moduleid int not null,
  Userid varchar(10) not null,
  Popedom int default 0,
  primary key (Moduleid, Userid)
);

create table Operator (
  userid varchar(10) not null primary key,
  passwd varchar(100),
  opername varchar(20),
  bCkAcc bit default 1,
  ckAcclst varchar(500)
);

create table sysSetting (
  CodeNo varchar(20) not null primary key,
  cCmpName varchar(100),
  AreaName varchar(50),
  Address varchar(200),
  PostCode varchar(10),
  Tel varchar(50),
  Fax varchar(50),
  Web varchar(100),
  LinkMan varchar(30),
  EMail varchar(50),
  Tel2 varchar(50),
  AccNam varchar(100),
  AccNo varchar(50),
  SysDate datetime,
  pointlen int default 2,
  FlRat numeric(12,4) default 0,
  bStart bit,
  PriceMode int default 0,
  StartDate datetime,
  YearMth varchar(6),
  chkoutDate datetime,
  ChkOutDay int
);

create table LogFile (
  Logid int identity(1,1) not null primary key,
  Date datetime,
  Operator varchar(10),
  Descs varchar(200),
  iFlag int default 0,
  ModuleClass varchar(50),
  ModuleName varchar(50)
);

create table TablesProperty (
  tableName varchar(50) not null,
  FieldName varchar(50) not null,
  cName varchar(50),
  eName varchar(50),
  TName varchar(50),
  sFormat varchar(50),
  bNull bit default 0,
  bNullMessage varchar(100),
  primary key (tableName, FieldName)
);

create table BillSetting (
  BillNo varchar(20) not null primary key,
  PreFix varchar(10),
  TableName varchar(50),
  FieldName varchar(50),
  BillStyle int default 0,
  SeqNoLen int default 3
);

create table MaxBillNo (
  BillType varchar(20) not null,
  MaxVal varchar(40) not null,
  primary key (BillType, MaxVal)
);

create table sfunction (
  id smallint not null primary key,
  funName varchar(30),
  funExp varchar(50),
  funCaption varchar(60),
  funKind varchar(10),
  funDesc varchar(200)
);
