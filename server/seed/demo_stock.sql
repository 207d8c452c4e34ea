-- The demo company's stock books, January to March 2024: the system started with the oldest
-- layer first and two decimals; receipts at changing prices into the parts store and the main
-- store, issues to the fleet, returns both ways, a count, purchase orders in every state,
-- January closed. Every document is booked through its own audit, so layers, journal and month
-- balances agree. Straight pipes (000001) come in at 150 and 155, the wear plates (000003) lie
-- above their maximum, diesel (000004) below its minimum. Open at the end: a receipt, an issue,
-- a return to the supplier and a return from the fleet not yet audited, and a count in progress.

update sysSetting set bStart=1, PriceMode=0, pointlen=2, StartDate='2024-01-01', ChkOutDay=0;

-- The receipt the base demo writes by hand is booked again through its audit.
delete from GoodsStock;
delete from GoodsInout where pBillNo=N'RK20240102001';
update StockIn set bTrans=0 where BillNo=N'RK20240102001';
exec Proc_AuditInStockBill N'RK20240102001', N'admin';

-- Purchase orders: complete, partly received, ordered, cancelled.
insert into Purchase(BillNo,ProvNo,EmpNo,Fdate,Deptid,reqDeptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,iPayState,Remark,Creater,CreateTime,Transfer) values (N'CG20240105001',N'P002',N'A002','2024-01-05',N'002',N'003',1,1,2006,18480,2006,18480,0,N'一季度油料',N'admin','2024-01-05',N'admin');
insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount,Remark,minqty,maxqty,curQty) values (N'CG20240105001',1,N'000004',N'升',2000,7.2,14400,N'',500,5000,0);
insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount,Remark,minqty,maxqty,curQty) values (N'CG20240105001',2,N'000005',N'桶',6,680,4080,N'',2,20,0);
insert into Purchase(BillNo,ProvNo,EmpNo,Fdate,Deptid,reqDeptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,iPayState,Remark,Creater,CreateTime,Transfer) values (N'CG20240201001',N'P001',N'A002','2024-02-01',N'002001',N'003001',1,2,20,3100,10,1550,0,N'泵管补货',N'admin','2024-02-01',N'admin');
insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount,Remark,minqty,maxqty,curQty) values (N'CG20240201001',1,N'000001',N'根',20,155,3100,N'',10,100,15);
insert into Purchase(BillNo,ProvNo,EmpNo,Fdate,Deptid,reqDeptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,iPayState,Remark,Creater,CreateTime,Transfer) values (N'CG20240301001',N'P001',N'A002','2024-03-01',N'002001',N'003001',1,0,4,3520,0,0,0,N'眼镜板备件',N'admin','2024-03-01',N'admin');
insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount,Remark,minqty,maxqty,curQty) values (N'CG20240301001',1,N'000003',N'块',4,880,3520,N'',1,10,12);
insert into Purchase(BillNo,ProvNo,EmpNo,Fdate,Deptid,reqDeptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,iPayState,Remark,Creater,CreateTime,Transfer) values (N'CG20240302001',N'P002',N'A002','2024-03-02',N'002',N'003',0,3,10,6800,0,0,0,N'重复下单,作废',N'admin','2024-03-02',null);
insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount,Remark,minqty,maxqty,curQty) values (N'CG20240302001',1,N'000005',N'桶',10,680,6800,N'',2,20,4);

-- January.
insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,OriginNo,InvoiceNo,Accepter,bTrans,GoodsQty,GoodsAmt,Creater,CreateTime,Remark,pBillNo) values (N'RK20240110001','2024-01-10 10:00',4,N'002',N'P002',N'JY-0110',N'FP0110',N'A002',0,2006,18480,N'admin','2024-01-10 10:00',N'',N'CG20240105001');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240110001',1,N'000004',N'升',2000,7.2,14400,N'');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240110001',2,N'000005',N'桶',6,680,4080,N'');
exec Proc_AuditInStockBill N'RK20240110001', N'admin';
insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,OriginNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark,pcarid,carno,milimeter) values (N'CK20240115001','2024-01-15 14:00',N'002001',N'003001',29,N'',5,750,N'B002',0,N'admin','2024-01-15 14:00',N'01号车换管',1,N'01',15230);
insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'CK20240115001',1,N'000001',N'根',5,150,750,N'');
exec Proc_AuditStockOutBill N'CK20240115001', N'admin';
insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,OriginNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark,pcarid,carno,milimeter) values (N'CK20240120001','2024-01-20 08:30',N'002',N'003001',29,N'',800,5760,N'B003',0,N'admin','2024-01-20 08:30',N'车队加油',2,N'02',20410);
insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'CK20240120001',1,N'000004',N'升',800,7.2,5760,N'');
exec Proc_AuditStockOutBill N'CK20240120001', N'admin';
exec Proc_MonthFoot '202401', 1;

