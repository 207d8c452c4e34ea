-- Demo rental business: customers with contracts and price lines, fitted parts on the trucks,
-- reservations and pumping bills over January to April 2024, collections and a prepayment.
-- The bills are confirmed and the money collected by the server's own procedures, so the
-- ledger, the customer figures, the truck totals and the parts' wear agree as in daily work.

update abill set amount=4260,ovAmt=4260 where abno=N'BS240111001';

insert into customer(custno,custName,Addr,Telno,linkMan,payway,payDay,Remark,payAmt,conAmt,createdate,creater,cType) values (N'0004',N'示范地产开发公司',N'示范市中心区金融街6号',N'0755-88880004',N'林经理',1,0,N'预付工程款客户',0,0,'2024-02-20',N'admin',0);
update MaxBillNo set MaxVal=N'0004' where BillType=N'CustNo';

insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr,prjdist,struct,Fdate1,Fdate2,Request,confer,remark,bTax,taxrat,createdate,creater) values (N'HT240201001','2024-02-01',N'0002',N'城建混凝土公司',N'滨海商业中心',N'示范市滨海路20号',N'8',N'框架/25层','2024-02-05','2024-10-31',N'按时到场,自备泵管',N'',N'',0,0,'2024-02-01',N'admin');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240201001',N'37米',16,2600,1100,1700,N'');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240201001',N'46米',20,3300,1400,2000,N'');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240201001',N'52米',25,4200,1800,2600,N'');
insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr,prjdist,struct,Fdate1,Fdate2,Request,confer,remark,bTax,taxrat,createdate,creater) values (N'HT240215001','2024-02-15',N'0003',N'华南路桥工程',N'南山立交桥',N'示范市南山区沙河路',N'20',N'桥梁','2024-02-20','2024-08-31',N'按时到场,自备泵管',N'',N'',0,0,'2024-02-15',N'admin');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240215001',N'46米',21,3400,1500,2100,N'');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240215001',N'52米',26,4300,1900,2700,N'');
insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr,prjdist,struct,Fdate1,Fdate2,Request,confer,remark,bTax,taxrat,createdate,creater) values (N'HT240301001','2024-03-01',N'0004',N'示范地产开发公司',N'金融街写字楼',N'示范市中心区金融街6号',N'12',N'框架/32层','2024-03-05','2025-03-31',N'按时到场,自备泵管',N'',N'',0,0,'2024-03-01',N'admin');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240301001',N'37米',17,2700,1150,1750,N'');
insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3,remark) values (N'HT240301001',N'52米',25,4100,1850,2650,N'');
insert into MaxBillNo(BillType,MaxVal) values (N'Contract',N'HT240301001');

insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240105001','2024-01-05 10:00',N'000003',N'眼镜板',N'块',1,860,860,1,N'01',0,0,0,180,20000,N'泵送系统',N'陈师傅',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240105002','2024-01-05 10:30',N'000001',N'直管',N'根',4,150,600,1,N'01',0,0,0,0,5000,N'臂架',N'陈师傅',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240108001','2024-01-08 09:00',N'000003',N'眼镜板',N'块',1,860,860,2,N'02',0,0,0,180,20000,N'泵送系统',N'刘师傅',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240202001','2024-02-02 14:00',N'000002',N'弯管',N'根',2,120,240,2,N'02',0,0,0,0,3000,N'臂架末端',N'刘师傅',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240110001','2024-01-10 08:30',N'000003',N'眼镜板',N'块',1,860,860,3,N'03',0,0,0,180,20000,N'泵送系统',N'陈师傅',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240315001','2024-03-15 16:00',N'000001',N'直管',N'根',2,150,300,3,N'03',0,0,0,0,5000,N'臂架',N'刘师傅',N'',0,1,0);
insert into MaxBillNo(BillType,MaxVal) values (N'tbPjaz',N'PJ240315001');

insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240115001',N'HT240105001',N'0001',N'示范建设集团','2024-01-15',N'A001',N'01',N'37米',N'示范花园二期',N'示范市工业大道',N'五层楼板',18,2800,1200,1800,200,0,30,0,85,3.50,0.44,3560.00,0,3560.00,N'QZ240115001','2024-01-15 08:00:00','2024-01-15 11:30:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-01-15',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240118001',N'HT240105001',N'0001',N'示范建设集团','2024-01-18',N'A001',N'02',N'46米',N'示范花园二期',N'示范市工业大道',N'地下室底板',22,3500,1500,2200,150,0,30,0,40,2.25,0.28,2560.00,0,2560.00,N'QZ240118001','2024-01-18 07:30:00','2024-01-18 09:45:00',N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-01-18',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240123001',N'',N'9999',N'个体户李先生','2024-01-23',N'A001',N'01',N'37米',N'城西自建房',N'',N'屋面',20,3000,1300,1900,100,0,0,0,25,2.00,0.25,1900.00,0,1900.00,N'QZ240123001','2024-01-23 13:00:00','2024-01-23 15:00:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-01-23',N'admin',2,1);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240126001',N'HT240105001',N'0001',N'示范建设集团','2024-01-26',N'A001',N'01',N'37米',N'示范花园二期',N'示范市工业大道',N'六层楼板',18,2800,1200,1800,300,200,30,0,210,9.00,1.13,7460.00,0,7460.00,N'QZ240126001','2024-01-26 08:00:00','2024-01-26 17:00:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-01-26',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240206001',N'HT240201001',N'0002',N'城建混凝土公司','2024-02-06',N'A001',N'01',N'37米',N'滨海商业中心',N'示范市滨海路20号',N'基础承台',16,2600,1100,1700,200,0,20,0,95,3.50,0.44,3440.00,0,3440.00,N'QZ240206001','2024-02-06 09:00:00','2024-02-06 12:30:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-02-06',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240208001',N'HT240201001',N'0002',N'城建混凝土公司','2024-02-08',N'A001',N'03',N'52米',N'滨海商业中心',N'示范市滨海路20号',N'地下室顶板',25,4200,1800,2600,400,300,20,100,260,8.00,1.00,11520.00,0,11520.00,N'QZ240208001','2024-02-08 08:00:00','2024-02-08 16:00:00',N'示范商砼站',N'B002',N'B003',N'',N'现场施工员',N'13800000000','2024-02-08',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240222001',N'HT240215001',N'0003',N'华南路桥工程','2024-02-22',N'B001',N'02',N'46米',N'南山立交桥',N'示范市南山区沙河路',N'桥墩',21,3400,1500,2100,200,0,50,0,70,3.50,0.44,3820.00,0,3820.00,N'QZ240222001','2024-02-22 07:00:00','2024-02-22 10:30:00',N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-02-22',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240226001',N'HT240215001',N'0003',N'华南路桥工程','2024-02-26',N'B001',N'03',N'52米',N'南山立交桥',N'示范市南山区沙河路',N'盖梁',26,4300,1900,2700,350,0,50,0,180,6.00,0.75,8305.00,0,8305.00,N'QZ240226001','2024-02-26 08:00:00','2024-02-26 14:00:00',N'示范商砼站',N'B002',N'B003',N'',N'现场施工员',N'13800000000','2024-02-26',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240229001',N'',N'9999',N'王记装修队','2024-02-29',N'A001',N'02',N'46米',N'东门商铺',N'',N'楼梯',24,3800,1600,2400,100,0,0,0,18,2.00,0.25,2132.00,0,2132.00,N'QZ240229001','2024-02-29 14:00:00','2024-02-29 16:00:00',N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-02-29',N'admin',2,1);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240305001',N'HT240105001',N'0001',N'示范建设集团','2024-03-05',N'A001',N'02',N'46米',N'示范花园二期',N'示范市工业大道',N'七层楼板',22,3500,1500,2200,200,0,30,0,120,4.00,0.50,5070.00,0,5070.00,N'QZ240305001','2024-03-05 08:00:00','2024-03-05 12:00:00',N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-03-05',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240308001',N'HT240301001',N'0004',N'示范地产开发公司','2024-03-08',N'A001',N'01',N'37米',N'金融街写字楼',N'示范市中心区金融街6号',N'基坑垫层',17,2700,1150,1750,150,0,0,0,60,2.50,0.31,2320.00,0,2320.00,N'QZ240308001','2024-03-08 08:30:00','2024-03-08 11:00:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-03-08',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240312001',N'HT240201001',N'0002',N'城建混凝土公司','2024-03-12',N'A001',N'02',N'46米',N'滨海商业中心',N'示范市滨海路20号',N'裙楼三层',20,3300,1400,2000,350,200,20,0,230,7.50,0.94,8263.75,0,8263.75,N'QZ240312001','2024-03-12 08:00:00','2024-03-12 15:30:00',N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-03-12',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240318001',N'HT240301001',N'0004',N'示范地产开发公司','2024-03-18',N'A001',N'03',N'52米',N'金融街写字楼',N'示范市中心区金融街6号',N'地下室底板',25,4100,1850,2650,450,300,0,0,320,9.00,1.13,13362.50,0,13362.50,N'QZ240318001','2024-03-18 07:30:00','2024-03-18 16:30:00',N'示范商砼站',N'B002',N'B003',N'',N'现场施工员',N'13800000000','2024-03-18',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240325001',N'HT240215001',N'0003',N'华南路桥工程','2024-03-25',N'B001',N'02',N'46米',N'南山立交桥',N'示范市南山区沙河路',N'箱梁',21,3400,1500,2100,250,0,50,0,150,5.00,0.63,5575.00,0,5575.00,N'QZ240325001','2024-03-25 08:00:00','2024-03-25 13:00:00',N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-03-25',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240402001',N'HT240105001',N'0001',N'示范建设集团','2024-04-02',N'A001',N'01',N'37米',N'示范花园二期',N'示范市工业大道',N'八层楼板',18,2800,1200,1800,200,0,30,0,110,4.00,0.50,4010.00,0,4010.00,N'QZ240402001','2024-04-02 08:00:00','2024-04-02 12:00:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-04-02',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240405001',N'HT240301001',N'0004',N'示范地产开发公司','2024-04-05',N'A001',N'03',N'52米',N'金融街写字楼',N'示范市中心区金融街6号',N'一层楼板',25,4100,1850,2650,400,0,0,0,240,6.50,0.81,9731.25,0,9731.25,N'QZ240405001','2024-04-05 08:00:00','2024-04-05 14:30:00',N'示范商砼站',N'B002',N'B003',N'',N'现场施工员',N'13800000000','2024-04-05',N'admin',2,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240408001',N'',N'9999',N'个体户赵女士','2024-04-08',N'A001',N'01',N'37米',N'北郊仓库',N'',N'地坪',20,3000,1300,1900,100,0,0,0,15,1.75,0.22,1700.00,0,1700.00,N'QZ240408001','2024-04-08 09:00:00','2024-04-08 10:45:00',N'示范商砼站',N'B002',N'',N'',N'现场施工员',N'13800000000','2024-04-08',N'admin',2,1);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240415001',N'HT240201001',N'0002',N'城建混凝土公司','2024-04-15',N'A001',N'02',N'46米',N'滨海商业中心',N'示范市滨海路20号',N'裙楼四层',20,3300,1400,2000,300,0,20,0,180,0,0,3920,0,3920,N'',null,null,N'示范商砼站',N'B003',N'',N'',N'现场施工员',N'13800000000','2024-04-15',N'admin',0,0);
insert into abill(abno,pBillno,custno,custname,Fdate,Empid,carno,pumps,prjName,prjAddr,point,prfl,prtb,prtb2,prtb3,yfamt,sgamt,glamt,otamt,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,visaNo,inTime,outime,oCompay,op1,op2,remark,linkman,linktel,createtime,creater,istat,cType) values (N'BS240418001',N'HT240215001',N'0003',N'华南路桥工程','2024-04-18',N'B001',N'03',N'52米',N'南山立交桥',N'示范市南山区沙河路',N'箱梁',26,4300,1900,2700,250,0,50,0,120,0,0,3420,0,3420,N'',null,null,N'示范商砼站',N'B002',N'B003',N'',N'现场施工员',N'13800000000','2024-04-18',N'admin',0,0);
update MaxBillNo set MaxVal=N'BS240418001' where BillType=N'ABill';

