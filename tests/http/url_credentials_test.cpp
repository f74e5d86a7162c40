// A URL's user and password, taken out before the URL is kept or shown.
#include "http/url_credentials.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlCredentials, TakesUserAndPasswordOutOfTheAuthorityOnly) {
    const struct {
        const char* url;
        UrlCredentials expected;
    } cases[] = {
        {"http://alice:s%3Acret@nas.local/a.jpg",
         {"http://nas.local/a.jpg", "alice", "s:cret", true, true}},
        {"https://alice@nas.local:8443/", {"https://nas.local:8443/", "alice", "", true, false}},
        {"http://alice:@nas.local/", {"http://nas.local/", "alice", "", true, true}},
        {"http://a:p@ss@host/x", {"http://host/x", "a", "p@ss", true, true}},
        {"http://b%C3%BCcher:pw@[::1]:8080/x", {"http://[::1]:8080/x", "bücher", "pw", true, true}},
        {"http://host/path@not-a-user/x", {"http://host/path@not-a-user/x", "", "", false, false}},
        {"http://host/?mail=a@b", {"http://host/?mail=a@b", "", "", false, false}},
        {"http://host:80/", {"http://host:80/", "", "", false, false}},
        {"host@example/x", {"host@example/x", "", "", false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TakeCredentials(QString::fromUtf8(c.url)), c.expected) << c.url;
}

} // namespace
