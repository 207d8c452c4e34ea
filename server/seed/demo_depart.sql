-- Departments and warehouses of the demo company beyond the first ones: a second truck team,
-- a fuel store and the repair shop.
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'002002',N'油料仓',N'Fuel store',N'李仓管',N'0571-86012233',1,0,N'admin','2024-01-01');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'003002',N'二车队',N'Fleet 2',N'孙队长',N'0571-86012235',0,0,N'admin','2024-02-15');
insert into Depart(DepartId,CName,EName,principal,Tel,bStock,bSys,Creater,CreateTime) values (N'005',N'维修车间',N'Workshop',N'周师傅',N'0571-86012236',0,0,N'admin','2024-03-01');
-- the last department numbers issued, one per parent code (top level, 002, 003)
update MaxBillNo set MaxVal=N'005' where BillType=N'Depart' and MaxVal=N'004';
insert into MaxBillNo(BillType,MaxVal) values (N'Depart',N'002002');
insert into MaxBillNo(BillType,MaxVal) values (N'Depart',N'003002');
