#pragma once

#include "app/NFCeUtil.Components.h"
#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.Model.Interfaces.h"

#include <QList>
#include <memory>
#include <optional>

// The model of data-access objects that map no rows through the base.
struct TNFCeUtilDAOSemModelo
{
};

// Base of the utility's data-access objects: one query per object, kept for its life (each run
// empties its statement and parameters), and the mapping of an opened statement to one model or
// to a list of models.
template <class T>
class TNFCeUtilDAOBase
{
public:
    explicit TNFCeUtilDAOBase(std::shared_ptr<INFCeUtilComponents> AComponents)
        : FComponents(std::move(AComponents))
    {
    }
    virtual ~TNFCeUtilDAOBase() = default;

protected:
    // The current row as a model; none when there is no row to map.
    virtual std::optional<T> DataSetToObject(TOPXDataSet & /*ADataSet*/) { return std::nullopt; }

    virtual QList<T> DataSetToList(TOPXDataSet &ADataSet)
    {
        QList<T> list;
        ADataSet.First();
        while (!ADataSet.Eof()) {
            if (std::optional<T> item = DataSetToObject(ADataSet))
                list.append(std::move(*item));
            ADataSet.Next();
        }
        return list;
    }

    // The object's query. The connection component is asked at every use: a link lost since the
    // last statement (a restarted server) is opened again before the next one is built, and the
    // kept query runs on it, since it is the same connection object.
    std::shared_ptr<IOPXQuery> Query() { return Query(FQuery); }

    // The same for another query the object keeps (AQuery, made on first use).
    std::shared_ptr<IOPXQuery> Query(std::shared_ptr<IOPXQuery> &AQuery)
    {
        const std::shared_ptr<INFCeUtilComponentsConnection> connection = FComponents->Connection();
        if (!AQuery)
            AQuery = connection->Query();
        else
            connection->Connection();
        return AQuery;
    }

    std::optional<T> Buscar()
    {
        const std::unique_ptr<TOPXDataSet> dataSet = Query()->OpenDataSet();
        return DataSetToObject(*dataSet);
    }

    QList<T> Listar()
    {
        const std::unique_ptr<TOPXDataSet> dataSet = Query()->OpenDataSet();
        return DataSetToList(*dataSet);
    }

    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<IOPXQuery> FQuery;
};
