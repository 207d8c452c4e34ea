-- Stock: the six documents (purchase order, stock-in, stock-out, return to supplier, return
-- from a department, stock count) with their lines, stock layers, the movement journal,
-- month-end balances, movement kinds and the statistics work tables.
-- Work tables that a procedure fills per connection (GoodsInoutSum) are shadowed by a temporary
-- table of the same name on the requesting connection; the shape here serves readers of an
-- idle connection and the field captions.

create table Inoutkinds (
  Inoutid int not null primary key,
  Remark varchar(30),
  iDir smallint default 1
);

create table Purchase (
  BillNo varchar(20) not null primary key,
  ProvNo varchar(20),
  pDate datetime,
  EmpNo varchar(10),
  Fdate datetime,
  Deptid varchar(10),
  reqDeptid varchar(10),
  bTrans bit default 0,
  iState smallint default 0,
  GoodsQty numeric(12,2) default 0,
  GoodsAmt numeric(12,4) default 0,
  PurQty numeric(12,2) default 0,
  purAmt numeric(12,4) default 0,
  iPayState bit default 0,
  Remark varchar(100),
  Creater varchar(10),
  CreateTime datetime,
  Transfer varchar(10)
);

create table PurchaseDtl (
  BillNO varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  minqty numeric(12,2) default 0,
  maxqty numeric(12,2) default 0,
  curQty numeric(12,2) default 0,
  price1 varchar(50),
  price2 varchar(50),
  price3 varchar(50),
  primary key (BillNO, ItemNo)
);

create table StockIn (
  BillNo varchar(20) not null primary key,
  FDate datetime,
  InoutId int default 4,
  Deptid varchar(10),
  ProvNo varchar(20),
  OriginNo varchar(30),
  InvoiceNo varchar(30),
  Accepter varchar(10),
  bTrans bit default 0,
  Transfer varchar(10),
  GoodsQty numeric(12,2) default 0,
  GoodsAmt numeric(12,4) default 0,
  Creater varchar(10),
  CreateTime datetime,
  Remark varchar(50),
  pBillNo varchar(20)
);

create table StockInDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table StockOut (
  BillNo varchar(20) not null primary key,
  FDate datetime,
  Deptid varchar(10),
  AccDeptid varchar(10),
  inoutkind int default 29,
  OriginNo varchar(30),
  GoodsQty numeric(12,2) default 0,
  GoodsAmt numeric(12,4) default 0,
  EmpNo varchar(10),
  bTrans bit default 0,
  Transfer varchar(10),
  Creater varchar(10),
  CreateTime datetime,
  Remark varchar(50),
  pcarid int default 0,
  carno varchar(5),
  milimeter numeric(12,2) default 0
);

create table StockOutDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table StockReturn (
  BillNo varchar(20) not null primary key,
  Fdate datetime,
  Deptid varchar(10),
  inoutkind int default 32,
  ProvNo varchar(20),
  originNo varchar(30),
  GoodsQty numeric(12,2) default 0,
  GoodsAmt numeric(12,4) default 0,
  EmpNo varchar(10),
  bTrans bit default 0,
  Transfer varchar(10),
  Creater varchar(10),
  CreateTime datetime,
  Remark varchar(50)
);

create table StockReturnDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table StockBack (
  BillNo varchar(20) not null primary key,
  Fdate datetime,
  Deptid varchar(10),
  backdeptid varchar(10),
  inoutid int default 8,
  GoodsQty numeric(12,2) default 0,
  GoodsAmt numeric(12,2) default 0,
  Accepter varchar(10),
  bTrans bit default 0,
  Transfer varchar(10),
  Creater varchar(10),
  CreateTime datetime,
  Remark varchar(50)
);

create table StockBackDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table StockCheck (
  BillNo varchar(20) not null primary key,
  FDate datetime,
  DeptId varchar(10),
  bTrans bit default 0,
  EmpNo varchar(10),
  Transfer varchar(10),
  Creater varchar(10),
  CreateTime datetime,
  Remark varchar(30)
);

create table StockCheckDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  AcQty numeric(12,2) default 0,
  AcPrice numeric(12,4) default 0,
  AcAmt numeric(12,4) default 0,
  FactQty numeric(12,2) default 0,
  FactPrice numeric(12,4) default 0,
  LoQty numeric(12,2) default 0,
  loAmt numeric(12,4) default 0,
  Remark varchar(30),
  -- The stock layer (GoodsStock.stkno) the line was made from; null for a line of goods the
  -- warehouse did not hold. The audit books the line's loss against this layer.
  stkno int,
  primary key (BillNo, ItemNo)
);

