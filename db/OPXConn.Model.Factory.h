#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"

// Entry points of the database layer.
//
//     auto conn = NewConnection();
//     conn->Params()->Driver(TOPXDriverConn::opxPostgres)->Server("127.0.0.1")->Database("db")->End()->Connect();
//     auto ds = NewQuery(conn)->SQL("SELECT nome FROM empresa WHERE id = :id")->AddParam("id", 7)->OpenDataSet();

// A new owning connection with default parameters.
std::shared_ptr<IOPXConnection> NewConnection();
// A new query on the connection; the query does not keep the connection alive.
std::shared_ptr<IOPXQuery> NewQuery(const std::shared_ptr<IOPXConnection> &AConnection);
