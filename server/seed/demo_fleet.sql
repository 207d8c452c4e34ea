-- Fleet and goods demo rows: a goods-kind tree three levels deep with goods in each, two more
-- pump trucks, insurance and inspection histories (some due, some overdue), upkeep records of
-- every kind and fitted parts near and past their wear limits.
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'001001001',N'高压泵管',N'',1,N'admin','2024-01-03');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'001003',N'泵送易损件',N'',1,N'admin','2024-01-03');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'001003001',N'混凝土活塞',N'',1,N'admin','2024-01-03');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'003',N'劳保用品',N'',1,N'admin','2024-01-03');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'003001',N'安全防护',N'',1,N'admin','2024-01-03');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'003001001',N'安全帽',N'',1,N'admin','2024-01-03');
insert into Mainkinds(KindId,KindName,Remark,bUse,Creater,CreateTime) values (N'004',N'旧分类(停用)',N'',0,N'admin','2024-01-03');
delete from MaxBillNo where BillType=N'bMainKinds';
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'004');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'001003');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'002001');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'003001');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'001001001');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'001003001');
insert into MaxBillNo(BillType,MaxVal) values (N'bMainKinds',N'003001001');

insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000006',N'001001001',N'高压直管',N'GYZG',N'3米 DN125',N'根',N'三一',260,40,4,0,8000,1,0,1,N'admin','2024-01-05');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000007',N'001003001',N'混凝土活塞',N'HNTHS',N'DN230',N'个',N'中联',420,12,2,90,15000,1,0,1,N'admin','2024-01-05');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000008',N'001003',N'切割环',N'QGH',N'DN230',N'个',N'三一',680,6,1,120,30000,1,0,1,N'admin','2024-01-05');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000009',N'003001001',N'安全帽',N'AQM',N'ABS',N'顶',N'国产',35,50,10,0,0,0,0,1,N'admin','2024-01-05');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000010',N'003001',N'反光背心',N'FGBX',N'均码',N'件',N'国产',18,60,10,0,0,0,0,1,N'admin','2024-01-05');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000011',N'002001',N'机油',N'JY',N'15W-40',N'桶',N'壳牌',520,20,2,0,0,0,1,1,N'admin','2024-01-05');
insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MakeName,MaxPchPrice,MaxStock,MinStock,Period2,Period3,bBoy,bYH,bUse,Creater,CreateTime) values (N'000012',N'001002',N'旧型密封圈',N'JXMFQ',N'DN200',N'个',N'国产',25,0,0,0,0,0,0,0,N'admin','2024-01-05');
delete from MaxBillNo where BillType=N'BGOODS';
insert into MaxBillNo(BillType,MaxVal) values (N'BGOODS',N'000012');

insert into car(carno,owner,pumps,carcard,Pnpa,dppa,proType,EngNO,op1,op2,creater,createdate,remark,BSFL,BSTB,BSGL) values (N'04',N'本公司',N'37米',N'粤B45678',N'中联',N'奔驰',N'ZLJ5290THB',N'WP10-336',N'B004',N'B005',N'admin','2024-02-20',N'二手购入',0,0,0);
insert into car(carno,owner,pumps,carcard,Pnpa,dppa,proType,EngNO,op1,op2,creater,createdate,remark,BSFL,BSTB,BSGL) values (N'05',N'挂靠-李建华',N'46米',N'粤B56789',N'三一',N'沃尔沃',N'SY5418THB',N'D13C-440',N'B006',N'',N'admin','2024-03-10',N'挂靠车辆',0,0,0);

-- Insurance and inspection histories; the truck rows carry the latest of each kind.
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (0,1,N'01',950,N'中国人保','2023-03-15',N'',N'admin','2023-03-15 10:00');
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (0,1,N'01',950,N'中国人保','2024-03-14',N'续保',N'admin','2024-03-14 10:00');
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (1,1,N'01',18600,N'中国人保','2024-03-14',N'含三者100万',N'admin','2024-03-14 10:05');
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (0,2,N'02',950,N'平安保险','2023-05-20',N'',N'admin','2023-05-20 09:00');
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (1,2,N'02',21800,N'平安保险','2023-05-20',N'',N'admin','2023-05-20 09:05');
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (0,3,N'03',950,N'太平洋保险','2024-01-08',N'',N'admin','2024-01-08 11:00');
insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) values (0,4,N'04',950,N'平安保险','2024-02-20',N'过户后投保',N'admin','2024-02-20 15:00');
insert into bxlst(iFlag,carid,carno,nfAmt,ccfAmt,nCkDate,remark,creater,createtime) values (2,1,N'01',1200,480,'2023-04-10',N'',N'admin','2023-04-10 14:00');
insert into bxlst(iFlag,carid,carno,nfAmt,ccfAmt,nCkDate,remark,creater,createtime) values (2,2,N'02',1200,480,'2023-06-02',N'',N'admin','2023-06-02 14:00');
insert into bxlst(iFlag,carid,carno,nfAmt,ccfAmt,nCkDate,remark,creater,createtime) values (2,3,N'03',1500,560,'2024-02-26',N'',N'admin','2024-02-26 14:00');
update car set bjx=1,jxAmt=950,insAgent1=N'中国人保',jxFdate='2024-03-14',bsx=1,sxAmt=18600,insAgent2=N'中国人保',sxFdate='2024-03-14',nfAmt=1200,ccfAmt=480,nCkDate='2023-04-10' where carid=1;
update car set bjx=1,jxAmt=950,insAgent1=N'平安保险',jxFdate='2023-05-20',bsx=1,sxAmt=21800,insAgent2=N'平安保险',sxFdate='2023-05-20',nfAmt=1200,ccfAmt=480,nCkDate='2023-06-02' where carid=2;
update car set bjx=1,jxAmt=950,insAgent1=N'太平洋保险',jxFdate='2024-01-08',nfAmt=1500,ccfAmt=560,nCkDate='2024-02-26' where carid=3;
update car set bjx=1,jxAmt=950,insAgent1=N'平安保险',jxFdate='2024-02-20' where carid=4;

