-- The four point-of-sale tables the utility works on, with the SQL Server types it was tried with
-- (README.md, "The point-of-sale database"), for a database that does not hold them yet. An
-- installation of the point-of-sale system has them already: run this only on a new or a test
-- database. One statement per batch, each batch ended by "go", as SQL Server's own tools
-- (sqlcmd, SQL Server Management Studio) and FreeTDS's tsql read them.
create table carvontel_empresa (id varchar(38) not null constraint pk_carvontel_empresa primary key,
  nome nvarchar(100), nomeFantasia nvarchar(100), numDocumento varchar(18), inscricaoEstadual varchar(20),
  UF varchar(2), CscHomId varchar(10), CscHomCodigo varchar(40), CscProdId varchar(10),
  CscProdCodigo varchar(40), CertificadoSenha nvarchar(100))
go
create table nfce_notaeletronica (idEmpresa varchar(38) not null, rp varchar(20), serie varchar(3),
  numeroNota int, dataEmissao datetime, valorTotal decimal(15,2), chaveEletronica varchar(44),
  situacao varchar(20), ambiente varchar(20), chaveContingencia varchar(44), pathXml nvarchar(260),
  pathXmlEnvio nvarchar(260))
go
create index ix_nfce_notaeletronica_periodo on nfce_notaeletronica (idEmpresa, dataEmissao)
go
create table nfce_notaeletronica_content (idEmpresa varchar(38) not null, chaveEletronica varchar(44) not null,
  xmlContent64 nvarchar(max),
  constraint pk_nfce_notaeletronica_content primary key (idEmpresa, chaveEletronica))
go
create table nfce_mensagemcloud_morta (id int identity(1,1) not null constraint pk_nfce_mensagemcloud_morta
  primary key, IdEmpresa varchar(38), Mensagem nvarchar(max))
go
