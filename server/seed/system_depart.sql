-- Departments and warehouses: captions of the department list's columns not given by the
-- shared seed (the list shows every column of Depart).
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Depart',N'bSys',N'系统部门',N'System',N'系統部門',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Depart',N'Creater',N'资料创建',N'Creator',N'資料創建',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Depart',N'CreateTime',N'建档时间',N'Created',N'建檔時間',N'',0,N'');