-- Upkeep records.
insert into carRepair(pcarid,carno,Fdate,RDate,Maintainer,ChangeDev,Charge,Remark,Creater,CreateTime) values (1,N'01','2024-01-22','2024-01-23',N'市三一服务站',N'眼镜板',1860,N'泵送无力',N'admin','2024-01-23 17:00');
insert into carRepair(pcarid,carno,Fdate,RDate,Maintainer,ChangeDev,Charge,Remark,Creater,CreateTime) values (2,N'02','2024-02-16','2024-02-18',N'中联特约维修',N'液压油',2450,N'油温过高',N'admin','2024-02-18 16:30');
insert into carRepair(pcarid,carno,Fdate,RDate,Maintainer,ChangeDev,Charge,Remark,Creater,CreateTime) values (3,N'03','2024-03-11','2024-03-11',N'本公司修理组',N'弯管',320,N'末端弯管磨穿',N'admin','2024-03-11 18:00');
insert into carRepair(pcarid,carno,Fdate,RDate,Maintainer,ChangeDev,Charge,Remark,Creater,CreateTime) values (1,N'01','2024-04-02','2024-04-03',N'市三一服务站',N'混凝土活塞',980,N'',N'admin','2024-04-03 12:00');
insert into carpec(pcarid,carno,Fdate,wzAddr,wzcase,Aqsg,op1,op2,op3,op4,op5,remark,Creater,CreateTime) values (2,N'02','2024-02-08',N'滨海路与南山大道路口',N'闯红灯',N'',N'B003',N'',N'',N'',N'',N'罚款200元扣6分',N'admin','2024-02-09 09:00');
insert into carpec(pcarid,carno,Fdate,wzAddr,wzcase,Aqsg,op1,op2,op3,op4,op5,remark,Creater,CreateTime) values (1,N'01','2024-03-05',N'滨海商业中心工地',N'支腿未全部展开',N'臂架碰擦围挡,无人员受伤',N'B002',N'',N'',N'',N'',N'已赔付围挡修复费',N'admin','2024-03-05 19:00');
insert into carcheck(pcarid,carno,Fdate,Addr,baq,btx,op1,op2,op3,op4,op5,remark,Creater,CreateTime) values (1,N'01','2024-02-06',N'滨海商业中心',1,0,N'B002',N'',N'',N'',N'',N'',N'admin','2024-02-06 15:00');
insert into carcheck(pcarid,carno,Fdate,Addr,baq,btx,op1,op2,op3,op4,op5,remark,Creater,CreateTime) values (3,N'03','2024-03-12',N'南山立交桥',1,0,N'B002',N'B003',N'',N'',N'',N'',N'admin','2024-03-12 10:30');
insert into carcheck(pcarid,carno,Fdate,Addr,baq,btx,op1,op2,op3,op4,op5,remark,Creater,CreateTime) values (2,N'02','2024-03-20',N'科技园二期',0,1,N'B003',N'',N'',N'',N'',N'未戴安全帽,已口头警告',N'admin','2024-03-20 11:00');
insert into carmt(pcarid,carno,Fdate,carItem,op1,remark,Creater,CreateTime) values (1,N'01','2024-01-15',N'液压油',N'B002',N'更换液压油及滤芯',N'admin','2024-01-15 17:00');
insert into carmt(pcarid,carno,Fdate,carItem,op1,remark,Creater,CreateTime) values (2,N'02','2024-02-20',N'机油',N'B003',N'5000公里保养',N'admin','2024-02-20 16:00');
insert into carmt(pcarid,carno,Fdate,carItem,op1,remark,Creater,CreateTime) values (3,N'03','2024-03-25',N'眼镜板',N'B002',N'检查眼镜板切割环间隙',N'admin','2024-03-25 15:00');

-- Fitted parts with day limits (the pumped volume counted against a part comes from confirmed
-- bills only): one nearing its limit, one past it, one maintained.
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240320001','2024-03-20 09:00',N'000007',N'混凝土活塞',N'个',2,420,840,4,N'04',0,0,0,1100,15000,N'泵送油缸',N'周建国',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240321001','2024-03-21 10:00',N'000008',N'切割环',N'个',1,680,680,5,N'05',0,0,0,365,30000,N'S阀',N'陈师傅',N'',0,1,0);
insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit,Qty,Price,Amount,pcarid,carno,milimeter,FLS,period1,period2,period3,wz,zaren,remark,iStat,bBoy,bYH) values (N'PJ240322001','2024-03-22 14:00',N'000006',N'高压直管',N'根',3,260,780,4,N'04',0,0,0,180,8000,N'臂架第二节',N'周建国',N'已更换',1,1,0);
insert into MaxBillNo(BillType,MaxVal) values (N'tbPjaz',N'PJ240322001');
