-- Operators' commissions of the closed pay months January and February 2024, made by the
-- server's own procedure from the pumping bills confirmed in those months (after the rental
-- demo has confirmed them), as the commission window's "生成" makes them.
exec Proc_GenWageTc N'202401', N'', 0;
exec Proc_GenWageTc N'202402', N'', 0;
