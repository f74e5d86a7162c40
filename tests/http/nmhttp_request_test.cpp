// The exact bytes of requests as a peer receives them: a test is the call and
// the request it must produce.
#include "http/request_header.h"
#include "tests/http/http_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace httptest;
using testsupport::PeerScript;
using testsupport::ScriptedPeer;

namespace {

const QByteArray ok = "HTTP/1.0 200 OK\r\n\r\n";

// Exposes URL splitting without a connection.
class SplitProbe : public TNMHTTP {
public:
    using TNMHTTP::SplitURL;
};

struct MethodCase {
    const char* name;
    std::function<void(TNMHTTP&, const QString& url)> call;
    QByteArray requestLine; ///< method word; "" for none
    QByteArray tail;        ///< lines after Content-type, then the blank line and body
};

std::vector<MethodCase> methodCases() {
    return {
        {"GET", [](TNMHTTP& h, const QString& u) { h.Get(u); }, "GET ", "\r\n"},
        {"OPTIONS", [](TNMHTTP& h, const QString& u) { h.Options(u); }, "OPTIONS ", "\r\n"},
        {"HEAD", [](TNMHTTP& h, const QString& u) { h.Head(u); }, "HEAD ", "\r\n"},
        {"DELETE", [](TNMHTTP& h, const QString& u) { h.Delete(u); }, "DELETE ", "\r\n"},
        {"POST", [](TNMHTTP& h, const QString& u) { h.Post(u, "a b=c&d/\xe9"); }, "POST ",
         "Content-Length: 17\r\n\r\na+b%3dc%26d%2f%e9"},
        {"PUT", [](TNMHTTP& h, const QString& u) { h.Put(u, "a b=c"); }, "PUT ",
         "Content-Length: 5\r\n\r\na b=c"},
        {"PATCH", [](TNMHTTP& h, const QString& u) { h.Patch(u, "x"); }, "PATCH ",
         "Content-Length: 1\r\n\r\nx"},
        {"TRACE", [](TNMHTTP& h, const QString& u) { h.Trace(u, ""); }, "TRACE ",
         "Content-Length: 0\r\n\r\n"},
        {"COPY", [](TNMHTTP& h, const QString& u) { h.Copy(u, "http://h/new"); }, "COPY ",
         "URI-header: http://h/new\r\n\r\n"},
        {"MOVE", [](TNMHTTP& h, const QString& u) { h.Move(u, "/moved"); }, "MOVE ",
         "URI-header: /moved\r\n\r\n"},
        {"LINK", [](TNMHTTP& h, const QString& u) { h.Link(u, "<l>; rel=x"); }, "LINK ",
         "Link: <l>; rel=x\r\n\r\n"},
        {"UNLINK", [](TNMHTTP& h, const QString& u) { h.Unlink(u, "<l>"); }, "UNLINK ",
         "Link: <l>\r\n\r\n"},
        {"RAW", [](TNMHTTP& h, const QString& u) { h.Raw(u, "BODY"); }, "",
         "Content-Length: 4\r\n\r\nBODY"},
    };
}

} // namespace

