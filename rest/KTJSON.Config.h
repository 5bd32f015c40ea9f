#pragma once

#include <QtGlobal>

enum class TCaseDefinition
{
    cdNone,
    cdLower,
    cdUpper,
    cdLowerCamelCase
};

// Process-wide settings of the JSON mapper. A change affects every later read and write.
class TKTJSONConfig
{
public:
    static TKTJSONConfig &GetInstance();

    TCaseDefinition CaseDefinition() const;
    TKTJSONConfig &CaseDefinition(TCaseDefinition value);
    bool IgnoreEmptyValues() const;
    TKTJSONConfig &IgnoreEmptyValues(bool value);

    // Bumped on every change of the naming rule, so that cached property tables know when
    // their JSON names are stale.
    quint64 NamingGeneration() const { return FNamingGeneration; }

    TKTJSONConfig(const TKTJSONConfig &) = delete;
    TKTJSONConfig &operator=(const TKTJSONConfig &) = delete;

private:
    TKTJSONConfig() = default;

    TCaseDefinition FCaseDefinition = TCaseDefinition::cdNone;
    bool FIgnoreEmptyValues = true;
    quint64 FNamingGeneration = 0;
};
