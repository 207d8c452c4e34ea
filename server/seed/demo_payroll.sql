-- Payroll of the demo company: the item formulas in caption form, January closed, February
-- closed, March open; attendance of each month; the allowance and absence figures that the
-- formulas read.
update sysFields set Express=N'工资.基本工资+工资.奖金' where TableEName='Wage' and ColumnEName='A03';
update sysFields set Express=N'duty(工资.应发工资,5000)' where TableEName='Wage' and ColumnEName='A04';
update sysFields set Express=N'工资.应发工资-工资.个人所得税' where TableEName='Wage' and ColumnEName='A05';
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,ItemType,InputType,BSys,gzAccid) values (N'Employees',N'人事',N'GWGZ',N'岗位工资',N'N',10,2,N'R',N'0',1,0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,ItemType,InputType,BSys,gzAccid) values (N'AttendMonth',N'考勤',N'cqts',N'出勤天数',N'N',10,2,N'R',N'0',1,0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,ItemType,InputType,BSys,gzAccid) values (N'AttendMonth',N'考勤',N'qjts',N'缺勤天数',N'N',10,2,N'R',N'0',1,0);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,ItemType,InputType,BSys,gzAccid) values (N'AttendMonth',N'考勤',N'jbxs',N'加班小时',N'N',10,2,N'R',N'0',1,0);

update wage set bDone=1 where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,Creater,A01,A02) select Empid,deptid,empno,empcname,'202402','admin',A01,A02+200 from wage where WageYm='202401';
insert wage(Empid,deptid,empno,empcname,WageYm,Creater,A01,A02) select Empid,deptid,empno,empcname,'202403','admin',A01,A02+100 from wage where WageYm='202401';
update wage set A03=A01+A02 where WageYm in ('202402','202403');
update wage set A04=case when A03-5000<=0 then 0 when A03-5000<=3000 then (A03-5000)*0.03 when A03-5000<=12000 then (A03-5000)*0.10-210 else (A03-5000)*0.20-1410 end where WageYm in ('202402','202403');
update wage set A05=A03-A04 where WageYm in ('202402','202403');
update wage set bDone=1 where WageYm='202402';
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) select '202402',Empid,20,0,6 from wage where WageYm='202402';
insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) select '202403',Empid,21,1,4 from wage where WageYm='202403';
insert into attendperiod(apzq,bClose) values (N'202402',1);
insert into attendperiod(apzq,bClose) values (N'202403',0);
