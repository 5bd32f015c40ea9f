/*
 * Checks the core models through Qt's meta-object system and through their own methods. Each
 * class's own properties, in declaration order, must be the service members, and dates,
 * enumerations, nested tokens and recipient lists must carry their own meta types. Further tests
 * cover defaults, the company's shadowed _id, trimming of inscricaoEstadual, whole copies, the
 * email's two names for one list and its chained adders, and token expiry against a fixed clock.
 * They also cover the attachment's base64 stream and the certificate file. The now function and
 * the current directory are changed for some tests and set back at their end.
 */
#include "client/Carvontel.Modelo.Anexo.h"
#include "client/Carvontel.Modelo.CertificadoDigital.h"
#include "client/Carvontel.Modelo.Destinatario.h"
#include "client/Carvontel.Modelo.Email.h"
#include "client/Carvontel.Modelo.Empresa.h"
#include "client/Carvontel.Modelo.Token.h"
#include "client/Carvontel.Modelo.UsuarioSistema.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QMetaProperty>
#include <QTemporaryDir>

namespace
{
// The class's own properties in declaration order: they are the JSON members, in that order.
QStringList OwnProperties(const QMetaObject &meta)
{
    QStringList names;
    // propertyOffset skips inherited properties, so a derived class lists only what it adds. For
    // the company, its own _id therefore comes first even though the person also has one.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromLatin1(meta.property(i).name());
    return names;
}

QMetaProperty Property(const QMetaObject &meta, const char *name)
{
    // indexOfProperty searches the class before its parents, so the derived _id is found first. An
    // unknown name gives -1, and with it an invalid QMetaProperty.
    return meta.property(meta.indexOfProperty(name));
}

QStringList Split(const char *names)
{
    // The list is split on single spaces, so the table's strings must not have double or trailing
    // spaces, which would add empty names.
    return QString::fromLatin1(names).split(u' ');
}
} // namespace

TEST(CarvontelModelsTest, PropertiesAreTheServiceMembersInOrder)
{
    struct Case
    {
        const QMetaObject *meta;
        const QMetaObject *parent;
        const char *members;
    };
    // parent is nullptr for classes with no gadget base. The company and the recipient derive from
    // the person and list only the members they add.
    const Case cases[] = {
        {&TCarvontelModeloPessoa::staticMetaObject, nullptr,
         "_id nome nomeFantasia numDocumento email dddTelefone telefone inscricaoEstadual "
         "inscricaoMunicipal inscricaoSuframa endereco"},
        {&TCarvontelModeloEndereco::staticMetaObject, nullptr,
         "logradouro numero complemento bairro cep codMunicipioIBGE nomeCidade uf codigoPais nomePais"},
        {&TCarvontelModeloEmpresa::staticMetaObject, &TCarvontelModeloPessoa::staticMetaObject,
         "_id regime cnae logotipo cscHomologacao cscProducao"},
        {&TCarvontelModeloDestinatario::staticMetaObject, &TCarvontelModeloPessoa::staticMetaObject,
         "indicadorIE"},
        {&TCarvontelModeloCSCToken::staticMetaObject, nullptr, "id codigo"},
        {&TCarvontelModeloCertificadoDigital::staticMetaObject, nullptr, "fileName password certificado"},
        {&TCarvontelModeloInfoCertificado::staticMetaObject, nullptr,
         "password dataValidade numeroSerie razaoSocial cnpj emissor diasParaVencimento vencido certificado"},
        {&TCarvontelModeloToken::staticMetaObject, nullptr, "token expirationDate creationDate"},
        {&TCarvontelModeloUsuarioSistema::staticMetaObject, nullptr, "email senha nome numeroDocumento idUsuarioCM"},
        {&TCarvontelModeloEmail::staticMetaObject, nullptr,
         "dataEmissaoInicio dataEmissaoFim enviarPeriodoCompleto numeroNFSe chaveEletronica remetente "
         "assunto texto destinatarios destinatariosCc destinatariosBcc"},
        {&TCarvontelModeloEmailDestinatario::staticMetaObject, nullptr, "nome email"},
        {&TCarvontelModeloAnexo::staticMetaObject, nullptr, "_id descricao formato data content64"},
        {&TPluginModeloArquivo::staticMetaObject, nullptr, "fileName content"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meta->className());
        // superClass is checked as well, because a different base would change the offset and with
        // it the list of own properties.
        EXPECT_EQ(c.meta->superClass(), c.parent);
        EXPECT_EQ(OwnProperties(*c.meta), Split(c.members));
    }
}

