-- Supplier file: captions of the columns its list and finder show that the shared rows lack.
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'ProvEName',N'英文名称',N'ProvEName',N'英文名称',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'PostCode',N'邮编',N'PostCode',N'邮编',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'EMail',N'电子邮件',N'EMail',N'电子邮件',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'Accept',N'应付金额',N'Accept',N'应付金额',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'Pay',N'已付金额',N'Pay',N'已付金额',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'bFlag',N'标志',N'bFlag',N'标志',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'AreaNo',N'地区',N'AreaNo',N'地区',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'Creater',N'建档人',N'Creater',N'建档人',N'',0,N'');
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'provider',N'CreateTime',N'建档时间',N'CreateTime',N'建档时间',N'',0,N'');
