// The data-management page over HTTPS as a browser uses it: sign in with the app's password,
// see what is kept, delete it; and the privacy policy.

#include <gtest/gtest.h>

#include <filesystem>

#include "server/WebPages.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// Plays a browser against the data-management pages: it signs in with a form, carries the session
// cookie by hand and posts the token found in the page's HTML. Each test starts with one account
// holding one saved pack, and State then asks the account service whether that account still
// exists. The usual order is SignIn, Page, Csrf and then a post, because the form token can be
// read only from a page fetched with the session's cookie. The pages and the account service share
// one store, so a deletion on the page must show in the app's answers.
class DataManagementTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(server.AddAccount(login, password), "0");
        ASSERT_EQ(
            server.PostParts("user/save", SaveParts(login, password, "100502", "44", pack)), "0");
    }

    // Signs in and returns the session cookie ("name=value"), or "" when refused.
    std::string SignIn(const std::string& withPassword, int* outStatus = nullptr)
    {
        // The form carries the password itself, whereas the app's requests carry a token made from
        // it; both must lead to the same account.
        auto result = server.Client()->Post("/mirvella/data-management/sign-in",
            httplib::Params{{"login", login}, {"password", withPassword}});
        // A failed connection also returns "", so a test that expects a refusal checks the status
        // as well.
        if (!result)
            return "";
        if (outStatus)
            *outStatus = result->status;
        std::string cookie = result->get_header_value("Set-Cookie");
        lastSetCookie = cookie;
        // Keeps what a browser would send back: "name=value; Secure" becomes "name=value". A
        // missing header gives an empty string, which callers take as refused.
        return cookie.substr(0, cookie.find(';'));
    }

    httplib::Result Page(const std::string& cookie)
    {
        // The client keeps no cookies between requests, so the session has to be passed each time.
        // The result is empty if the connection failed and must be tested before use.
        return server.Client()->Get("/mirvella/data-management", {{"Cookie", cookie}});
    }

    // Cuts the hidden form token out of the page: from name="csrf" value="0123" it returns 0123,
    // and "" if the field is absent. The match is literal, so changing the order or spacing of
    // these attributes in the page breaks the tests that post forms.
    static std::string Csrf(const std::string& html)
    {
        const std::string marker = "name=\"csrf\" value=\"";
        size_t at = html.find(marker);
        if (at == std::string::npos)
            return "";
        at += marker.size();
        return html.substr(at, html.find('"', at) - at);
    }

    std::string State() { return server.AccountState(login, password); }

    TestServer server{GetParam()};
    // Contains markup on purpose, so that a page showing it unescaped can be told from one showing
    // it escaped.
    std::string login = "ada<b>";
    // The non-ASCII letter and the space make sign-in fail if the form and the app's token treat
    // the password's bytes differently.
    std::string password = "Pässwort 1";
    // The uploaded archive; made once, as it carries the time it was made.
    std::string pack = AsString(LevelArchive(3, 44));
    std::string lastSetCookie;
};

TEST_P(DataManagementTest, WrongPasswordIsRefusedWithoutASession)
{
    int status = 0;
    EXPECT_EQ(SignIn("wrong", &status), "");
    EXPECT_EQ(status, 403);
}

