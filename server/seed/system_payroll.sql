-- Captions of the pay sheet's fixed columns and of the tax brackets.
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'DeptName',N'部门',N'DeptName',N'部门',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'wageNo',N'编号',N'wageNo',N'编号',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'Empid',N'员工编号',N'Empid',N'员工编号',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'WageYm',N'工资年月',N'WageYm',N'工资年月',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'bPause',N'停发',N'bPause',N'停发',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'CreateDate',N'建立日期',N'CreateDate',N'建立日期',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Wage',N'Creater',N'建立人',N'Creater',N'建立人',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Employees',N'LZRQ',N'离职日期',N'LZRQ',N'离职日期',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'TaxRate',N'rid',N'级数',N'rid',N'级数',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'TaxRate',N'uLimit',N'应税额下限(不含)',N'uLimit',N'应税额下限(不含)',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'TaxRate',N'lLimit',N'应税额上限(含)',N'lLimit',N'应税额上限(含)',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'TaxRate',N'Rate',N'税率',N'Rate',N'税率',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'TaxRate',N'Deduct',N'速算扣除数',N'Deduct',N'速算扣除数',N'',0,N'');
