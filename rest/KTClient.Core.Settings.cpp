/*
 * Holds the five conversions a request uses between JSON and objects or datasets. The constructor
 * installs defaults, each setter replaces one conversion but ignores an empty function, and the
 * getters hand out copies. End returns the owning request through a weak pointer.
 */
#include "rest/KTClient.Core.Settings.h"

#include "rest/KTClient.Core.Helpers.h"
#include "rest/KTClient.DataSet.h"
#include "rest/KTJSON.Helper.h"

namespace
{
// An empty std::function tests false, so passing one keeps the current conversion: a setter can
// change a conversion but never clear it.
template <class F>
void KeepUnlessGiven(F &AField, F &&AValue)
{
    if (AValue)
        AField = std::move(AValue);
}
} // namespace

// The dataset conversions are lambdas around the free dataset helpers, so each can be swapped
// separately.
TKTClientCoreSettings::TKTClientCoreSettings(std::weak_ptr<IKTClientRequest> AParent)
    : FParent(std::move(AParent))
    , FOnParseJSONToObject(DefaultOnParseJSONToObject())
    , FOnParseObjectToJSON(DefaultOnParseObjectToJSON())
    , FOnParseJSONToDataSet([](const QJsonValue &AJSON, TKTClientDataSet &ADataSet) { JSONToDataSet(AJSON, ADataSet); })
    , FOnParseDataSetToJSONObject([](TKTClientDataSet &ADataSet) { return DataSetRecordToJSONObject(ADataSet); })
    , FOnParseDataSetToJSONArray([](TKTClientDataSet &ADataSet) { return DataSetToJSONArray(ADataSet); })
{
}

// make_shared is needed because the setters return shared_from_this().
std::shared_ptr<IKTClientSettings> TKTClientCoreSettings::New(std::weak_ptr<IKTClientRequest> AParent)
{
    return std::make_shared<TKTClientCoreSettings>(std::move(AParent));
}

std::shared_ptr<IKTClientSettings> TKTClientCoreSettings::OnParseJSONToObject(TKTOnParseJSONToObject AValue)
{
    KeepUnlessGiven(FOnParseJSONToObject, std::move(AValue));
    return shared_from_this();
}

std::shared_ptr<IKTClientSettings> TKTClientCoreSettings::OnParseObjectToJSON(TKTOnParseObjectToJSON AValue)
{
    KeepUnlessGiven(FOnParseObjectToJSON, std::move(AValue));
    return shared_from_this();
}

std::shared_ptr<IKTClientSettings> TKTClientCoreSettings::OnParseJSONToDataSet(TKTOnParseJSONToDataSet AValue)
{
    KeepUnlessGiven(FOnParseJSONToDataSet, std::move(AValue));
    return shared_from_this();
}

std::shared_ptr<IKTClientSettings>
TKTClientCoreSettings::OnParseDataSetToJSONObject(TKTOnParseDataSetToJSONObject AValue)
{
    KeepUnlessGiven(FOnParseDataSetToJSONObject, std::move(AValue));
    return shared_from_this();
}

std::shared_ptr<IKTClientSettings>
TKTClientCoreSettings::OnParseDataSetToJSONArray(TKTOnParseDataSetToJSONArray AValue)
{
    KeepUnlessGiven(FOnParseDataSetToJSONArray, std::move(AValue));
    return shared_from_this();
}

// A reference for which IsNone holds is skipped; otherwise the mapper fills the object from the
// JSON, which it receives by address.
TKTOnParseJSONToObject TKTClientCoreSettings::DefaultOnParseJSONToObject()
{
    return [](const QJsonObject &AJSON, TKTObjectRef AObject) {
        if (!AObject.IsNone())
            TKTObjectHelper::FromJSONObject(AObject, &AJSON);
    };
}

TKTOnParseObjectToJSON TKTClientCoreSettings::DefaultOnParseObjectToJSON()
{
    return [](TKTObjectRef AObject) { return TKTObjectHelper::ToJSONObject(AObject); };
}
