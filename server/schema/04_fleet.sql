-- Fleet and master data: pump trucks and their types, insurance and inspection entries,
-- upkeep records, fitted parts, departments and warehouses, goods kinds, goods, suppliers, areas.

create table car (
  carid int identity(1,1) not null primary key,
  carno varchar(5) not null,
  owner varchar(30),
  bankno varchar(30),
  pumps varchar(10) not null,
  carcard varchar(20),
  Pnpa varchar(30),
  dppa varchar(30),
  carcert datetime,
  oilCard varchar(50),
  wmiNo varchar(50),
  VINNo varchar(50),
  proType varchar(50),
  insurecard varchar(30),
  EngNO varchar(50),
  carsj varchar(50),
  Power varchar(50),
  maxss varchar(30),
  maxyl varchar(30),
  extersize varchar(30),
  armur varchar(20),
  armpl varchar(20),
  weigth1 varchar(20),
  weigth2 varchar(20),
  mfdate varchar(20),
  lfcard varchar(30),
  bjx bit default 0,
  jxAmt numeric(12,2) default 0,
  insAgent1 varchar(50),
  jxFdate datetime,
  bsx bit default 0,
  sxAmt numeric(12,2) default 0,
  insAgent2 varchar(50),
  sxFdate datetime,
  nfAmt numeric(12,2) default 0,
  ccfAmt numeric(12,2) default 0,
  nCkDate datetime,
  op1 varchar(10),
  op2 varchar(10),
  op3 varchar(10),
  op4 varchar(10),
  op5 varchar(10),
  creater varchar(10),
  createdate datetime,
  remark varchar(100),
  BSFL numeric(12,2) default 0,
  BSTB numeric(12,2) default 0,
  BSGL numeric(12,2) default 0
);

create table carType (
  ctno int identity(1,1) not null primary key,
  ctname varchar(20) not null,
  ctnote varchar(100),
  tcfl numeric(12,2) default 0,
  tcxs numeric(12,2) default 0,
  tcprc numeric(12,2) default 0
);

create table bxlst (
  blno int identity(1,1) not null primary key,
  iFlag smallint default 0,
  carid int,
  carno varchar(5),
  Amt numeric(12,2) default 0,
  insAgent varchar(50),
  Fdate datetime,
  nfAmt numeric(12,2) default 0,
  ccfAmt numeric(12,2) default 0,
  nCkDate datetime,
  remark varchar(100),
  creater varchar(10),
  createtime datetime
);

create table carRepair (
  recno int identity(1,1) not null primary key,
  pcarid int,
  carno varchar(5),
  Fdate datetime,
  RDate datetime,
  Maintainer varchar(20),
  ChangeDev varchar(30),
  Charge numeric(12,2) default 0,
  Remark varchar(50),
  Creater varchar(10),
  CreateTime datetime
);

create table carpec (
  recno int identity(1,1) not null primary key,
  pcarid int,
  carno varchar(5),
  Fdate datetime,
  wzAddr varchar(300),
  wzcase varchar(800),
  Aqsg varchar(2000),
  op1 varchar(10),
  op2 varchar(10),
  op3 varchar(10),
  op4 varchar(10),
  op5 varchar(10),
  remark varchar(300),
  Creater varchar(10),
  CreateTime datetime
);

create table carcheck (
  recno int identity(1,1) not null primary key,
  pcarid int,
  carno varchar(5),
  Fdate datetime,
  Addr varchar(300),
  baq bit default 0,
  btx bit default 0,
  op1 varchar(10),
  op2 varchar(10),
  op3 varchar(10),
  op4 varchar(10),
  op5 varchar(10),
  remark varchar(300),
  Creater varchar(10),
  CreateTime datetime
);

create table carmt (
  recno int identity(1,1) not null primary key,
  pcarid int,
  carno varchar(5),
  Fdate datetime,
  carItem varchar(100),
  op1 varchar(10),
  remark varchar(300),
  Creater varchar(10),
  CreateTime datetime
);

create table tbPjaz (
  tbno varchar(20) not null primary key,
  Fdate datetime,
  Goodsid varchar(20),
  CName varchar(100),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  pcarid int,
  carno varchar(5),
  milimeter numeric(12,2) default 0,
  FLS numeric(12,2) default 0,
  period1 numeric(12,2) default 0,
  period2 numeric(12,2) default 0,
  period3 numeric(12,2) default 0,
  wz varchar(50),
  zaren varchar(30),
  remark varchar(100),
  iStat smallint default 0,
  bBoy bit default 0,
  bYH bit default 0
);

create table Depart (
  DepartId varchar(10) not null primary key,
  CName varchar(20),
  EName varchar(20),
  principal varchar(10),
  Tel varchar(30),
  bStock bit default 0,
  bSys bit default 0,
  Creater varchar(10),
  CreateTime datetime
);

create table departdtl (
  deptid varchar(10) not null,
  itemno int not null,
  zwzw varchar(50),
  bz int default 0,
  ac int default 0,
  gznr text,
  rzyq text,
  iflag smallint default 0,
  primary key (deptid, itemno)
);

create table Mainkinds (
  KindId varchar(12) not null primary key,
  KindName varchar(20),
  Remark varchar(30),
  bUse bit default 1,
  Creater varchar(10),
  CreateTime datetime
);

create table Goods (
  Goodsid varchar(20) not null primary key,
  GoodsKind varchar(12),
  CName varchar(100),
  EName varchar(100),
  Pym varchar(30),
  BarCode1 varchar(30),
  Barcode2 varchar(30),
  Specs varchar(40),
  Pdcaddr varchar(50),
  Unit varchar(10),
  MakeName varchar(80),
  Deptid varchar(10),
  MaxPchPrice numeric(12,4) default 0,
  MinSalePrice numeric(12,4) default 0,
  Price numeric(12,4) default 0,
  Price1 numeric(12,4) default 0,
  Price2 numeric(12,4) default 0,
  Price3 numeric(12,4) default 0,
  MaxStock numeric(12,5) default 0,
  MinStock numeric(12,5) default 0,
  Period1 numeric(12,2) default 0,
  Period2 numeric(12,2) default 0,
  Period3 numeric(12,2) default 0,
  bPasuePur bit default 0,
  bPasueSale bit default 0,
  bRebate bit default 0,
  bcoverCharge bit default 0,
  bBoy bit default 0,
  bYH bit default 0,
  bUse bit default 1,
  Remark varchar(50),
  Img image,
  Creater varchar(10),
  CreateTime datetime
);

create table provider (
  ProvNo varchar(20) not null primary key,
  ProvCName varchar(20),
  ProvEName varchar(20),
  Bank varchar(30),
  AccountNo varchar(40),
  MgrName varchar(20),
  Address varchar(50),
  PostCode varchar(6),
  LinkMan varchar(20),
  EMail varchar(40),
  Remark varchar(50),
  Accept numeric(12,2) default 0,
  Pay numeric(12,2) default 0,
  bFlag bit default 0,
  bUse bit default 1,
  AreaNo varchar(20),
  Creater varchar(10),
  CreateTime datetime
);

create table Area (
  AreaNo varchar(20) not null primary key,
  Name varchar(50)
);
