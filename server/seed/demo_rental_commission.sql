-- Operators' commissions of the closed pay months January and February 2024, made by the
-- server's own procedure from the pumping bills confirmed in those months (after the rental
-- demo has confirmed them), as the commission window's "生成" makes them. A closed month's
-- commissions are not made again: each month is reopened for it and closed again, as the
-- office would have made them before closing.
exec Proc_CloseWageMonth N'202401', 0;
exec Proc_GenWageTc N'202401', N'', 0;
exec Proc_CloseWageMonth N'202401', 1;
exec Proc_CloseWageMonth N'202402', 0;
exec Proc_GenWageTc N'202402', N'', 0;
exec Proc_CloseWageMonth N'202402', 1;
