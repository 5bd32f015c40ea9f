#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Empresa.h"
#include "client/Carvontel.Modelo.UsuarioSistema.h"

#include <QList>

// The company's system users, and the companies the authenticated user may reach.
class TCarvontelClientBrasilUsuarioSistema : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // POST "carvontel_brasil/v1/empresa/<company>/usuarioSistema" with the user (every member).
    // Where that service does not know the route (404) the same body goes to the older service
    // name, "cvmanager", whose outcome is then the outcome; any other failure is raised at once.
    void Gravar(const TCarvontelModeloUsuarioSistema &AValue);
    // GET "carvontel_brasil/v1/usuarioSistema/empresaCliente".
    QList<TCarvontelModeloEmpresa> ListarEmpresas();

private:
    void GravarEm(const QString &AServico, const QString &ABody);
};
