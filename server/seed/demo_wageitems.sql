-- Payroll items of a second account set (the drivers' piece-rate set, prefix B) with their
-- columns and captions, and a second bank transfer format (建设银行, amounts in fen).
insert into GzAcclst(GzAccid,GzAccName,cFlag) values (1,N'司机计件帐套',N'B');
alter table wage add B01 numeric(10,2);
alter table wage add B02 numeric(10,2);
alter table wage add B03 numeric(10,2);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'B01',N'出车补贴',N'N',10,2,1,0,N'###,###,###,###.00',N'0',N'G',N'',1,0,0,N'admin','2024-01-05',1);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'B02',N'计件工资',N'N',10,2,2,0,N'###,###,###,###.00',N'0',N'G',N'',0,0,0,N'admin','2024-01-05',1);
insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,BClear,BSys,beInput,Creater,CreateTime,gzAccid) values (N'Wage',N'工资',N'B03',N'司机实发',N'N',10,2,3,1,N'###,###,###,###.00',N'1',N'G',N'工资.出车补贴+工资.计件工资',0,0,0,N'admin','2024-01-05',1);
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'B01',N'出车补贴',N'B01',N'出车补贴',N'###,###,###,###.00',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'B02',N'计件工资',N'B02',N'计件工资',N'###,###,###,###.00',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'B03',N'司机实发',N'B03',N'司机实发',N'###,###,###,###.00',0,N'');

insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1,iZtid) values (N'002',N'建设银行',N'A05',N'ccb_bank.txt',5,N'|',N'',0);
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'002',1,N'序号',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'002',2,N'银行帐号',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'002',3,N'姓名',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'002',4,N'代发金额乘100',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'002',5,N'其它',N'RMB',N'0',0,N'空格',N'0',N'',N'');

insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1,iZtid) values (N'003',N'农业银行',N'A05',N'abc_bank.txt',4,N'逗号',N'',0);
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'003',1,N'银行帐号',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'003',2,N'姓名',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'003',3,N'身份证号',N'',N'0',0,N'空格',N'0',N'',N'');
insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1,bWidth,iWidth,posVal,bPos,prefix,postFix) values (N'003',4,N'代发金额',N'',N'0',0,N'空格',N'0',N'',N'');
update MaxBillNo set MaxVal=N'003' where BillType=N'BankSet';
