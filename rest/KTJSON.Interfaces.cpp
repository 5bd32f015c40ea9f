/*
 * Makes a new reader or writer over any object for each call, applying the ignore rules when
 * AUseIgnore is set.
 */
#include "rest/KTJSON.Interfaces.h"

std::shared_ptr<IKTJSONSerializer<TKTObjectRef>> TKTJSONDefault::Serializer(bool AUseIgnore)
{
    return TKTJSONSerializer<TKTObjectRef>::New(AUseIgnore);
}

std::shared_ptr<IKTJSONDeserializer<TKTObjectRef>> TKTJSONDefault::Deserializer(bool AUseIgnore)
{
    return TKTJSONDeserializer<TKTObjectRef>::New(AUseIgnore);
}
