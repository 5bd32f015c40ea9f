/*
 * Declares the settings object a request creates for itself. It has a setter and getter pair per
 * conversion, End to go back to the request, and the two object defaults that the constructor
 * installs. Setters return the settings, so calls can be chained before End.
 */
#pragma once

#include "rest/KTClient.Interfaces.h"

// The conversions of one request. It refers to its request weakly, so it never keeps it alive.
class TKTClientCoreSettings : public IKTClientSettings, public std::enable_shared_from_this<TKTClientCoreSettings>
{
public:
    // Starts with the default conversions (see DefaultOnParse... below).
    explicit TKTClientCoreSettings(std::weak_ptr<IKTClientRequest> AParent);
    // Use this rather than the constructor, since the setters call shared_from_this().
    static std::shared_ptr<IKTClientSettings> New(std::weak_ptr<IKTClientRequest> AParent);

    std::shared_ptr<IKTClientSettings> OnParseJSONToObject(TKTOnParseJSONToObject AValue) override;
    // Returns a copy of the stored function, so later setter calls do not change a copy already
    // fetched.
    TKTOnParseJSONToObject OnParseJSONToObject() const override { return FOnParseJSONToObject; }
    std::shared_ptr<IKTClientSettings> OnParseObjectToJSON(TKTOnParseObjectToJSON AValue) override;
    TKTOnParseObjectToJSON OnParseObjectToJSON() const override { return FOnParseObjectToJSON; }
    std::shared_ptr<IKTClientSettings> OnParseJSONToDataSet(TKTOnParseJSONToDataSet AValue) override;
    TKTOnParseJSONToDataSet OnParseJSONToDataSet() const override { return FOnParseJSONToDataSet; }
    std::shared_ptr<IKTClientSettings> OnParseDataSetToJSONObject(TKTOnParseDataSetToJSONObject AValue) override;
    TKTOnParseDataSetToJSONObject OnParseDataSetToJSONObject() const override { return FOnParseDataSetToJSONObject; }
    std::shared_ptr<IKTClientSettings> OnParseDataSetToJSONArray(TKTOnParseDataSetToJSONArray AValue) override;
    TKTOnParseDataSetToJSONArray OnParseDataSetToJSONArray() const override { return FOnParseDataSetToJSONArray; }
    // Null once the request has been destroyed, since only a weak pointer is held.
    std::shared_ptr<IKTClientRequest> End() override { return FParent.lock(); }

    // The defaults: the JSON mapper for objects, the dataset helpers for datasets.
    static TKTOnParseJSONToObject DefaultOnParseJSONToObject();
    static TKTOnParseObjectToJSON DefaultOnParseObjectToJSON();

private:
    // Weak, so the request, which holds the settings strongly, can still be freed.
    std::weak_ptr<IKTClientRequest> FParent;
    TKTOnParseJSONToObject FOnParseJSONToObject;
    TKTOnParseObjectToJSON FOnParseObjectToJSON;
    TKTOnParseJSONToDataSet FOnParseJSONToDataSet;
    TKTOnParseDataSetToJSONObject FOnParseDataSetToJSONObject;
    TKTOnParseDataSetToJSONArray FOnParseDataSetToJSONArray;
};
