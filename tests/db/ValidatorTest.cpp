/*
 * Table-driven tests of query-parameter validation. Each case adds one parameter to a fresh list
 * through its Make callback and sets the default locale. It then expects the same outcome from the
 * parameter's Validate and from the list's Validate: no exception, or exactly the given message.
 * The cases cover not-empty text, lengths counted in UTF-16 units, numeric bounds (0 counts as no
 * bound), and bounds shown with the locale's decimal separator and no grouping. They also show
 * that dates and Booleans go unchecked. A second test calls the validators directly and shows that
 * a failed check leaves the value untouched.
 */
#include <gtest/gtest.h>

#include "db/OPXConn.Model.QueryParam.h"
#include "db/OPXConn.Model.QueryParam.Validator.h"
#include "tests/db/DbTestSupport.h"

namespace
{
struct TValidatorCase
{
    const char *What;
    // Make adds the parameter to the list it is given and returns it, so both the parameter alone
    // and the whole list can be validated.
    std::function<std::shared_ptr<IOPXQueryParam>(IOPXQueryParams &)> Make;
    // Name passed to QLocale: under "pt_BR" a bound of 2.5 appears as "2,5" in the message.
    const char *Locale;
    const char *Message; // empty: passes
};

const TValidatorCase ValidatorCases[] = {
    {"empty text, not-empty on", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Nome"), QString())->NotEmpty(true); },
     "C", "Field Nome must not be empty."},
    {"empty text, not-empty off", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Nome"), QString()); }, "C", ""},
    {"text NULL by null-if-empty, not-empty on",
     [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Nome"), QString(), true)->NotEmpty(true); }, "C",
     "Field Nome must not be empty."},
    {"two characters, minimum 3", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("UF"), QStringLiteral("SP"))->MinLength(3); },
     "C", "Field UF must have a minimum size of 3."},
    {"three characters, minimum 3", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("UF"), QStringLiteral("SPX"))->MinLength(3); },
     "C", ""},
    {"four characters, maximum 3", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("UF"), QStringLiteral("ABCD"))->MaxLength(3); },
     "C", "Field UF must have a maximum size of 3."},
    {"length in UTF-16 units", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("UF"), QStringLiteral("ção"))->MaxLength(3); },
     "C", ""},
    {"empty and too short: not-empty wins",
     [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("X"), QString())->NotEmpty(true)->MinLength(2); }, "C",
     "Field X must not be empty."},
    {"integer 9, minimum 10", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Qtd"), 9)->MinValue(10); }, "C",
     "Field Qtd must have a minimum value of 10."},
    {"integer 10, minimum 10", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Qtd"), 10)->MinValue(10); }, "C", ""},
    {"integer 0, not-empty on", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Qtd"), 0)->NotEmpty(true); }, "C", ""},
    {"double 3, maximum 2.5", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Valor"), 3.0)->MaxValue(2.5); }, "C",
     "Field Valor must have a maximum value of 2.5."},
    {"double 3, maximum 2.5, Brazilian locale",
     [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Valor"), 3.0)->MaxValue(2.5); }, "pt_BR",
     "Field Valor must have a maximum value of 2,5."},
    {"currency -1, minimum -0.5", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Desc"), Currency::FromDouble(-1))->MinValue(-0.5); },
     "pt_BR", "Field Desc must have a minimum value of -0,5."},
    {"bound of 1234567.125 without grouping",
     [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("V"), 2e6)->MaxValue(1234567.125); }, "pt_BR",
     "Field V must have a maximum value of 1234567,125."},
    {"a bound of 0 is no bound", [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("V"), -5.0)->MinValue(0)->MaxValue(0); },
     "C", ""},
    {"date 0 with not-empty: no check for dates",
     [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("Data"), TDate(0))->NotEmpty(true); }, "C", ""},
    {"Boolean with bounds: no check",
     [](IOPXQueryParams &l) { return l.AddParam(QStringLiteral("B"), true)->MinValue(5); }, "C", ""},
};
} // namespace

TEST(ValidatorTest, ChecksByDataTypeWithTheirMessages)
{
    // A default-constructed QLocale captures the current default, which is restored after the loop
    // so later tests do not inherit the last case's locale.
    const QLocale saved;
    for (const TValidatorCase &c : ValidatorCases) {
        SCOPED_TRACE(c.What);
        // Set for each case, since the cases switch between "C" and "pt_BR" in no fixed order.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
        // A new list for every case, so the list's Validate sees only this case's parameter and
        // reports its message.
        auto list = TOPXConnModelQueryParams::New({});
        auto param = c.Make(*list);
        // An empty Message is the mark of a case that must pass.
        if (*c.Message == '\0') {
            EXPECT_NO_THROW(param->Validate());
            EXPECT_NO_THROW(list->Validate());
        } else {
            EXPECT_EQ(MessageOf([&] { param->Validate(); }), QString::fromUtf8(c.Message));
            // The list holds one parameter, so its Validate must give the very same text as the
            // parameter's own check.
            EXPECT_EQ(MessageOf([&] { list->Validate(); }), QString::fromUtf8(c.Message));
        }
    }
    QLocale::setDefault(saved);
}

TEST(ValidatorTest, AFailedCheckLeavesTheParameterAsItWas)
{
    auto list = TOPXConnModelQueryParams::New({});
    auto param = list->AddParam(QStringLiteral("UF"), QStringLiteral("SP"))->MinLength(3);
    // "SP" has 2 characters against a minimum of 3, so the length validator throws.
    EXPECT_ANY_THROW(TOPXConnModelQueryParamValidator::New(param)->Validate());
    EXPECT_EQ(param->AsString(), QStringLiteral("SP"));
    // Both the wrapper's text and the underlying QVariant still hold "SP" after the throw.
    EXPECT_EQ(param->Param()->Value().toString(), QStringLiteral("SP"));
    EXPECT_NO_THROW(TOPXConnModelQueryParamValidatorValue::New(param)->Validate()); // not a number: nothing to check
}