// Dates, money and enumerations must reach the mapper as their own types, not as plain numbers.
TEST(CarvontelModelsTest, PropertyTypesAreDistinct)
{
    // Each property must carry its own meta type rather than a bare number. For example,
    // idUsuarioCM is a double and destinatarios a list of recipient gadgets.
    EXPECT_EQ(Property(TCarvontelModeloToken::staticMetaObject, "expirationDate").metaType(),
              QMetaType::fromType<TDateTime>());
    EXPECT_EQ(Property(TCarvontelModeloEmpresa::staticMetaObject, "regime").metaType(),
              QMetaType::fromType<TCVRegime>());
    // TCVRegime must also be flagged as an enumeration in its meta type.
    EXPECT_TRUE(QMetaType::fromType<TCVRegime>().flags() & QMetaType::IsEnumeration);
    EXPECT_EQ(Property(TCarvontelModeloEmpresa::staticMetaObject, "cscProducao").metaType(),
              QMetaType::fromType<TCarvontelModeloCSCToken>());
    EXPECT_EQ(Property(TCarvontelModeloEmail::staticMetaObject, "destinatarios").metaType(),
              QMetaType::fromType<QList<TCarvontelModeloEmailDestinatario>>());
    EXPECT_EQ(Property(TCarvontelModeloUsuarioSistema::staticMetaObject, "idUsuarioCM").metaType(),
              QMetaType::fromType<double>());
}

TEST(CarvontelModelsTest, NewCompanyAndRecipientDefaults)
{
    const TCarvontelModeloEmpresa empresa;
    // The company defaults to rRegimeNormal and leaves both _id members, its own and the person's,
    // empty.
    EXPECT_EQ(empresa.regime, TCVRegime::rRegimeNormal);
    EXPECT_EQ(empresa._id, QString());
    EXPECT_EQ(empresa.TCarvontelModeloPessoa::_id, QString());
    EXPECT_EQ(empresa.endereco, TCarvontelModeloEndereco());
    EXPECT_EQ(empresa.endereco.uf, QString());
    EXPECT_EQ(empresa.cscHomologacao, TCarvontelModeloCSCToken());
    EXPECT_EQ(empresa.cscProducao.codigo, QString());
    EXPECT_EQ(empresa.inscricaoEstadual(), QString());

    EXPECT_EQ(TCarvontelModeloDestinatario().indicadorIE, TCVIndicadorIE::ieNaoContribuinte);

    const TCarvontelModeloInfoCertificado info;
    // The certificate date defaults to TDateTime(0), with no days left and vencido false.
    EXPECT_EQ(info.dataValidade, TDateTime(0));
    EXPECT_EQ(info.diasParaVencimento, 0);
    EXPECT_FALSE(info.vencido);
    EXPECT_EQ(TCarvontelModeloUsuarioSistema().idUsuarioCM, 0.0);
}

TEST(CarvontelModelsTest, ShadowedCompanyIdIsItsOwnProperty)
{
    TCarvontelModeloEmpresa empresa;
    const QMetaObject &meta = TCarvontelModeloEmpresa::staticMetaObject;
    // Own property first (index found from the derived class), the person's among the inherited.
    const QMetaProperty own = Property(meta, "_id");
    const QMetaProperty inherited = TCarvontelModeloPessoa::staticMetaObject.property(
        TCarvontelModeloPessoa::staticMetaObject.indexOfProperty("_id"));
    ASSERT_TRUE(own.isValid());
    ASSERT_TRUE(inherited.isValid());
    // An index at or past the offset shows that the property found belongs to the company and not
    // to the person.
    EXPECT_GE(own.propertyIndex(), meta.propertyOffset());

    // Writing through the company's own property fills only its _id and leaves the person's _id
    // empty, so the two values are stored apart.
    ASSERT_TRUE(own.writeOnGadget(&empresa, QStringLiteral("empresa-1")));
    EXPECT_EQ(empresa._id, QStringLiteral("empresa-1"));
    EXPECT_EQ(empresa.TCarvontelModeloPessoa::_id, QString());
    // The person's property reaches the base part of the company, while reading the company's own
    // property still gives empresa-1.
    ASSERT_TRUE(inherited.writeOnGadget(&empresa, QStringLiteral("pessoa-1")));
    EXPECT_EQ(empresa.TCarvontelModeloPessoa::_id, QStringLiteral("pessoa-1"));
    EXPECT_EQ(own.readOnGadget(&empresa).toString(), QStringLiteral("empresa-1"));
}

