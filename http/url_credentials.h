#pragma once

#include <QString>

/// A URL with the user name and password of its authority taken out:
/// "http://alice:s%3Acret@nas.local/a.jpg" is "http://nas.local/a.jpg" with
/// the user "alice" and the password "s:cret" (percent-decoded). A URL
/// without them comes back as it was, with `hasUser` false.
struct UrlCredentials {
    QString url;
    QString user;
    QString password;
    bool hasUser = false;
    bool hasPassword = false; ///< "alice:@host" has an empty password, "alice@host" none

    friend bool operator==(const UrlCredentials&, const UrlCredentials&) = default;
};

/// The authority runs from "//" to the first "/", "?" or "#"; its user
/// information ends at its last "@", so an "@" typed into a password is kept.
UrlCredentials TakeCredentials(const QString& url);
