-- Rental business: customers, contracts and their price lines, reservations and pumping bills,
-- pipe fittings of a bill, the project-amount ledger, the money register, income/expense
-- categories and the fittings price list.

create table customer (
  custno varchar(10) not null primary key,
  custName varchar(100),
  Addr varchar(200),
  Telno varchar(50),
  Fax varchar(50),
  linkMan varchar(30),
  Email varchar(30),
  payway smallint default 0,
  payDay smallint default 0,
  Remark varchar(200),
  payAmt numeric(12,2) default 0,
  conAmt numeric(12,2) default 0,
  tolAmt as (isnull(conAmt,0)-isnull(payAmt,0)),
  createdate datetime,
  creater varchar(10),
  cType smallint default 0
);

create table Contract (
  billno varchar(20) not null primary key,
  Fdate datetime,
  custno varchar(10),
  custname varchar(100),
  prjName varchar(260),
  prjAddr varchar(300),
  prjdist varchar(30),
  struct varchar(30),
  Fdate1 datetime,
  Fdate2 datetime,
  Request varchar(500),
  confer varchar(500),
  remark varchar(500),
  bTax bit default 0,
  taxrat smallint default 0,
  createdate datetime,
  creater varchar(10)
);

create table ContractDtl (
  billno varchar(20) not null,
  itemno int identity(1,1) not null,
  ctname varchar(20) not null,
  priceFL numeric(12,2) default 0,
  priceTB numeric(12,2) default 0,
  priceTB2 numeric(12,2) default 0,
  priceTB3 numeric(12,2) default 0,
  remark varchar(100),
  primary key (billno, itemno)
);

create table abill (
  abno varchar(20) not null primary key,
  pBillno varchar(20),
  custno varchar(10),
  custname varchar(100),
  Fdate datetime,
  Empid varchar(10),
  carno varchar(5),
  pumps varchar(10),
  prjName varchar(260),
  prjAddr varchar(300),
  point varchar(300),
  prfl numeric(12,2) default 0,
  prtb numeric(12,2) default 0,
  prtb2 numeric(12,2) default 0,
  prtb3 numeric(12,2) default 0,
  yfamt numeric(12,2) default 0,
  sgamt numeric(12,2) default 0,
  glamt numeric(12,2) default 0,
  otamt numeric(12,2) default 0,
  bsfl numeric(12,2) default 0,
  bstbtim numeric(12,2) default 0,
  bstb numeric(12,2) default 0,
  amount numeric(12,2) default 0,
  inAmt numeric(12,2) default 0,
  ovAmt numeric(12,2) default 0,
  visaNo varchar(50),
  inTime datetime,
  outime datetime,
  oCompay varchar(160),
  op1 varchar(10),
  op2 varchar(10),
  op3 varchar(10),
  op4 varchar(10),
  op5 varchar(10),
  payee varchar(10),
  remark varchar(100),
  linkman varchar(100),
  linktel varchar(50),
  createtime datetime,
  creater varchar(10),
  istat smallint default 0,
  cType smallint default 0
);

create table ABillDtl (
  abno varchar(20) not null,
  itemno int identity(1,1) not null,
  valnam varchar(100),
  price numeric(12,2) default 0,
  qty numeric(12,2) default 0,
  primary key (abno, itemno)
);

create table AbillInfo (
  abno int identity(1,1) not null primary key,
  pabno varchar(20),
  carno varchar(5),
  custno varchar(10),
  pBillno varchar(20),
  custname varchar(100),
  Fdate datetime,
  Amt numeric(12,2) default 0,
  remark varchar(100),
  creater varchar(10),
  createdatetime datetime default getdate()
);

create table ABincm (
  recno varchar(20) not null primary key,
  pabno varchar(20),
  pbillno varchar(20),
  custno varchar(10),
  custname varchar(100),
  Fdate datetime,
  Amt numeric(12,2) default 0,
  Payee varchar(10),
  drawer varchar(10),
  iFlag smallint default 1,
  itemno varchar(3),
  remark varchar(100),
  creater varchar(10),
  createdatetime datetime
);

create table iandeType (
  ItemNo varchar(3) not null primary key,
  TypeName varchar(10),
  iType smallint default 0,
  Remark varchar(100)
);

create table Tbgjinfo (
  tbno int identity(1,1) not null primary key,
  tbname varchar(100),
  specs varchar(30),
  price numeric(12,2) default 0,
  Qty numeric(12,2) default 0,
  Amount numeric(12,2) default 0,
  remark varchar(100)
);

-- Wear a confirmed pumping bill added to each fitted part of its truck, so that reversing the
-- confirmation takes back exactly that.
create table ABillWear (
  abno varchar(20) not null,
  tbno varchar(20) not null,
  Fls numeric(12,2) default 0,
  primary key (abno, tbno)
);

create index ix_abill_cust on abill(custno, istat);
create index ix_abillinfo_pabno on AbillInfo(pabno);
create index ix_abillinfo_cust on AbillInfo(custno);
create index ix_abincm_cust on ABincm(custno);
-- A bill's collections (a walk-in bill's money is found by its bill, not among every
-- walk-in collection).
create index ix_abincm_pabno on ABincm(pabno, custno);

-- What each register row paid on each bill, so that deleting the row (or reversing the bill)
-- takes back exactly that. Money the row paid nowhere stays credit on the customer's account.
create table ABincmAlloc (
  recno varchar(20) not null,
  abno varchar(20) not null,
  Amt numeric(12,2) default 0,
  primary key (recno, abno)
);
create index ix_abincmalloc_abno on ABincmAlloc(abno);