-- Line tables of documents whose windows are not delivered; the goods-id and unit changes of
-- the goods window still update them.
create table StockRtnDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table StockQum (
  BillNo varchar(20) not null primary key,
  FDate datetime,
  Deptid varchar(10),
  GoodsQty numeric(12,2) default 0,
  GoodsAmt numeric(12,4) default 0,
  bTrans bit default 0,
  Transfer varchar(10),
  Creater varchar(10),
  CreateTime datetime,
  Remark varchar(50)
);

create table StockQumDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table StockMoveDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  Remark varchar(30),
  primary key (BillNo, ItemNo)
);

create table FMenuDtl (
  BillNo varchar(20) not null,
  ItemNo int not null,
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  primary key (BillNo, ItemNo)
);

-- Stock values (layer amounts, issue costs, balances) carry 6 decimals: a quantity (2) times a
-- price (4) is then exact, so layers, journal and month balances agree to the last digit.
create table GoodsStock (
  stkno int identity(1,1) not null primary key,
  FDate datetime,
  Deptid varchar(10),
  Goodsid varchar(20),
  Unit varchar(10),
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(18,6) default 0
);
-- A warehouse's layers of a goods in the order the cost method takes them (the date, then the
-- layer number the index carries): an issue reads only the layers it takes, with no sort.
create index GoodsStock_Layers on GoodsStock(Goodsid, Deptid, FDate);

create table GoodsInout (
  recno int identity(1,1) not null primary key,
  FDate datetime,
  Goodsid varchar(20),
  Unit varchar(10),
  Deptid varchar(10),
  InoutId int,
  Qty numeric(12,2) default 0,
  Price numeric(12,4) default 0,
  Amount numeric(12,4) default 0,
  CostPrice numeric(12,4) default 0,
  CostAmt numeric(18,6) default 0,
  pBillNo varchar(20),
  ProvNo varchar(20)
);
create index GoodsInout_Date on GoodsInout(FDate);
create index GoodsInout_Bill on GoodsInout(pBillNo);
create index GoodsInout_Goods on GoodsInout(Goodsid, Deptid);

-- What each audit changed in the stock layers, so that its unaudit restores them exactly:
-- a layer the document created (bCreated 1) or the quantity and value it took from a layer.
create table StockAuditLog (
  LogNo int identity(1,1) not null primary key,
  BillKind varchar(20) not null,
  BillNo varchar(20) not null,
  ItemNo int,
  stkno int not null,
  bCreated bit default 0,
  FDate datetime,
  Deptid varchar(10),
  Goodsid varchar(20),
  Unit varchar(10),
  Price numeric(12,4) default 0,
  Qty numeric(12,2) default 0,
  Amount numeric(18,6) default 0
);
create index StockAuditLog_Bill on StockAuditLog(BillKind, BillNo);
create index StockAuditLog_Layer on StockAuditLog(stkno);

create table MonthGoods (
  MthNo int identity(1,1) not null primary key,
  YearMth varchar(6),
  Deptid varchar(10),
  Goodsid varchar(20),
  Unit varchar(10),
  QcQty numeric(12,2) default 0,
  QcAmount numeric(18,6) default 0,
  InQty numeric(12,2) default 0,
  InAmount numeric(18,6) default 0,
  OutQty numeric(12,2) default 0,
  OutAmount numeric(18,6) default 0,
  QmQty numeric(12,2) default 0,
  QmAmount numeric(18,6) default 0,
  Price numeric(12,4) default 0
);
create index MonthGoods_Month on MonthGoods(YearMth);

create table GoodsInoutSum (
  Goodsid varchar(20),
  Unit varchar(10),
  QcQty numeric(12,2) default 0,
  QcAmount numeric(18,6) default 0,
  InQty numeric(12,2) default 0,
  InAmount numeric(18,6) default 0,
  OutQty numeric(12,2) default 0,
  OutAmount numeric(18,6) default 0,
  QmQty numeric(12,2) default 0,
  QmAmount numeric(18,6) default 0,
  Price numeric(12,4) default 0
);

create table CarAnalyse (
  itemno int not null primary key,
  Fdate datetime,
  carno varchar(5),
  Amount numeric(12,2) default 0,
  FlagDesc varchar(30),
  iFlag smallint default 0
);

create table carAnalyse2 (
  itemno int not null primary key,
  carno varchar(5),
  itims1 int default 0,
  Amount numeric(12,2) default 0,
  itims2 int default 0,
  iTims3 int default 0
);