-- February.
insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,OriginNo,InvoiceNo,Accepter,bTrans,GoodsQty,GoodsAmt,Creater,CreateTime,Remark,pBillNo) values (N'RK20240205001','2024-02-05 09:00',4,N'002001',N'P001',N'PJ-0205',N'FP0205',N'A002',0,22,11870,N'admin','2024-02-05 09:00',N'',N'CG20240201001');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240205001',1,N'000001',N'根',10,155,1550,N'');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240205001',2,N'000003',N'块',12,860,10320,N'');
exec Proc_AuditInStockBill N'RK20240205001', N'admin';
insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,OriginNo,InvoiceNo,Accepter,bTrans,GoodsQty,GoodsAmt,Creater,CreateTime,Remark,pBillNo) values (N'RK20240212001','2024-02-12 09:30',4,N'002',N'P002',N'JY-0212',N'FP0212',N'A002',0,1500,11250,N'admin','2024-02-12 09:30',N'',N'');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240212001',1,N'000004',N'升',1500,7.5,11250,N'');
exec Proc_AuditInStockBill N'RK20240212001', N'admin';
insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,OriginNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark,pcarid,carno,milimeter) values (N'CK20240215001','2024-02-15 15:00',N'002001',N'003001',29,N'',12,1800,N'B002',0,N'admin','2024-02-15 15:00',N'03号车大修',3,N'03',31080);
insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'CK20240215001',1,N'000001',N'根',12,150,1800,N'');
exec Proc_AuditStockOutBill N'CK20240215001', N'admin';
insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,OriginNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark,pcarid,carno,milimeter) values (N'CK20240220001','2024-02-20 08:00',N'002',N'003001',29,N'',2500,18000,N'B003',0,N'admin','2024-02-20 08:00',N'车队加油',0,N'',0);
insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'CK20240220001',1,N'000004',N'升',2500,7.2,18000,N'');
exec Proc_AuditStockOutBill N'CK20240220001', N'admin';
insert into StockReturn(BillNo,Fdate,Deptid,inoutkind,ProvNo,originNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark) values (N'TH20240222001','2024-02-22 10:00',N'002001',32,N'P001',N'',2,240,N'A002',0,N'admin','2024-02-22 10:00',N'弯管角度不符');
insert into StockReturnDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'TH20240222001',1,N'000002',N'根',2,120,240,N'');
exec Proc_AuditStockReturn N'TH20240222001', N'admin';
insert into StockBack(BillNo,Fdate,Deptid,backdeptid,inoutid,GoodsQty,GoodsAmt,Accepter,bTrans,Creater,CreateTime,Remark) values (N'TB20240226001','2024-02-26 16:00',N'002001',N'003001',8,1,150,N'A002',0,N'admin','2024-02-26 16:00',N'领多退回');
insert into StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'TB20240226001',1,N'000001',N'根',1,150,150,N'');
exec Proc_AuditStockBack N'TB20240226001', N'admin';

