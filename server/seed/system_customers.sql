-- Customer window: the caption of the settling way it shows as a word beside the stored number.
insert into TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) values (N'customer',N'PayWayDesc',N'结帐方式',N'PayWayDesc',N'结帐方式',N'',0,N'');