TEST(Request, EveryMethodDirectAndThroughProxy) {
    CmdType expectedCode = cmdGet;
    const std::map<QByteArray, CmdType> codes{
        {"GET", cmdGet},       {"OPTIONS", cmdOptions}, {"HEAD", cmdHead},     {"POST", cmdPost},
        {"PUT", cmdPut},       {"PATCH", cmdPatch},     {"COPY", cmdCopy},     {"MOVE", cmdMove},
        {"DELETE", cmdDelete}, {"LINK", cmdLink},       {"UNLINK", cmdUnlink}, {"TRACE", cmdTrace},
        {"RAW", cmdRaw}};
    for (const MethodCase& c : methodCases()) {
        expectedCode = codes.at(c.name);
        for (const bool viaProxy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaProxy ? " via proxy" : " direct"));
            ScriptedPeer peer(PeerScript().reply(ok));
            TNMHTTP http;
            QString url;
            QByteArray expected;
            if (viaProxy) {
                http.Proxy = "127.0.0.1";
                http.ProxyPort = peer.port();
                url = "http://example.host/dir/a.jpg";
                if (!c.requestLine.isEmpty())
                    expected = c.requestLine + "http://example.host/dir/a.jpg HTTP/1.0\r\n";
                expected += "Proxy-Connection: Keep-Alive\r\nHost: example.host\r\n";
            } else {
                url = local(peer.port(), "/dir/a.jpg");
                if (!c.requestLine.isEmpty())
                    expected = c.requestLine + "/dir/a.jpg HTTP/1.0\r\n";
                // Not port 80, so the Host line names the port.
                expected += "Host: 127.0.0.1:" + QByteArray::number(peer.port()) + "\r\n";
            }
            expected += acceptLines + contentType + c.tail;
            const Outcome outcome = record(http, [&] { c.call(http, url); });
            EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
            ASSERT_EQ(outcome.codes.size(), 1);
            EXPECT_EQ(outcome.codes[0], expectedCode);
            EXPECT_EQ(http.Command(), expectedCode);
            ASSERT_TRUE(peerDone(peer));
            EXPECT_EQ(peer.received().toStdString(), expected.toStdString());
        }
    }
}

TEST(Request, HeaderInfoLinesInTheirOrder) {
    ScriptedPeer peer(PeerScript().reply(ok));
    TNMHTTP http;
    http.HeaderInfo.LocalProgram = "Serifetch/2.0";
    http.HeaderInfo.LocalMailAddress = "me@example.org";
    http.HeaderInfo.Cookie = "a=1; b=2";
    http.HeaderInfo.Referer = "http://example.org/from";
    http.HeaderInfo.UserId = "Aladdin";
    http.HeaderInfo.Password = "open sesame";
    record(http, [&] { http.Get(local(peer.port(), "/x")); });
    ASSERT_TRUE(peerDone(peer));
    EXPECT_EQ(peer.received().toStdString(),
              ("GET /x HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(peer.port()) + "\r\n" +
               acceptLines +
               "User-Agent: Serifetch/2.0\r\nFrom: me@example.org\r\nCookie: a=1; b=2\r\n"
               "Referer: http://example.org/from\r\n"
               "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n" +
               contentType + "\r\n")
                  .toStdString());
}

TEST(Request, AuthorizationNeedsBothUserAndPasswordAndStaysOneLine) {
    {
        ScriptedPeer peer(PeerScript().reply(ok));
        TNMHTTP http;
        http.HeaderInfo.UserId = "user";
        record(http, [&] { http.Get(local(peer.port(), "/")); });
        ASSERT_TRUE(peerDone(peer));
        EXPECT_FALSE(peer.received().contains("Authorization"));
    }
    ScriptedPeer peer(PeerScript().reply(ok));
    TNMHTTP http;
    http.HeaderInfo.UserId = QByteArray(100, 'u');
    http.HeaderInfo.Password = QByteArray(100, 'p');
    record(http, [&] { http.Get(local(peer.port(), "/")); });
    ASSERT_TRUE(peerDone(peer));
    const QByteArray line = "Authorization: Basic " +
                            (http.HeaderInfo.UserId + ":" + http.HeaderInfo.Password).toBase64() +
                            "\r\n" + contentType;
    EXPECT_TRUE(peer.received().contains(line)) << peer.received().constData();
}

TEST(Request, LongPathAndLongBodyWithZeroBytesSentWhole) {
    const QString path = "/" + QString(3000, 'p') + ".jpg";
    QByteArray data(200000, 'z');
    for (qsizetype i = 0; i < data.size(); i += 1000)
        data[i] = '\0';
    // The Host line names the peer's port, a free port of Linux's ephemeral
    // range (32768 to 60999): five digits.
    const QByteArray head = "PUT " + path.toLatin1() + " HTTP/1.0\r\nHost: 127.0.0.1:12345\r\n" +
                            acceptLines + contentType + "Content-Length: 200000\r\n\r\n";
    ScriptedPeer peer(PeerScript().waitBytes(head.size() + data.size()).send(ok).close());
    TNMHTTP http;
    const Outcome outcome = record(http, [&] { http.Put(local(peer.port(), path), data); });
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    ASSERT_TRUE(peerDone(peer));
    QByteArray expected = head + data;
    expected.replace("127.0.0.1:12345", "127.0.0.1:" + QByteArray::number(peer.port()));
    EXPECT_TRUE(peer.received() == expected) << "sent " << peer.received().size() << " bytes";
}

