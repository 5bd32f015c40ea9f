/*
 * A function-local static instance holds the mapper settings. Each setter returns that instance so
 * calls can chain, and only a real change of the case rule bumps the naming generation.
 */
#include "rest/KTJSON.Config.h"

TKTJSONConfig &TKTJSONConfig::GetInstance()
{
    static TKTJSONConfig instance;
    return instance;
}

TCaseDefinition TKTJSONConfig::CaseDefinition() const
{
    return FCaseDefinition;
}

TKTJSONConfig &TKTJSONConfig::CaseDefinition(TCaseDefinition value)
{
    if (FCaseDefinition != value) {
        FCaseDefinition = value;
        ++FNamingGeneration;
    }
    return *this;
}

bool TKTJSONConfig::IgnoreEmptyValues() const
{
    return FIgnoreEmptyValues;
}

TKTJSONConfig &TKTJSONConfig::IgnoreEmptyValues(bool value)
{
    FIgnoreEmptyValues = value;
    return *this;
}
