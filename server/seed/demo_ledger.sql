-- Demo income and expense register: the office's own money beside the customer collections,
-- both directions over the first months of the year (no customer: the customers' books stay
-- as the collections left them).
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240110001',N'',N'',N'',N'','2024-01-10',4200,N'A001',N'',1,N'102',N'废旧泵管变卖',N'admin','2024-01-10 09:00');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240118001',N'',N'',N'',N'','2024-01-18',2860,N'',N'B003',-1,N'202',N'一月柴油',N'admin','2024-01-18 15:30');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240126001',N'',N'',N'',N'','2024-01-26',1650,N'',N'B002',-1,N'203',N'更换液压油管',N'admin','2024-01-26 11:00');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240222001',N'',N'',N'',N'','2024-02-22',800,N'',N'B003',-1,N'201',N'刘师傅借支',N'admin','2024-02-22 10:00');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240228001',N'',N'',N'',N'','2024-02-28',3000,N'A001',N'',1,N'102',N'出租泵管给同行',N'admin','2024-02-28 16:00');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240305001',N'',N'',N'',N'','2024-03-05',4120,N'',N'B002',-1,N'202',N'三月柴油',N'admin','2024-03-05 09:30');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240318001',N'',N'',N'',N'','2024-03-18',5400,N'',N'B001',-1,N'203',N'臂架大修',N'admin','2024-03-18 14:00');
insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,drawer,iFlag,itemno,remark,creater,createdatetime) values (N'SZ240325001',N'',N'',N'',N'','2024-03-25',1500,N'A001',N'',1,N'102',N'保险理赔款',N'admin','2024-03-25 17:00');
