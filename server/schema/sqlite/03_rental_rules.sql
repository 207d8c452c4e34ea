-- Rules of the rental tables that hold on every road a write can take (SQLite text, applied
-- after the T-SQL schema).

-- Walk-in money belongs to the bill it was taken against: a walk-in bill whose collections name
-- it cannot be deleted, or the money would pay nothing ever again. The pumping-bill window names
-- the collections before it gets here.
CREATE TRIGGER abill_keeps_walkin_money BEFORE DELETE ON abill
WHEN EXISTS (SELECT 1 FROM ABincm r WHERE r.pabno = OLD.abno AND r.custno = '9999')
BEGIN
  SELECT RAISE(ABORT, '泵送单已有临时客户的收款,不能删除;请先在收支管理中删除这些收款');
END;
