/*
 * Checks a query parameter's settings against its value before execution, raising an Exception
 * that names the field on the first check that fails. The composite Validate picks checks by the
 * parameter's declared data type: text gets the not-empty check and then the length check, while
 * integer, float and currency get the value-range check. No other type is checked. The not-empty
 * and length checks read the TParam that Apply wrote, so they pass quietly before the first Apply.
 * The range check reads the held value instead.
 */
#include "db/OPXConn.Model.QueryParam.Validator.h"

#include <vector>

#include "db/OPXConn.SqlParams.h"
#include "platform/Format.h"

TOPXConnModelQueryParamValidator::TOPXConnModelQueryParamValidator(std::shared_ptr<IOPXQueryParam> AParam)
    : FParam(std::move(AParam))
{
}

std::shared_ptr<IOPXQueryParamValidator> TOPXConnModelQueryParamValidator::New(std::shared_ptr<IOPXQueryParam> AParam)
{
    return std::make_shared<TOPXConnModelQueryParamValidator>(std::move(AParam));
}

void TOPXConnModelQueryParamValidator::Validate()
{
    std::vector<std::shared_ptr<IOPXQueryParamValidator>> validators;
    // The choice follows the parameter object's declared type, so a text parameter without the
    // NotEmpty flag still has its length checked.
    switch (FParam->DataType()) {
    case TFieldType::ftString:
        validators.push_back(TOPXConnModelQueryParamValidatorNotEmpty::New(FParam));
        validators.push_back(TOPXConnModelQueryParamValidatorLength::New(FParam));
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        validators.push_back(TOPXConnModelQueryParamValidatorValue::New(FParam));
        break;
    default:
        break;
    }
    for (const auto &validator : validators)
        validator->Validate();
}

std::shared_ptr<IOPXQueryParamValidator> TOPXConnModelQueryParamValidatorNotEmpty::New(std::shared_ptr<IOPXQueryParam> AParam)
{
    return std::make_shared<TOPXConnModelQueryParamValidatorNotEmpty>(std::move(AParam));
}

void TOPXConnModelQueryParamValidatorNotEmpty::Validate()
{
    if (!FParam->NotEmpty())
        return;
    // What is checked is the value the statement would receive, by its own data type.
    const TParam *param = FParam->Param();
    if (!param)
        return;
    bool empty = false;
    // The type here is the TParam's own: text '' fails, and so does a numeric or date TParam that
    // is NULL (NULL-if-empty cleared it, say) or that reads as 0.
    switch (param->DataType()) {
    case TFieldType::ftString:
        empty = param->AsString().isEmpty();
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        // NULL reads as 0 here.
        empty = param->IsNull() || OPXVarToFloat(param->Value()) == 0;
        break;
    default:
        break;
    }
    if (empty)
        throw Exception(Format("Field %s must not be empty.", FParam->Name()));
}

std::shared_ptr<IOPXQueryParamValidator> TOPXConnModelQueryParamValidatorLength::New(std::shared_ptr<IOPXQueryParam> AParam)
{
    return std::make_shared<TOPXConnModelQueryParamValidatorLength>(std::move(AParam));
}

void TOPXConnModelQueryParamValidatorLength::Validate()
{
    const TParam *param = FParam->Param();
    if (FParam->DataType() != TFieldType::ftString || !param)
        return;
    const qsizetype length = param->AsString().size();
    // A bound of 0, the default, switches that check off. With MinLength 3 the text 'ab' (length
    // 2) raises, and with MaxLength 5 the text 'abcdef' (length 6) raises.
    if (FParam->MinLength() > 0 && length < FParam->MinLength())
        throw Exception(Format("Field %s must have a minimum size of %d.", FParam->Name(), FParam->MinLength()));
    if (FParam->MaxLength() > 0 && length > FParam->MaxLength())
        throw Exception(Format("Field %s must have a maximum size of %d.", FParam->Name(), FParam->MaxLength()));
}

std::shared_ptr<IOPXQueryParamValidator> TOPXConnModelQueryParamValidatorValue::New(std::shared_ptr<IOPXQueryParam> AParam)
{
    return std::make_shared<TOPXConnModelQueryParamValidatorValue>(std::move(AParam));
}

void TOPXConnModelQueryParamValidatorValue::Validate()
{
    const TFieldType type = FParam->DataType();
    if (type != TFieldType::ftInteger && type != TFieldType::ftFloat && type != TFieldType::ftCurrency)
        return;
    // The held value is read, not the TParam, so a value that NULL-if-empty cleared is still
    // compared as written (0).
    const double value = FParam->AsFloat();
    // A bound of 0 counts as unset, so only non-zero bounds apply: MinValue 1 rejects 0.5, and
    // MaxValue -1 rejects 0.
    if (FParam->MinValue() != 0 && value < FParam->MinValue())
        throw Exception(Format("Field %s must have a minimum value of %s.", FParam->Name(), FloatToStr(FParam->MinValue())));
    if (FParam->MaxValue() != 0 && value > FParam->MaxValue())
        throw Exception(Format("Field %s must have a maximum value of %s.", FParam->Name(), FloatToStr(FParam->MaxValue())));
}
