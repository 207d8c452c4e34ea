-- Demo data set: a small company with departments, staff, trucks, customers, a contract,
-- goods and suppliers, payroll items and a few bills, so that every window shows something.

update sysSetting set cCmpName=N'示范泵车租赁有限公司', Address=N'示范市建设路1号', Tel=N'0755-12345678',
  LinkMan=N'张经理', AccNam=N'示范泵车租赁有限公司', AccNo=N'6222000011112222';

insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'001',N'办公室',N'Office',N'张经理',N'',0,0,N'admin','2024-01-01');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'002',N'仓库',N'Store',N'李仓管',N'',1,0,N'admin','2024-01-01');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'002001',N'配件仓',N'Parts',N'李仓管',N'',1,0,N'admin','2024-01-01');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'003',N'车队',N'Fleet',N'王队长',N'',0,0,N'admin','2024-01-01');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'003001',N'一车队',N'Fleet 1',N'王队长',N'',0,0,N'admin','2024-01-01');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'004',N'财务部',N'Finance',N'赵会计',N'',0,0,N'admin','2024-01-01');
insert into MaxBillNo(BillType,MaxVal) values (N'Depart',N'004');

insert into employees(EmpId,EmpNo,EmpcName,Deptid,XB,ZWZW,RYLB,PYRQ,YGXZ,GZFS,YHMC,YHZH,SFZH,GWGZ,CreateDate,Creater,ZZF,YSGZ,bsys) values (N'0001',N'A001',N'张经理',N'001',N'男',N'经理',N'在职','2020-03-01',N'正式工',N'银行代发',N'工商银行',N'6222000000000001',N'440300198001010011',8000,'2024-01-01',N'admin',1,0,0);
insert into employees(EmpId,EmpNo,EmpcName,Deptid,XB,ZWZW,RYLB,PYRQ,YGXZ,GZFS,YHMC,YHZH,SFZH,GWGZ,CreateDate,Creater,ZZF,YSGZ,bsys) values (N'0002',N'A002',N'李仓管',N'002',N'女',N'仓管',N'在职','2021-05-10',N'正式工',N'银行代发',N'工商银行',N'6222000000000002',N'440300198502020022',4500,'2024-01-01',N'admin',1,0,0);
insert into employees(EmpId,EmpNo,EmpcName,Deptid,XB,ZWZW,RYLB,PYRQ,YGXZ,GZFS,YHMC,YHZH,SFZH,GWGZ,CreateDate,Creater,ZZF,YSGZ,bsys) values (N'0003',N'B001',N'王队长',N'003',N'男',N'调度',N'在职','2019-08-15',N'正式工',N'银行代发',N'建设银行',N'6217000000000003',N'440300197803030033',6000,'2024-01-01',N'admin',1,1,0);
insert into employees(EmpId,EmpNo,EmpcName,Deptid,XB,ZWZW,RYLB,PYRQ,YGXZ,GZFS,YHMC,YHZH,SFZH,GWGZ,CreateDate,Creater,ZZF,YSGZ,bsys) values (N'0004',N'B002',N'陈师傅',N'003001',N'男',N'操作手',N'在职','2022-02-20',N'合同工',N'银行代发',N'建设银行',N'6217000000000004',N'440300199004040044',5000,'2024-01-01',N'admin',1,1,0);
insert into employees(EmpId,EmpNo,EmpcName,Deptid,XB,ZWZW,RYLB,PYRQ,YGXZ,GZFS,YHMC,YHZH,SFZH,GWGZ,CreateDate,Creater,ZZF,YSGZ,bsys) values (N'0005',N'B003',N'刘师傅',N'003001',N'男',N'操作手',N'在职','2023-06-01',N'合同工',N'现金',N'',N'',N'440300199205050055',4800,'2024-01-01',N'admin',0,1,0);
insert into employees(EmpId,EmpNo,EmpcName,Deptid,XB,ZWZW,RYLB,PYRQ,YGXZ,GZFS,YHMC,YHZH,SFZH,GWGZ,CreateDate,Creater,ZZF,YSGZ,bsys) values (N'0006',N'C001',N'赵会计',N'004',N'女',N'会计',N'在职','2021-01-04',N'正式工',N'银行代发',N'农业银行',N'6228000000000006',N'440300198806060066',5500,'2024-01-01',N'admin',1,0,0);
insert into MaxBillNo(BillType,MaxVal) values (N'Employee',N'0006');

insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,TypeDesc,Cause,Accep,AccepDate,bDis,creater,createtime) values (N'B003',N'刘师傅','2024-03-04','2024-03-05',2,N'事假',N'家中有事',N'王队长','2024-03-01',0,N'admin','2024-03-01');

insert into carType(ctname,ctnote,tcfl,tcxs,tcprc) values (N'37米',N'',100,4,2);
insert into carType(ctname,ctnote,tcfl,tcxs,tcprc) values (N'46米',N'',120,4,2.5);
insert into carType(ctname,ctnote,tcfl,tcxs,tcprc) values (N'52米',N'',150,4,3);

insert into car(carno,owner,pumps,carcard,Pnpa,dppa,op1,op2,creater,createdate,remark,BSFL,BSTB,BSGL) values (N'01',N'本公司',N'37米',N'粤B12345',N'三一',N'五十铃',N'B002',N'',N'admin','2024-01-01',N'',0,0,0);
insert into car(carno,owner,pumps,carcard,Pnpa,dppa,op1,op2,creater,createdate,remark,BSFL,BSTB,BSGL) values (N'02',N'本公司',N'46米',N'粤B23456',N'中联',N'奔驰',N'B003',N'',N'admin','2024-01-01',N'',0,0,0);
insert into car(carno,owner,pumps,carcard,Pnpa,dppa,op1,op2,creater,createdate,remark,BSFL,BSTB,BSGL) values (N'03',N'本公司',N'52米',N'粤B34567',N'三一',N'沃尔沃',N'B002',N'B003',N'admin','2024-01-01',N'',0,0,0);

insert into customer(custno,custName,Addr,Telno,linkMan,payway,payDay,Remark,payAmt,conAmt,createdate,creater,cType) values (N'0001',N'示范建设集团',N'示范市工业大道8号',N'0755-88880001',N'周工',1,25,N'',0,0,'2024-01-05',N'admin',0);
insert into customer(custno,custName,Addr,Telno,linkMan,payway,payDay,Remark,payAmt,conAmt,createdate,creater,cType) values (N'0002',N'城建混凝土公司',N'示范市滨海路20号',N'0755-88880002',N'吴经理',0,0,N'',0,0,'2024-01-06',N'admin',0);
insert into customer(custno,custName,Addr,Telno,linkMan,payway,payDay,Remark,payAmt,conAmt,createdate,creater,cType) values (N'0003',N'华南路桥工程',N'示范市南山区',N'0755-88880003',N'郑工',1,0,N'',0,0,'2024-01-08',N'admin',0);
insert into MaxBillNo(BillType,MaxVal) values (N'CustNo',N'0003');

insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr,prjdist,struct,Fdate1,Fdate2,Request,confer,remark,bTax,taxrat,createdate,creater) values (N'HT240105001','2024-01-05',N'0001',N'示范建设集团',N'示范花园二期',N'示范市工业大道',N'15',N'框架/18层','2024-01-10','2024-12-31',N'按时到场',N'',N'',0,0,'2024-01-05',N'admin');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240105001',N'37米',18,2800,1200,1800,N'');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240105001',N'46米',22,3500,1500,2200,N'');

insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,op1,remark,createtime,creater,istat,cType) values (N'BS240110001',N'HT240105001',N'0001',N'示范建设集团','2024-01-10',N'A001',N'01',N'37米',N'示范花园二期',N'示范市工业大道',N'三层楼板',18,2800,1200,1800,0,0,0,0,0,0,N'B002',N'',  '2024-01-09',N'admin',0,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,op1,remark,inTime,outime,createtime,creater,istat,cType) values (N'BS240111001',N'HT240105001',N'0001',N'示范建设集团','2024-01-11',N'A001',N'01',N'37米',N'示范花园二期',N'示范市工业大道',N'四层楼板',18,2800,1200,1800,120,6,0.75,2160,0,2160,N'B002',N'','2024-01-11 08:00:00','2024-01-11 14:00:00','2024-01-11',N'admin',2,0);
insert into MaxBillNo(BillType,MaxVal) values (N'ABill',N'BS240111001');

insert into Tbgjinfo(tbname,specs,price,Qty,Amount,remark) values (N'直管',N'3米',150,20,3000,N'');
insert into Tbgjinfo(tbname,specs,price,Qty,Amount,remark) values (N'弯管',N'90度',120,10,1200,N'');
insert into Tbgjinfo(tbname,specs,price,Qty,Amount,remark) values (N'卡箍',N'125',35,50,1750,N'');

insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'001',N'配件',N'',1,N'admin','2024-01-01');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'001001',N'泵管',N'',1,N'admin','2024-01-01');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'001002',N'密封件',N'',1,N'admin','2024-01-01');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'002',N'油料',N'',1,N'admin','2024-01-01');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'002');

insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000001',N'001001',N'直管',N'ZG',N'3米',N'根',150,100,10,0,5000,0,0,1,N'admin','2024-01-01');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000002',N'001001',N'弯管',N'WG',N'90度',N'根',120,50,5,0,3000,0,0,1,N'admin','2024-01-01');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000003',N'001002',N'眼镜板',N'YJB',N'DN230',N'块',860,10,1,180,20000,1,0,1,N'admin','2024-01-01');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000004',N'002',N'柴油',N'CY',N'0号',N'升',7.5,5000,500,0,0,0,1,1,N'admin','2024-01-01');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000005',N'002',N'液压油',N'YYY',N'46号',N'桶',680,20,2,0,0,0,1,1,N'admin','2024-01-01');
insert into MaxBillNo(BillType,MaxVal) values (N'BGOODS',N'000005');

insert into provider(ProvNo,ProvCName,ProvEName,Bank,AccountNo,MgrName,Address,LinkMan,Remark,bUse,Creater,CreateTime) values (N'P001',N'示范机械配件公司',N'',N'工商银行',N'6222111100000001',N'孙总',N'示范市机电城',N'孙经理',N'0755-66660001',1,N'admin','2024-01-01');
insert into provider(ProvNo,ProvCName,ProvEName,Bank,AccountNo,MgrName,Address,LinkMan,Remark,bUse,Creater,CreateTime) values (N'P002',N'示范石化加油站',N'',N'建设银行',N'6217111100000002',N'钱总',N'示范市北环路',N'钱经理',N'0755-66660002',1,N'admin','2024-01-01');

insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,OriginNo,InvoiceNo,Accepter,bTrans,Transfer,GoodsQty,GoodsAmt,Creater,CreateTime,Remark,pBillNo) values (N'RK20240102001','2024-01-02 09:30',4,N'002001',N'P001',N'',N'',N'A002',1,N'admin',30,4200,N'admin','2024-01-02 09:30',N'',N'');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240102001',1,N'000001',N'根',20,150,3000,N'');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240102001',2,N'000002',N'根',10,120,1200,N'');
insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values ('2024-01-02 09:30',N'002001',N'000001',N'根',20,150,3000);
insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values ('2024-01-02 09:30',N'002001',N'000002',N'根',10,120,1200);
insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo,ProvNo) values ('2024-01-02 09:30',N'000001',N'根',N'002001',4,20,150,3000,150,3000,N'RK20240102001',N'P001');
insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo,ProvNo) values ('2024-01-02 09:30',N'000002',N'根',N'002001',4,10,120,1200,120,1200,N'RK20240102001',N'P001');