-- Confirmations, in the order of the jobs (January's open bill of demo.sql too).
exec Proc_ABillConfirm N'BS240111001', N'admin';
update AbillInfo set Fdate='2024-01-11 18:00',createdatetime='2024-01-11 18:00' where pabno=N'BS240111001';
exec Proc_ABillConfirm N'BS240115001', N'admin';
update AbillInfo set Fdate='2024-01-15 18:00',createdatetime='2024-01-15 18:00' where pabno=N'BS240115001';
exec Proc_ABillConfirm N'BS240118001', N'admin';
update AbillInfo set Fdate='2024-01-18 18:00',createdatetime='2024-01-18 18:00' where pabno=N'BS240118001';
exec Proc_ABillConfirm N'BS240123001', N'admin';
update AbillInfo set Fdate='2024-01-23 18:00',createdatetime='2024-01-23 18:00' where pabno=N'BS240123001';
exec Proc_ABincmSave N'SK240123001',N'BS240123001',N'',N'9999',N'个体户李先生','2024-01-23',1900.00,N'admin',N'101',N'个体户李先生现场付清',N'admin';
update ABincm set createdatetime='2024-01-23 18:30' where recno=N'SK240123001';
exec Proc_ABincmSave N'SK240125001',N'BS240115001',N'HT240105001',N'0001',N'示范建设集团','2024-01-25',5000,N'admin',N'101',N'一月进度款',N'admin';
update ABincm set createdatetime='2024-01-25 10:00' where recno=N'SK240125001';
exec Proc_ABillConfirm N'BS240126001', N'admin';
update AbillInfo set Fdate='2024-01-26 18:00',createdatetime='2024-01-26 18:00' where pabno=N'BS240126001';
exec Proc_ABillConfirm N'BS240206001', N'admin';
update AbillInfo set Fdate='2024-02-06 18:00',createdatetime='2024-02-06 18:00' where pabno=N'BS240206001';
exec Proc_ABillConfirm N'BS240208001', N'admin';
update AbillInfo set Fdate='2024-02-08 18:00',createdatetime='2024-02-08 18:00' where pabno=N'BS240208001';
exec Proc_ABincmSave N'SK240220001',N'',N'HT240301001',N'0004',N'示范地产开发公司','2024-02-20',20000,N'admin',N'101',N'预付工程款',N'admin';
update ABincm set createdatetime='2024-02-20 11:00' where recno=N'SK240220001';
exec Proc_ABillConfirm N'BS240222001', N'admin';
update AbillInfo set Fdate='2024-02-22 18:00',createdatetime='2024-02-22 18:00' where pabno=N'BS240222001';
exec Proc_ABincmSave N'SK240225001',N'BS240126001',N'HT240105001',N'0001',N'示范建设集团','2024-02-25',10000,N'admin',N'101',N'二月进度款',N'admin';
update ABincm set createdatetime='2024-02-25 09:30' where recno=N'SK240225001';
exec Proc_ABillConfirm N'BS240226001', N'admin';
update AbillInfo set Fdate='2024-02-26 18:00',createdatetime='2024-02-26 18:00' where pabno=N'BS240226001';
exec Proc_ABillConfirm N'BS240229001', N'admin';
update AbillInfo set Fdate='2024-02-29 18:00',createdatetime='2024-02-29 18:00' where pabno=N'BS240229001';
exec Proc_ABincmSave N'SK240229001',N'BS240229001',N'',N'9999',N'王记装修队','2024-02-29',1000,N'admin',N'101',N'王记装修队付部分',N'admin';
update ABincm set createdatetime='2024-02-29 18:30' where recno=N'SK240229001';
exec Proc_ABillConfirm N'BS240305001', N'admin';
update AbillInfo set Fdate='2024-03-05 18:00',createdatetime='2024-03-05 18:00' where pabno=N'BS240305001';
exec Proc_ABillConfirm N'BS240308001', N'admin';
update AbillInfo set Fdate='2024-03-08 18:00',createdatetime='2024-03-08 18:00' where pabno=N'BS240308001';
exec Proc_ABincmSave N'SK240310001',N'BS240206001',N'HT240201001',N'0002',N'城建混凝土公司','2024-03-10',12000,N'admin',N'101',N'二月泵送费',N'admin';
update ABincm set createdatetime='2024-03-10 10:00' where recno=N'SK240310001';
exec Proc_ABillConfirm N'BS240312001', N'admin';
update AbillInfo set Fdate='2024-03-12 18:00',createdatetime='2024-03-12 18:00' where pabno=N'BS240312001';
exec Proc_ABillConfirm N'BS240318001', N'admin';
update AbillInfo set Fdate='2024-03-18 18:00',createdatetime='2024-03-18 18:00' where pabno=N'BS240318001';
exec Proc_ABillConfirm N'BS240325001', N'admin';
update AbillInfo set Fdate='2024-03-25 18:00',createdatetime='2024-03-25 18:00' where pabno=N'BS240325001';
exec Proc_ABincmSave N'SK240328001',N'BS240222001',N'HT240215001',N'0003',N'华南路桥工程','2024-03-28',8000,N'admin',N'101',N'进度款',N'admin';
update ABincm set createdatetime='2024-03-28 15:00' where recno=N'SK240328001';
exec Proc_ABincmSave N'SK240329001',N'BS240305001',N'HT240105001',N'0001',N'示范建设集团','2024-03-29',3000,N'admin',N'102',N'补付',N'admin';
update ABincm set createdatetime='2024-03-29 09:00' where recno=N'SK240329001';
insert into MaxBillNo(BillType,MaxVal) values (N'ABincm',N'SK240329001');

-- Other income and expenses of the register.
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SK240131001',N'',N'',N'',N'',N'2024-01-31',1200,N'admin',N'B002',-1,N'201',N'陈师傅借支',N'admin','2024-01-31 17:00');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SK240215001',N'',N'',N'',N'',N'2024-02-15',3500,N'admin',N'B003',-1,N'202',N'二月柴油',N'admin','2024-02-15 10:00');
