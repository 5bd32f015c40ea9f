#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientBrasilConta;
class TCarvontelClientBrasilContaLog;
class TCarvontelClientBrasilEmpresa;
class TCarvontelClientBrasilImposto;
class TCarvontelClientBrasilItem;
class TCarvontelClientBrasilProdutoParametros;
class TCarvontelClientBrasilRegraFiscal;
class TCarvontelClientBrasilTipoDebCred;
class TCarvontelClientBrasilUsuarioSistema;

// The company register of ZEQ: companies, sales accounts and their log, taxes, items, product
// parameters, fiscal rules, debit and credit types and system users. Each client is made on
// first use with the root client as its parent and lives as long as this object; all of them
// send the root client's NFS-e environment.
class TCarvontelClientBrasil
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientBrasil(TCarvontelClient *AParent);
    ~TCarvontelClientBrasil();
    TCarvontelClientBrasil(const TCarvontelClientBrasil &) = delete;
    TCarvontelClientBrasil &operator=(const TCarvontelClientBrasil &) = delete;

    TCarvontelClientBrasilConta &Conta();
    TCarvontelClientBrasilContaLog &ContaLog();
    TCarvontelClientBrasilEmpresa &Empresa();
    TCarvontelClientBrasilImposto &Imposto();
    TCarvontelClientBrasilItem &Item();
    TCarvontelClientBrasilProdutoParametros &ProdutoParametros();
    TCarvontelClientBrasilRegraFiscal &RegraFiscal();
    TCarvontelClientBrasilTipoDebCred &TipoDebCred();
    TCarvontelClientBrasilUsuarioSistema &UsuarioSistema();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientBrasilConta> FConta;
    std::unique_ptr<TCarvontelClientBrasilContaLog> FContaLog;
    std::unique_ptr<TCarvontelClientBrasilEmpresa> FEmpresa;
    std::unique_ptr<TCarvontelClientBrasilImposto> FImposto;
    std::unique_ptr<TCarvontelClientBrasilItem> FItem;
    std::unique_ptr<TCarvontelClientBrasilProdutoParametros> FProdutoParametros;
    std::unique_ptr<TCarvontelClientBrasilRegraFiscal> FRegraFiscal;
    std::unique_ptr<TCarvontelClientBrasilTipoDebCred> FTipoDebCred;
    std::unique_ptr<TCarvontelClientBrasilUsuarioSistema> FUsuarioSistema;
};