-- Payroll items of account set 0 and their columns.
alter table wage add A01 numeric(10,2);
alter table wage add A02 numeric(10,2);
alter table wage add A03 numeric(10,2);
alter table wage add A04 numeric(10,2);
alter table wage add A05 numeric(10,2);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'A01',N'基本工资',N'N',10,2,1,0,N'###,###,###,###.00',N'0',N'G',N'',1,0,0,N'admin','2024-01-01',0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'A02',N'奖金',N'N',10,2,2,0,N'###,###,###,###.00',N'0',N'G',N'',0,0,0,N'admin','2024-01-01',0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'A03',N'应发工资',N'N',10,2,3,1,N'###,###,###,###.00',N'1',N'G',N'工资.应发工资=工资.基本工资+工资.奖金',0,0,0,N'admin','2024-01-01',0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'A04',N'个人所得税',N'N',10,2,4,2,N'###,###,###,###.00',N'1',N'G',N'工资.个人所得税=duty(工资.应发工资,5000)',0,0,0,N'admin','2024-01-01',0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'A05',N'实发工资',N'N',10,2,5,3,N'###,###,###,###.00',N'1',N'G',N'工资.实发工资=工资.应发工资-工资.个人所得税',0,0,0,N'admin','2024-01-01',0);
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'A01',N'基本工资',N'A01',N'基本工资',N'###,###,###,###.00',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'A02',N'奖金',N'A02',N'奖金',N'###,###,###,###.00',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'A03',N'应发工资',N'A03',N'应发工资',N'###,###,###,###.00',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'A04',N'个人所得税',N'A04',N'个人所得税',N'###,###,###,###.00',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'A05',N'实发工资',N'A05',N'实发工资',N'###,###,###,###.00',0,N'');

insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1,iZtid) values (N'001',N'工商银行',N'A05',N'bank.txt',3,N'逗号',N'',0);
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'001',1,N'银行帐号',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'001',2,N'姓名',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'001',3,N'代发金额',N'',N'0',0,N'空格',N'0',N'',N'');
insert into MaxBillNo(BillType,MaxVal) values (N'BankSet',N'001');

-- One computed pay month.
insert into wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,Creater,A01,A02,A03,A04,A05) values (N'0001',N'001',N'A001',N'张经理',N'202401',0,0,N'admin',8000,500,8500,140,8360);
insert into wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,Creater,A01,A02,A03,A04,A05) values (N'0002',N'002',N'A002',N'李仓管',N'202401',0,0,N'admin',4500,300,4800,0,4800);
insert into wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,Creater,A01,A02,A03,A04,A05) values (N'0003',N'003',N'B001',N'王队长',N'202401',0,0,N'admin',6000,500,6500,45,6455);
insert into wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,Creater,A01,A02,A03,A04,A05) values (N'0004',N'003001',N'B002',N'陈师傅',N'202401',0,0,N'admin',5000,800,5800,24,5776);
insert into wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,Creater,A01,A02,A03,A04,A05) values (N'0005',N'003001',N'B003',N'刘师傅',N'202401',0,0,N'admin',4800,800,5600,18,5582);
insert into wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,Creater,A01,A02,A03,A04,A05) values (N'0006',N'004',N'C001',N'赵会计',N'202401',0,0,N'admin',5500,300,5800,24,5776);
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values (N'202401',N'0001',22,0,0);
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values (N'202401',N'0002',22,0,4);
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values (N'202401',N'0003',21,1,8);
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values (N'202401',N'0004',22,0,12);
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values (N'202401',N'0005',20,2,6);
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values (N'202401',N'0006',22,0,0);
insert into attendperiod(apzq,bClose) values (N'202401',1);