TEST(Request, OutputFileModeSendsTheFileAndStoresTheReplyHeader) {
    QTemporaryDir dir;
    const QString upload = dir.filePath("upload.bin");
    QByteArray bytes = ScriptedPeer::pattern(0, 150000);
    ASSERT_TRUE(testenv::writeFile(upload, bytes));
    const QByteArray reply = "HTTP/1.0 201 Created\r\nX-A: 1\r\n\r\nbody";
    ScriptedPeer peer(PeerScript().waitFor("\r\n\r\n").waitBytes(150000).send(reply).close());
    TNMHTTP http;
    http.OutputFileMode = true;
    http.Header = QFile::encodeName(dir.filePath("head.txt"));
    const Outcome outcome =
        record(http, [&] { http.Post(local(peer.port(), "/up"), QFile::encodeName(upload)); });
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.successes, 1);
    ASSERT_TRUE(peerDone(peer));
    const QByteArray received = peer.received();
    EXPECT_TRUE(received.startsWith("POST /up HTTP/1.0\r\n"));
    EXPECT_TRUE(received.contains("\r\nContent-Length: 150000\r\n\r\n"));
    EXPECT_TRUE(received.endsWith(bytes)) << "the file was not sent as it is";
    EXPECT_EQ(testenv::readFile(dir.filePath("head.txt")),
              "HTTP/1.0 201 Created\r\nX-A: 1\r\n\r\n");
    EXPECT_EQ(http.Body, "body");

    // A send file that cannot be opened fails before connecting.
    const Outcome missing = record(http, [&] { http.Put(local(peer.port(), "/up"), "/no/such"); });
    EXPECT_TRUE(missing.error.contains("/no/such")) << missing.error.toStdString();
    EXPECT_EQ(peer.connections(), 1);
}

