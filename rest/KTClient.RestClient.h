#pragma once

#include "rest/KTClient.Core.Request.h"

class TKTClientRestClientTransfer;

// The request sent over libcurl, one synchronous transfer per Send.
//
// On the wire:
// - the address is the base address and the resource joined by exactly one "/" (the base alone
//   when there is no resource), each "{key}" replaced by its path value;
// - an encoded header or query value is percent-encoded as UTF-8, every byte but letters,
//   digits, "-", ".", "_" and "~"; a value sent as it is goes out unchanged in a header, and in
//   the address with only what an address cannot carry escaped (controls, blanks, "#", non-ASCII,
//   and " < > \ ^ ` { | }");
// - form fields are always encoded that way (a value holding "&" or "=" stays one field), sent as
//   the body, or in the query of a GET; they replace any other body;
// - headers go out in list order, an empty value as "Name:"; a header name that is not an
//   HTTP token, or a value sent as it is that holds CR, LF or NUL, is refused (EArgumentException)
//   before anything is sent;
// - exactly one Content-Type goes out with a body: the header "content-type" when the list has
//   it, else the body's content type.
class TKTClientRestClient : public TKTClientCoreRequest
{
public:
    TKTClientRestClient();
    ~TKTClientRestClient() override;
    static std::shared_ptr<IKTClientRequest> New();

    TKTClientRestClientTransfer *Component() override;
    std::shared_ptr<IKTClientAuth> Authorization() override;
    std::shared_ptr<IKTClientRequest> ContentType(TKTContentType AValue) override;
    using TKTClientCoreRequest::ContentType;
    // Sends, and empties the four parameter lists and the body whatever the outcome. Raises
    // EKTRestException for an answer of 400 or more (after calling OnException),
    // EKTRestExceptionTimeout when the time-out runs out, EKTRestExceptionTransport when no answer
    // came, EArgumentException for a header that cannot be sent.
    std::shared_ptr<IKTClientResponse> Send() override;
    std::shared_ptr<IKTClientResponse> Response() override { return FResponse; }

    const QString &BodyContentType() const { return FContentType; }

private:
    void Prepare(TKTClientRestClientTransfer &ATransfer);

    std::shared_ptr<TKTClientRestClientTransfer> FTransfer;
    std::shared_ptr<IKTClientResponse> FResponse;
    QString FContentType = QStringLiteral("application/json");
};
