-- Personnel: captions of the leave list's columns not given by the shared seed (the list
-- shows every column of Leavelst).
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Leavelst',N'leno',N'序号',N'No.',N'序號',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Leavelst',N'creater',N'建档人',N'Creator',N'建檔人',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'Leavelst',N'createtime',N'建档时间',N'Created',N'建檔時間',N'',0,N'');