TEST_P(DataManagementTest, SignedInPageShowsTheAccountEscaped)
{
    std::string cookie = SignIn(password);
    ASSERT_NE(cookie, "");
    EXPECT_NE(lastSetCookie.find("Secure"), std::string::npos);
    EXPECT_NE(lastSetCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(lastSetCookie.find("SameSite=Strict"), std::string::npos);
    auto page = Page(cookie);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("ada&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("ada<b>"), std::string::npos);
    // The pack's key 100502 means phrases, level 5, language 2; the page counts levels from 1 and
    // so shows level 6.
    EXPECT_NE(page->body.find("Spanish, Phrases, level 6"), std::string::npos);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
        std::string::npos);
}

TEST_P(DataManagementTest, DeleteRemovesTheAccountAndEndsTheSession)
{
    std::string cookie = SignIn(password);
    auto page = Page(cookie);
    ASSERT_TRUE(page);
    auto result = server.Client()->Post("/mirvella/data-management/delete", {{"Cookie", cookie}},
        httplib::Params{{"csrf", Csrf(page->body)}, {"confirm", "yes"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->body.find("has been deleted"), std::string::npos);
    EXPECT_EQ(State(), "none") << "also the remembered token is gone";
    // The old cookie is sent again on purpose: deletion must end the session too, so the page
    // offers the password field.
    auto after = Page(cookie);
    ASSERT_TRUE(after);
    EXPECT_NE(after->body.find("name=\"password\""), std::string::npos) << "back to sign-in";
}

// On the SQLite file, which the server itself keeps private and overwrites on delete.
class DataManagementFileTest : public DataManagementTest { };

// The page promises deletion: no file of the server's data folder (the database, its
// write-ahead log and index among them) may keep the login or the pack's bytes in deleted rows,
// freed pages or old log frames.
TEST_P(DataManagementFileTest, ADeletedAccountLeavesNoBytesInAnyFileOfTheServer)
{
    auto allBytes = [this] {
        std::string bytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(server.Root()))
            if (entry.is_regular_file())
                bytes += ReadAll(entry.path());
        return bytes;
    };
    // Makes sure the write-ahead log exists, so that the search really covers it along with the
    // database.
    ASSERT_TRUE(std::filesystem::exists(server.DatabaseFile().string() + "-wal"));
    std::string before = allBytes();
    // Without finding the login and pack first, the searches after deletion would also pass if
    // they looked in the wrong folder.
    ASSERT_NE(before.find(login), std::string::npos) << "not the file the account is in";
    ASSERT_NE(before.find(pack), std::string::npos);

    std::string cookie = SignIn(password);
    auto page = Page(cookie);
    ASSERT_TRUE(page);
    auto result = server.Client()->Post("/mirvella/data-management/delete", {{"Cookie", cookie}},
        httplib::Params{{"csrf", Csrf(page->body)}, {"confirm", "yes"}});
    ASSERT_TRUE(result);
    ASSERT_NE(result->body.find("has been deleted"), std::string::npos);

    // The files are read while the server still runs, so the bytes must be gone by the time
    // deletion is answered, not just after a shutdown.
    std::string after = allBytes();
    EXPECT_EQ(after.find(login), std::string::npos);
    EXPECT_EQ(after.find(pack), std::string::npos);
    // A partly overwritten pack no longer matches as a whole, so 24 bytes from its middle are
    // searched for separately.
    EXPECT_EQ(after.find(pack.substr(pack.size() / 2, 24)), std::string::npos)
        << "a piece of the pack";
}

TEST_P(DataManagementTest, DeleteWithoutTheFormTokenOrConfirmationDeletesNothing)
{
    std::string cookie = SignIn(password);
    auto page = Page(cookie);
    ASSERT_TRUE(page);
    // Three posts each lack one thing: a valid form token, the confirmation, or the session
    // cookie. The state at the end shows that none of them deleted the account.
    auto forged = server.Client()->Post("/mirvella/data-management/delete", {{"Cookie", cookie}},
        httplib::Params{{"csrf", "0123"}, {"confirm", "yes"}});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    auto unconfirmed = server.Client()->Post("/mirvella/data-management/delete",
        {{"Cookie", cookie}}, httplib::Params{{"csrf", Csrf(page->body)}});
    ASSERT_TRUE(unconfirmed);
    auto noSession = server.Client()->Post("/mirvella/data-management/delete",
        httplib::Params{{"csrf", Csrf(page->body)}, {"confirm", "yes"}});
    ASSERT_TRUE(noSession);
    EXPECT_EQ(noSession->status, 403);
    EXPECT_EQ(State(), "ok|100502=44");
}

TEST_P(DataManagementTest, SignOutEndsTheSession)
{
    std::string cookie = SignIn(password);
    auto page = Page(cookie);
    ASSERT_TRUE(page);
    auto result = server.Client()->Post("/mirvella/data-management/sign-out", {{"Cookie", cookie}},
        httplib::Params{{"csrf", Csrf(page->body)}});
    ASSERT_TRUE(result);
    // The client does not follow redirects by default, so the 303 itself is seen here.
    EXPECT_EQ(result->status, 303);
    // Reusing the old cookie shows that the session ended on the server, not merely in the
    // browser.
    auto after = Page(cookie);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body.find("Delete my data"), std::string::npos);
    EXPECT_EQ(State(), "ok|100502=44");
}

TEST_P(DataManagementTest, PrivacyPolicyIsServed)
{
    auto result = server.Client()->Get("/mirvella/privacy-policy.html");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(result->body.find("Privacy policy"), std::string::npos);
}

TEST(HtmlEscapeTest, MarkupCharactersAreEscaped)
{
    // Each ampersand must be escaped just once: escaping it after the angle brackets would turn
    // &lt; into &amp;lt;.
    EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
        "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

INSTANTIATE_TEST_SUITE_P(Stores, DataManagementTest, ::testing::ValuesIn(kStores), StoreCaseName);
// Runs on SQLite alone, as the test needs its database and log files. Tests defined for the base
// fixture are not repeated for this derived one.
INSTANTIATE_TEST_SUITE_P(
    Stores, DataManagementFileTest, ::testing::Values(Store::Sqlite), StoreCaseName);

} // namespace
} // namespace mirvella::server::testing
