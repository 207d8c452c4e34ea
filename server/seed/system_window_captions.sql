-- Captions of columns that windows show and no other seed file names: every visible column
-- is headed by a caption, never by its field name. Each row only when it is not there yet,
-- so an area's own seed file may name the same column.
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) select N'employees',N'CreateDate',N'建档日期',N'Created',N'建档日期',N'',0,N'' where not exists (select 1 from TablesProperty where tableName=N'employees' and FieldName=N'CreateDate');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) select N'employees',N'Creater',N'建档人',N'Creator',N'建档人',N'',0,N'' where not exists (select 1 from TablesProperty where tableName=N'employees' and FieldName=N'Creater');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) select N'employees',N'ModiDate',N'修改日期',N'Modified',N'修改日期',N'',0,N'' where not exists (select 1 from TablesProperty where tableName=N'employees' and FieldName=N'ModiDate');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) select N'employees',N'Modier',N'修改人',N'Modifier',N'修改人',N'',0,N'' where not exists (select 1 from TablesProperty where tableName=N'employees' and FieldName=N'Modier');