-- March.
insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,OriginNo,InvoiceNo,Accepter,bTrans,GoodsQty,GoodsAmt,Creater,CreateTime,Remark,pBillNo) values (N'RK20240305001','2024-03-05 09:00',4,N'002001',N'P001',N'PJ-0305',N'FP0305',N'A002',0,8,1000,N'admin','2024-03-05 09:00',N'',N'');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240305001',1,N'000002',N'根',8,125,1000,N'');
exec Proc_AuditInStockBill N'RK20240305001', N'admin';
insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,OriginNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark,pcarid,carno,milimeter) values (N'CK20240310001','2024-03-10 11:00',N'002',N'003001',29,N'',2,1360,N'B002',0,N'admin','2024-03-10 11:00',N'01号车换油',1,N'01',16890);
insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'CK20240310001',1,N'000005',N'桶',2,680,1360,N'');
exec Proc_AuditStockOutBill N'CK20240310001', N'admin';
insert into StockCheck(BillNo,FDate,DeptId,bTrans,EmpNo,Creater,CreateTime,Remark) values (N'PD20240320001','2024-03-20 17:00',N'002001',0,N'A002',N'admin','2024-03-20 17:00',N'季度盘点');
insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,Remark,stkno) values (N'PD20240320001',1,N'000002',N'根',8,120,960,7,120,-1,-120,N'丢失一根',(select stkno from GoodsStock where Deptid=N'002001' and Goodsid=N'000002' and Price=120));
insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,Remark,stkno) values (N'PD20240320001',2,N'000002',N'根',8,125,1000,8,125,0,0,N'',(select stkno from GoodsStock where Deptid=N'002001' and Goodsid=N'000002' and Price=125));
exec Proc_AuditStockCheck N'PD20240320001', N'admin';

-- Still open: a receipt, an issue and two returns to audit, a count in progress.
insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,OriginNo,InvoiceNo,Accepter,bTrans,GoodsQty,GoodsAmt,Creater,CreateTime,Remark,pBillNo) values (N'RK20240325001','2024-03-25 09:00',4,N'002001',N'P001',N'PJ-0325',N'',N'A002',0,2,1760,N'admin','2024-03-25 09:00',N'',N'CG20240301001');
insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'RK20240325001',1,N'000003',N'块',2,880,1760,N'');
insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,OriginNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark,pcarid,carno,milimeter) values (N'CK20240328001','2024-03-28 14:00',N'002001',N'003001',29,N'',3,465,N'B003',0,N'admin','2024-03-28 14:00',N'02号车',2,N'02',21800);
insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'CK20240328001',1,N'000001',N'根',3,155,465,N'');
insert into StockReturn(BillNo,Fdate,Deptid,inoutkind,ProvNo,originNo,GoodsQty,GoodsAmt,EmpNo,bTrans,Creater,CreateTime,Remark) values (N'TH20240329001','2024-03-29 10:00',N'002001',32,N'P001',N'',1,860,N'A002',0,N'admin','2024-03-29 10:00',N'眼镜板有裂纹');
insert into StockReturnDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'TH20240329001',1,N'000003',N'块',1,860,860,N'');
insert into StockBack(BillNo,Fdate,Deptid,backdeptid,inoutid,GoodsQty,GoodsAmt,Accepter,bTrans,Creater,CreateTime,Remark) values (N'TB20240329001','2024-03-29 16:00',N'002001',N'003001',8,1,155,N'A002',0,N'admin','2024-03-29 16:00',N'换管剩余');
insert into StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount,Remark) values (N'TB20240329001',1,N'000001',N'根',1,155,155,N'');
insert into StockCheck(BillNo,FDate,DeptId,bTrans,EmpNo,Creater,CreateTime,Remark) values (N'PD20240330001','2024-03-30 17:00',N'002',0,N'A002',N'admin','2024-03-30 17:00',N'月末盘点');
insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,Remark,stkno) values (N'PD20240330001',1,N'000004',N'升',200,7.5,1500,195,7.5,-5,-37.5,N'',(select stkno from GoodsStock where Deptid=N'002' and Goodsid=N'000004' and Price=7.5));
insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,Remark,stkno) values (N'PD20240330001',2,N'000005',N'桶',4,680,2720,3,680,-1,-680,N'少一桶',(select stkno from GoodsStock where Deptid=N'002' and Goodsid=N'000005' and Price=680));

insert into MaxBillNo(BillType,MaxVal) values (N'Purchase',N'CG20240302001');
insert into MaxBillNo(BillType,MaxVal) values (N'StockIn',N'RK20240325001');
insert into MaxBillNo(BillType,MaxVal) values (N'StockOut',N'CK20240328001');
insert into MaxBillNo(BillType,MaxVal) values (N'StockReturn',N'TH20240329001');
insert into MaxBillNo(BillType,MaxVal) values (N'StockBack',N'TB20240329001');
insert into MaxBillNo(BillType,MaxVal) values (N'StockCheck',N'PD20240330001');