TEST(Request, UrlSplitting) {
    struct Case {
        const char* url;
        int portBefore;
        const char* host;
        int port;
        const char* path;
        const char* urlAfter;
    } cases[] = {
        {"http://host", 0, "host", 80, "/", "http://host/"},
        {"http://host:8080/x", 0, "host", 8080, "/x", "http://host:8080/x"},
        {"HTTP://Host/a/b?q=1", 8080, "Host", 80, "/a/b?q=1", "HTTP://Host/a/b?q=1"},
        {"host/x", 0, "host", 80, "/x", "host/x"},
        {"host/x", 8080, "host", 8080, "/x", "host/x"},
        {"/only/path", 81, "old", 81, "/only/path", "/only/path"},
        {"ftp://host/f", 0, "host", 21, "/f", "ftp://host/f"},
        {"gopher://host/", 0, "host", 70, "/", "gopher://host/"},
        {"host:81", 0, "host", 81, "/", "host:81/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SplitProbe http;
        http.Host = "old";
        http.Port = c.portBefore;
        http.URL = c.url;
        http.SplitURL();
        EXPECT_EQ(http.Host, c.host);
        EXPECT_EQ(http.Port, c.port);
        EXPECT_EQ(http.RequestPath(), c.path);
        EXPECT_EQ(http.URL, c.urlAfter);
    }
    const std::pair<const char*, const char*> failures[] = {
        {"", "Empty URL"},
        {"HTTPS://host/", "HTTP Secure Socket is not supported"},
        {"http://host:8o/x", "'8o' is not a valid port number"},
        {"http://host:70000/x", "'70000' is not a valid port number"},
        {"http://host: 80/x", "' 80' is not a valid port number"},
    };
    for (const auto& [url, text] : failures) {
        SplitProbe http;
        http.URL = url;
        try {
            http.SplitURL();
            ADD_FAILURE() << url << " was accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST(Request, HandlerOfAboutToSendCanEditTheLines) {
    ScriptedPeer peer(PeerScript().reply(ok));
    TNMHTTP http;
    http.OnAboutToSend = [&](QObject*) {
        http.HeaderList().SetHeader("Accept", "");
        http.HeaderList().SetHeader("X-Extra", "1");
    };
    record(http, [&] { http.Get(local(peer.port(), "/")); });
    ASSERT_TRUE(peerDone(peer));
    EXPECT_EQ(peer.received().toStdString(),
              "GET / HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                  "\r\nAccept: image/x-rgb, image/x-xbm, image/gif, */*, "
                  "application/postscript\r\nContent-type: "
                  "application/x-www-form-urlencoded\r\nX-Extra: 1\r\n\r\n");
}

// Hostile values from every source, against a peer that records every byte:
// each row is refused with its text before any connection, or goes on the
// wire as the exact request line and Host line shown.
TEST(Request, EveryLineIsCheckedOrEncodedWhateverItsSource) {
    struct Row {
        const char* name;
        QByteArray url; ///< "%1" is the peer's port
        std::function<void(TNMHTTP&)> setUp;
        QString refused; ///< the error text it must hold; empty: it is sent
        QByteArray requestLine = {};
        QByteArray hostLine = {};
        bool viaProxy = false;
    };
    const auto none = [](TNMHTTP&) {};
    const std::vector<Row> rows = {
        {"a CR LF in the URL's path", "http://127.0.0.1:%1/a\r\nX-Injected: 1", none,
         "holds a line break (CR)"},
        {"a bare CR in the URL", "http://127.0.0.1:%1/a\rX-Injected: 1", none,
         "holds a line break (CR)"},
        {"a tab and a NUL in the URL", QByteArray("http://127.0.0.1:%1/a\tb\0c", 25), none,
         "holds a tab"},
        {"a DEL in a listed URL", "http://127.0.0.1:%1/a\x7f", none, "holds a DEL byte"},
        {"a User-Agent with a line of its own", "http://127.0.0.1:%1/x",
         [](TNMHTTP& h) { h.HeaderInfo.LocalProgram = "x\r\nX-Injected: 1"; },
         "\"User-Agent: x\\r\\nX-Injected: 1\" holds a line break (CR)"},
        {"a Referer with a bare CR", "http://127.0.0.1:%1/x",
         [](TNMHTTP& h) { h.HeaderInfo.Referer = "http://h/\rX-Injected: 1"; },
         "holds a line break (CR)"},
        {"a cookie with an escape byte", "http://127.0.0.1:%1/x",
         [](TNMHTTP& h) { h.HeaderInfo.Cookie = "a=\x1b[31m"; }, "holds a control byte (0x1B)"},
        {"blanks in the path are encoded",
         "http://127.0.0.1:%1/my pic 1.jpg",
         none,
         {},
         "GET /my%20pic%201.jpg HTTP/1.0"},
        {"letters beyond ASCII and a loose %",
         "http://127.0.0.1:%1/\xc3\xbc%zz%41.jpg",
         none,
         {},
         "GET /%C3%BC%25zz%41.jpg HTTP/1.0"},
        {"an international host through a proxy",
         "http://b\xc3\xbc"
         "cher.example/a b.jpg",
         none,
         {},
         "GET http://xn--bcher-kva.example/a%20b.jpg HTTP/1.0",
         "Host: xn--bcher-kva.example",
         true},
        {"a host with a blank is no host",
         "http://a b.example/x",
         none,
         "is not a valid name",
         {},
         {},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPeer peer(PeerScript().reply(ok));
        TNMHTTP http;
        row.setUp(http);
        if (row.viaProxy) {
            http.Proxy = "127.0.0.1";
            http.ProxyPort = peer.port();
        }
        QByteArray url = row.url;
        url.replace("%1", QByteArray::number(peer.port()));
        const Outcome outcome = record(http, [&] { http.Get(QString::fromUtf8(url)); });
        if (!row.refused.isEmpty()) {
            EXPECT_TRUE(outcome.error.contains(row.refused)) << outcome.error.toStdString();
            EXPECT_EQ(peer.connections(), 0) << "nothing may be sent";
            continue;
        }
        EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        ASSERT_TRUE(peerDone(peer));
        const QList<QByteArray> lines = peer.received().split('\n');
        EXPECT_EQ(lines.value(0), row.requestLine + "\r");
        if (!row.hostLine.isEmpty()) {
            EXPECT_TRUE(lines.contains(row.hostLine + "\r")) << peer.received().toStdString();
        }
    }
}

TEST(Request, LoginsGoAsBasicLinesToTheirOwnPeerAndAreShownMasked) {
    const QByteArray alice = "Authorization: Basic " + QByteArray("alice:p@ss:w").toBase64();
    const QByteArray proxyBob = "Proxy-Authorization: Basic " + QByteArray("bob:pw").toBase64();
    struct Row {
        const char* name;
        QByteArray url; ///< "%1" is the peer's port
        std::function<void(TNMHTTP&)> setUp;
        bool viaProxy;
        QList<QByteArray> present;
        QList<QByteArray> absent;
    };
    const auto none = [](TNMHTTP&) {};
    const auto proxyLogin = [](TNMHTTP& h) {
        h.ProxyUser = "bob";
        h.ProxyPassword = "pw";
    };
    const std::vector<Row> rows = {
        {"the URL's user and password, taken out of it and not read as a port",
         "http://alice:p%40ss%3Aw@127.0.0.1:%1/x",
         none,
         false,
         {"GET /x HTTP/1.0", "Host: 127.0.0.1:%1", alice},
         {"p%40ss"}},
        {"the URL's login over HeaderInfo's",
         "http://alice:p%40ss%3Aw@127.0.0.1:%1/x",
         [](TNMHTTP& h) {
             h.HeaderInfo.UserId = "other";
             h.HeaderInfo.Password = "other";
         },
         false,
         {alice},
         {}},
        {"a proxy's login goes to the proxy",
         "http://h.example/x",
         proxyLogin,
         true,
         {"GET http://h.example/x HTTP/1.0", proxyBob},
         {}},
        {"and nowhere without one",
         "http://127.0.0.1:%1/x",
         proxyLogin,
         false,
         {},
         {"Proxy-Authorization"}},
        {"a login through a proxy is the server's, not the proxy's",
         "http://alice:p%40ss%3Aw@h.example/x",
         none,
         true,
         {"GET http://h.example/x HTTP/1.0", alice},
         {"Proxy-Authorization", "alice:"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPeer peer(PeerScript().reply(ok));
        TNMHTTP http;
        row.setUp(http);
        if (row.viaProxy) {
            http.Proxy = "127.0.0.1";
            http.ProxyPort = peer.port();
        }
        const QByteArray port = QByteArray::number(peer.port());
        QByteArray url = row.url;
        url.replace("%1", port);
        const Outcome outcome = record(http, [&] { http.Get(QString::fromUtf8(url)); });
        EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        ASSERT_TRUE(peerDone(peer));
        const QByteArray received = peer.received();
        for (QByteArray line : row.present) {
            line.replace("%1", port);
            EXPECT_TRUE(received.contains("\r\n" + line + "\r\n") ||
                        received.startsWith(line + "\r\n"))
                << line.constData() << " in " << received.constData();
        }
        for (const QByteArray& text : row.absent)
            EXPECT_FALSE(received.contains(text)) << text.constData();
    }

    // RFC 7617's example, and what a log may show of such lines.
    EXPECT_EQ(BasicCredentials("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    const std::pair<QByteArray, QByteArray> masked[] = {
        {"Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "Authorization: Basic ****"},
        {"proxy-authorization:Basic Ym9iOnB3", "proxy-authorization: Basic ****"},
        {"Authorization: secret", "Authorization: ****"},
        {"Cookie: s=42", "Cookie: s=42"},
        {"GET /x HTTP/1.0", "GET /x HTTP/1.0"},
    };
    for (const auto& [line, shown] : masked)
        EXPECT_EQ(MaskedLine(line), shown) << line.constData();
}
