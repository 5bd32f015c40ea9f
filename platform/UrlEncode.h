#pragma once

#include <QString>

// A value made safe to stand as one segment of an address path (or inside one): UTF-8, every
// byte but the unreserved characters (letters, digits, "-", ".", "_", "~") written as %XX. So a
// "/", "?", "#" or blank in a key or an id cannot change which route a request reaches, while an
// ordinary key or id goes out byte for byte.
QString UrlEncodeSegment(const QString &AValue);
