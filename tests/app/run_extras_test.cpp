// What a run carries besides its jobs: the logins it answers Basic
// authentication with, and the cookie files it starts from and writes back.
#include "app/cookie_file.h"
#include "app/run_logins.h"
#include "http/cookie_store.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const BasicLogin kUrlLogin{"alice", "from:url"};
const BasicLogin kEvery{"bob", "every"};
const BasicLogin kNetrc{"carol", "netrc"};

} // namespace

TEST(RunLogins, EachLoginGoesToTheServersItIsFor) {
    const QByteArray netrc = "machine nas.local login carol password netrc\n";
    const struct {
        const char* name;
        bool every;
        bool withNetrc;
        const char* url;
        std::optional<BasicLogin> expected;
    } rows[] = {
        {"the URL's, for its server", false, false, "http://h.example/g/p02.jpg", kUrlLogin},
        {"its server's default port spelt out", false, false, "http://H.example:80/x", kUrlLogin},
        {"not another port", false, false, "http://h.example:8080/x", std::nullopt},
        {"not https for an http login", false, false, "https://h.example/x", std::nullopt},
        {"not another host", false, false, "http://other.example/x", std::nullopt},
        {"the URL's before the run's", true, false, "http://h.example/x", kUrlLogin},
        {"the run's for every other server", true, false, "http://other.example/x", kEvery},
        {"the netrc's for its host", false, true, "http://nas.local:8080/x", kNetrc},
        {"the run's before the netrc's", true, true, "http://nas.local/x", kEvery},
        {"nothing where the netrc names nothing", false, true, "http://other.example/x",
         std::nullopt},
    };
    for (const auto& row : rows) {
        RunLogins logins;
        EXPECT_EQ(logins.TakeFromUrl("http://alice:from%3Aurl@h.example/g/"), "http://h.example/g/")
            << row.name;
        if (row.every)
            logins.SetForEveryServer(kEvery);
        if (row.withNetrc)
            logins.SetNetrc(netrc);
        EXPECT_EQ(logins.For(row.url), row.expected) << row.name;
    }
    RunLogins none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.TakeFromUrl("http://h.example/a@b.jpg"), "http://h.example/a@b.jpg");
    EXPECT_TRUE(none.IsEmpty()) << "an @ in the path is no login";
    EXPECT_EQ(RunLogins::ServerOf("https://H.Example/x"), "https://h.example:443");
    EXPECT_EQ(RunLogins::ServerOf("no url"), "");
}

TEST(CookieFile, LoadsWhatItCanNamesEachBadLineAndWritesBackForItsOwnerAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cookies.txt");
    ASSERT_TRUE(testenv::writeFile(path, "# Netscape HTTP Cookie File\n"
                                         "h.example\tFALSE\t/\tFALSE\t0\ts\t42\n"
                                         "h.example\tFALSE\t/\n"
                                         "#HttpOnly_.h.example\tTRUE\t/g\tTRUE\t4000000000\tid\t7\n"
                                         "h.example\tMAYBE\t/\tFALSE\t0\tx\t1\n"));
    CookieStore store;
    const QStringList warnings = LoadCookieFile(path, store, 1000);
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(path + " line 3 skipped: ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith(path + " line 5 skipped: ")) << warnings[1].toStdString();
    EXPECT_EQ(store.CookieLineFor("www.h.example", "/g/p.jpg", true, 1000), "id=7");
    EXPECT_EQ(store.CookieLineFor("h.example", "/g/p.jpg", false, 1000), "s=42");

    // What replies set goes with the next run's file, not instead of it.
    store.SetFromReply("r=1", "h.example", "/", false, 1000);
    const QString jar = dir.filePath("jar.txt");
    ASSERT_EQ(SaveCookieFile(jar, store, 1000), "");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(jar).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    CookieStore again;
    EXPECT_TRUE(LoadCookieFile(jar, again, 1000).isEmpty());
    EXPECT_EQ(again.Cookies().size(), 3u);
    store.ForgetSetByReplies();
    EXPECT_EQ(store.CookieLineFor("h.example", "/", false, 1000), "s=42");

    CookieStore missing;
    const QStringList unread = LoadCookieFile(dir.filePath("none.txt"), missing, 1000);
    ASSERT_EQ(unread.size(), 1);
    EXPECT_TRUE(unread[0].contains("none.txt"));
    EXPECT_NE(SaveCookieFile(dir.filePath("no/such/folder/jar.txt"), store, 1000), "");
}
