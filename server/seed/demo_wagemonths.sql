-- A year of closed pay months before the current books: 202301 to 202312 and the
-- thirteenth period 202313 (the year-end bonus, one month's base pay; pro rata for 刘师傅, hired
-- in June). Base pay was 300 lower before the January 2024 raise; the bonus follows the
-- building season. The formula items are worked out as the pay sheet's formulas do:
-- 应发 = 基本 + 奖金, 个人所得税 = duty(应发, 5000) over the TaxRate brackets, 实发 = 应发 - 税.
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202301',1,0,'2023-01-25','admin',A01-300,A02-200 from wage where WageYm='202401' and Empid<>'0005';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202302',1,0,'2023-02-25','admin',A01-300,A02-200 from wage where WageYm='202401' and Empid<>'0005';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202303',1,0,'2023-03-25','admin',A01-300,A02+0 from wage where WageYm='202401' and Empid<>'0005';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202304',1,0,'2023-04-25','admin',A01-300,A02+100 from wage where WageYm='202401' and Empid<>'0005';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202305',1,0,'2023-05-25','admin',A01-300,A02+200 from wage where WageYm='202401' and Empid<>'0005';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202306',1,0,'2023-06-25','admin',A01-300,A02+200 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202307',1,0,'2023-07-25','admin',A01-300,A02+100 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202308',1,0,'2023-08-25','admin',A01-300,A02+100 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202309',1,0,'2023-09-25','admin',A01-300,A02+200 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202310',1,0,'2023-10-25','admin',A01-300,A02+300 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202311',1,0,'2023-11-25','admin',A01-300,A02+200 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202312',1,0,'2023-12-25','admin',A01-300,A02+100 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,bDone,bPause,CreateDate,Creater,A01,A02) select Empid,deptid,empno,empcname,'202313',1,0,'2024-01-20','admin',0,case when Empid='0005' then (A01-300)*7/12.0 else A01-300 end from wage where WageYm='202401';
update wage set A03=A01+A02 where WageYm like '2023%';
update wage set A04=round(case when A03-5000<=0 then 0 when A03-5000<=3000 then (A03-5000)*0.03 when A03-5000<=12000 then (A03-5000)*0.10-210 else (A03-5000)*0.20-1410 end,2) where WageYm like '2023%';
update wage set A05=A03-A04 where WageYm like '2023%';
-- The months of 2024 were made on the 25th of their month, as these were.
update wage set CreateDate='2024-01-25' where WageYm='202401';
update wage set CreateDate='2024-02-25' where WageYm='202402';
update wage set CreateDate='2024-03-25' where WageYm='202403';
