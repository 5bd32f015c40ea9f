#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"

// The checks a parameter asks for before a single execution: not empty, minimum and maximum text
// length, minimum and maximum value. The base class is the composite: its Validate picks the
// checks that fit the parameter's data type and runs them in order; the first failure raises.
class TOPXConnModelQueryParamValidator : public IOPXQueryParamValidator
{
public:
    explicit TOPXConnModelQueryParamValidator(std::shared_ptr<IOPXQueryParam> AParam);
    static std::shared_ptr<IOPXQueryParamValidator> New(std::shared_ptr<IOPXQueryParam> AParam);

    void Validate() override;

protected:
    std::shared_ptr<IOPXQueryParam> FParam;
};

class TOPXConnModelQueryParamValidatorNotEmpty : public TOPXConnModelQueryParamValidator
{
public:
    using TOPXConnModelQueryParamValidator::TOPXConnModelQueryParamValidator;
    static std::shared_ptr<IOPXQueryParamValidator> New(std::shared_ptr<IOPXQueryParam> AParam);

    void Validate() override;
};

class TOPXConnModelQueryParamValidatorLength : public TOPXConnModelQueryParamValidator
{
public:
    using TOPXConnModelQueryParamValidator::TOPXConnModelQueryParamValidator;
    static std::shared_ptr<IOPXQueryParamValidator> New(std::shared_ptr<IOPXQueryParam> AParam);

    void Validate() override;
};

class TOPXConnModelQueryParamValidatorValue : public TOPXConnModelQueryParamValidator
{
public:
    using TOPXConnModelQueryParamValidator::TOPXConnModelQueryParamValidator;
    static std::shared_ptr<IOPXQueryParamValidator> New(std::shared_ptr<IOPXQueryParam> AParam);

    void Validate() override;
};