TEST(CarvontelModelsTest, InscricaoEstadualIsTrimmed)
{
    TCarvontelModeloEmpresa empresa;
    // Leading space and tab and the trailing CR LF are removed, which leaves 123.456.
    empresa.setInscricaoEstadual(QStringLiteral(" \t123.456\r\n"));
    EXPECT_EQ(empresa.inscricaoEstadual(), QStringLiteral("123.456"));

    // The mapper writes through the property, and gets the same trimming.
    const QMetaProperty property = Property(TCarvontelModeloEmpresa::staticMetaObject, "inscricaoEstadual");
    ASSERT_TRUE(property.writeOnGadget(&empresa, QStringLiteral("  ISENTO \x01")));
    EXPECT_EQ(empresa.inscricaoEstadual(), QStringLiteral("ISENTO"));
    // Only blanks and control characters go; a no-break space stays.
    empresa.setInscricaoEstadual(QStringLiteral("\u00a0 9 "));
    EXPECT_EQ(empresa.inscricaoEstadual(), QStringLiteral("\u00a0 9"));

    // A copy (the original's Assign) keeps the trimmed text; so does a person taken from a company.
    empresa.setInscricaoEstadual(QStringLiteral(" 77 "));
    const TCarvontelModeloEmpresa copia = empresa;
    EXPECT_EQ(copia.inscricaoEstadual(), QStringLiteral("77"));
    TCarvontelModeloPessoa pessoa;
    // Assigning the company to a person keeps only the person part, and the stored,
    // already-trimmed value comes along.
    pessoa = empresa;
    EXPECT_EQ(pessoa.inscricaoEstadual(), QStringLiteral("77"));
}

TEST(CarvontelModelsTest, CompanyCopyIsWhole)
{
    TCarvontelModeloEmpresa empresa;
    empresa._id = QStringLiteral("e1");
    empresa.regime = TCVRegime::rSimplesNacional;
    empresa.nome = QStringLiteral("Loja");
    empresa.endereco.uf = QStringLiteral("SP");
    empresa.cscProducao.id = QStringLiteral("1");
    empresa.cscHomologacao.codigo = QStringLiteral("ABC");
    const TCarvontelModeloEmpresa copia = empresa;
    EXPECT_EQ(copia, empresa);
    TCarvontelModeloEmpresa outra = copia;
    // Changing the copy's nested token leaves the original's unchanged, so the nested members are
    // held by value.
    outra.cscHomologacao.codigo = QStringLiteral("XYZ");
    EXPECT_NE(outra, empresa);
    EXPECT_EQ(empresa.cscHomologacao.codigo, QStringLiteral("ABC"));
}

TEST(CarvontelModelsTest, EmailDocumentListHasTwoNames)
{
    TCarvontelModeloEmail email;
    const QStringList chaves{QStringLiteral("3519"), QStringLiteral("3520")};
    // setChaveEletronica and setNumeroNFSe write one list, so each getter returns what the other
    // setter stored.
    email.setChaveEletronica(chaves);
    EXPECT_EQ(email.numeroNFSe(), chaves);
    email.setNumeroNFSe({QStringLiteral("12")});
    EXPECT_EQ(email.chaveEletronica(), QStringList{QStringLiteral("12")});

    // Through the properties, as the mapper reads and writes.
    const QMetaObject &meta = TCarvontelModeloEmail::staticMetaObject;
    // The two properties share the list too, so the mapper sees the same keys under either name.
    ASSERT_TRUE(Property(meta, "chaveEletronica").writeOnGadget(&email, chaves));
    EXPECT_EQ(Property(meta, "numeroNFSe").readOnGadget(&email).toStringList(), chaves);
}

TEST(CarvontelModelsTest, EmailRecipientsChain)
{
    TCarvontelModeloEmail email;
    // Each adder returns the same email, so calls chain. Each appends to its own list in call
    // order, so the To list holds A and then D.
    TCarvontelModeloEmail &same = email.AddDestinatario(QStringLiteral("a@x.com"), QStringLiteral("A"))
                                      .AddDestinatarioCc(QStringLiteral("b@x.com"), QStringLiteral("B"))
                                      .AddDestinatarioBcc(QStringLiteral("c@x.com"), QStringLiteral("C"))
                                      .AddDestinatario(QStringLiteral("d@x.com"), QStringLiteral("D"));
    EXPECT_EQ(&same, &email);
    ASSERT_EQ(email.destinatarios.size(), 2);
    EXPECT_EQ(email.destinatarios[0].email, QStringLiteral("a@x.com"));
    EXPECT_EQ(email.destinatarios[0].nome, QStringLiteral("A"));
    EXPECT_EQ(email.destinatarios[1].nome, QStringLiteral("D"));
    ASSERT_EQ(email.destinatariosCc.size(), 1);
    EXPECT_EQ(email.destinatariosCc[0].email, QStringLiteral("b@x.com"));
    ASSERT_EQ(email.destinatariosBcc.size(), 1);
    EXPECT_EQ(email.destinatariosBcc[0].nome, QStringLiteral("C"));
}

