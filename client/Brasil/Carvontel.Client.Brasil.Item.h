/*
 * Declares the item register as the generic register client instantiated for the item model.
 */
#pragma once

#include "client/Brasil/Carvontel.Client.Brasil.Cadastro.h"
#include "client/Carvontel.Modelo.Item.h"

// The company's products and services ("item").
class TCarvontelClientBrasilItem : public TCarvontelClientBrasilCadastro<TCarvontelModeloItem>
{
public:
    explicit TCarvontelClientBrasilItem(TCarvontelClient *AParent);
};