TEST(CarvontelModelsTest, TokenExpiry)
{
    const TDateTime now = EncodeDateTime(2024, 5, 10, 12, 0, 0, 0);
    // A fixed clock makes expiry testable at one moment. It is cleared at the end so it does not
    // carry into other tests.
    SetNowFunction([now] { return now; });
    TCarvontelModeloToken token;
    token.expirationDate = IncMinute(now, 1);
    EXPECT_FALSE(token.Expired());
    EXPECT_FALSE(TCarvontelModeloToken::Expired(&token));
    token.expirationDate = now;
    // Expiring exactly now already counts as expired, so a token is valid only while
    // expirationDate is later than now.
    EXPECT_TRUE(token.Expired());
    token.expirationDate = IncMinute(now, -1);
    EXPECT_TRUE(token.Expired());
    // The static form treats a null token as expired.
    EXPECT_TRUE(TCarvontelModeloToken::Expired(nullptr));
    SetNowFunction({});
}

TEST(CarvontelModelsTest, AttachmentStream)
{
    TCarvontelModeloAnexo anexo;
    // With content64 empty there is no stream at all, rather than an empty byte array.
    EXPECT_FALSE(anexo.GetStream().has_value());

    QByteArray bytes("%PDF-1.4 conteúdo");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // The buffer is left at its end, yet SetStream still encodes every byte, so it reads from the
    // start and not from the current position.
    buffer.seek(buffer.size());
    anexo.SetStream(&buffer);
    EXPECT_EQ(anexo.content64, QString::fromLatin1(bytes.toBase64()));
    ASSERT_TRUE(anexo.GetStream().has_value());
    EXPECT_EQ(*anexo.GetStream(), bytes);

    // Passing nullptr clears content64, and GetStream is then empty again.
    anexo.SetStream(nullptr);
    EXPECT_EQ(anexo.content64, QString());
    EXPECT_FALSE(anexo.GetStream().has_value());
}

TEST(CarvontelModelsTest, CertificateFileRoundTrip)
{
    QTemporaryDir dir;
    static const char bytes[] = "\x30\x82\x01\x00 binary \x00\xff";
    // The bytes include a zero and a 0xff, so the file must be treated as binary. Subtracting one
    // drops only the literal's terminating zero.
    const QByteArray pfx(bytes, sizeof bytes - 1);
    {
        QFile file(dir.filePath("empresa.pfx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pfx);
    }
    TCarvontelModeloCertificadoDigital certificado;
    certificado.fileName = dir.filePath("empresa.pfx");
    certificado.ToBase64();
    EXPECT_EQ(certificado.certificado, QString::fromLatin1(pfx.toBase64()));

    // Missing folders are created.
    const QString target = dir.filePath("Certificados/empresa/novo.pfx");
    // SaveToFile decodes certificado and writes the bytes, creating the Certificados and empresa
    // folders on the way.
    certificado.SaveToFile(target);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pfx);

    certificado.fileName = dir.filePath("falta.pfx");
    // The try block with FAIL checks both that the call throws and what the message says: the
    // missing path is set into the text.
    try {
        certificado.ToBase64();
        FAIL() << "no exception";
    } catch (const EFileNotFoundException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Arquivo %1 não encontrado.").arg(certificado.fileName));
    }
}

TEST(CarvontelModelsTest, CertificateToBareFileNameFailsBeforeWriting)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The current directory is moved to the temporary one, so a bare name would land there if it
    // were written.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TCarvontelModeloCertificadoDigital certificado;
    certificado.certificado = QStringLiteral("QQ==");
    // A name with no folder throws EInOutError, and the file check shows nothing was created
    // before the throw.
    EXPECT_THROW(certificado.SaveToFile(QStringLiteral("solto.pfx")), EInOutError);
    EXPECT_FALSE(QFile::exists(dir.filePath("solto.pfx")));
    // The previous directory is set back so later tests resolve paths as before.
    QDir::setCurrent(previous);
}
