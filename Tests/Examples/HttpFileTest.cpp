// What can be learnt of a web server's files without reading them, and what can't be done to them.
#include "Examples/HttpTest.h"
#include "Support/RowName.h"
#include <tessio/TessIO/IStringDictionary.h>

#include <chrono>
#include <future>

namespace KORVA::TESTS
{
namespace
{
struct Row
{
    char const* name;
    std::string path;
    /// Empty for nobody.
    char const* user = nullptr;
    char const* password = nullptr;
    bool tls = false;
    bool byProxy = false;
    /// What is to be found; -1 for a size that is not told.
    bool exists = false;
    int size = -1;
    bool dated = false;
    /// What the reporter hears and the file object has after `Exists`.
    char const* reported = "";
    char const* challenge = "none";
    /// What `Read` answers.
    ErrCode read = 0;
};

class HttpFileRow : public HttpTest, public ::testing::WithParamInterface<Row>
{
};

TEST_P(HttpFileRow, IsAsTheServerSays)
{
    Row const& row = GetParam();
    server.File("a b.txt", "blank");
    server.File("gr\xC3\xBC\xC3\x9F"
                "e",
                "umlaut!");
    server.File("100%", "percent!");
    server.File("empty", "");
    // 2023-11-14T22:13:20Z
    auto const date = std::filesystem::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000)));
    for (char const* const name : {"text", "a b.txt",
                                   "gr\xC3\xBC\xC3\x9F"
                                   "e",
                                   "100%", "empty"})
        std::filesystem::last_write_time(server.PathOf(name), date);
    if (row.byProxy)
        GoByProxy();
    IO::IURIFilePtr const file =
        FileOf(*URIOf(row.tls ? server.Https(row.path) : server.Http(row.path), row.user, row.password));
    EXPECT_EQ(file->Exists(), row.exists);
    EXPECT_EQ(reporter->text, row.reported);
    EXPECT_EQ(ChallengeOf(*file), row.challenge);
    EXPECT_EQ(log.Take().empty(), reporter->text.empty());
    uint64 value = 4711;
    EXPECT_EQ(file->GetSize(value), row.size < 0 ? 26 : 0);
    EXPECT_EQ(value, row.size < 0 ? 4711u : static_cast<uint64>(row.size));
    value = 4711;
    EXPECT_EQ(file->GetModificationDate(value), row.dated ? 0 : 26);
    EXPECT_EQ(value, row.dated ? 1'700'000'000'000'000'000u : 4711u);
    value = 4711;
    EXPECT_EQ(file->GetCreationDate(value), 26);
    EXPECT_EQ(value, 4711u);
    bool set = false;
    EXPECT_EQ(file->GetAttribute(IO::kAttributeGroupRead, set), row.exists ? 0 : 26);
    EXPECT_EQ(set, row.exists);
    EXPECT_EQ(file->GetAttribute(IO::kAttributeGroupWrite, set), row.exists ? 0 : 26);
    EXPECT_FALSE(set);
    reporter->text.clear();
    TInterfacePtr<IO::IDataProviderStream> stream;
    EXPECT_EQ(file->Read(stream), row.read);
    EXPECT_EQ(static_cast<bool>(stream), row.read == 0);
    EXPECT_EQ(reporter->text, row.reported);
    EXPECT_EQ(proxy.Requests().empty(), !row.byProxy);
    log.Take();
}

Row const kRows[] = {
    {.name = "Plain", .path = "/plain/text", .exists = true, .size = 10, .dated = true},
    {.name = "Empty", .path = "/plain/empty", .exists = true, .size = 0, .dated = true},
    {.name = "TLS", .path = "/plain/text", .tls = true, .exists = true, .size = 10, .dated = true},
    {.name = "NoRanges", .path = "/noranges/text", .exists = true, .size = 10, .dated = true},
    {.name = "SizeNotTold", .path = "/chunked/text", .exists = true},
    {.name = "HeadRefused", .path = "/nohead/text", .exists = true, .size = 10, .dated = true},
    {.name = "HeadRefusedEmpty", .path = "/nohead/empty", .exists = true, .size = 0, .dated = true},
    {.name = "Query", .path = "/plain/text?a=b&c", .exists = true, .size = 10, .dated = true},
    {.name = "Fragment", .path = "/plain/text#there", .exists = true, .size = 10, .dated = true},
    {.name = "Blank", .path = "/plain/a b.txt", .exists = true, .size = 5, .dated = true},
    {.name = "BlankEscaped", .path = "/plain/a%20b.txt", .exists = true, .size = 5, .dated = true},
    {.name = "Umlaut",
     .path = "/plain/gr\xC3\xBC\xC3\x9F"
             "e",
     .exists = true,
     .size = 7,
     .dated = true},
    {.name = "UmlautEscaped", .path = "/plain/gr%C3%BC%c3%9fe", .exists = true, .size = 7, .dated = true},
    {.name = "Percent", .path = "/plain/100%", .exists = true, .size = 8, .dated = true},
    {.name = "PercentEscaped", .path = "/plain/100%25", .exists = true, .size = 8, .dated = true},
    {.name = "Missing", .path = "/plain/nothing", .read = 26},
    {.name = "Forbidden", .path = "/forbidden/text", .challenge = "1 403 nobody", .read = 36},
    {.name = "NobodyAsks", .path = "/auth/text", .challenge = "1 401 nobody", .read = 36},
    {.name = "WrongPassword",
     .path = "/auth/text",
     .user = "ada",
     .password = "wrong",
     .challenge = "1 401 ada",
     .read = 36},
    {.name = "WrongPasswordBehindARedirection",
     .path = "/to/auth",
     .user = "ada",
     .password = "wrong",
     .challenge = "1 401 ada",
     .read = 36},
    {.name = "WrongPasswordForAnotherServer",
     .path = "/to/otherauth",
     .user = "ada",
     .password = "wrong",
     .challenge = "1 401 nobody",
     .read = 36},
    {.name = "ForbiddenToAUser",
     .path = "/forbidden/text",
     .user = "ada",
     .password = kPassword,
     .challenge = "1 403 nobody",
     .read = 36},
    {.name = "ForbiddenToAKnownUser",
     .path = "/auth/",
     .user = "ada",
     .password = kPassword,
     .challenge = "1 403 ada",
     .read = 36},
    {.name = "RightPassword",
     .path = "/auth/text",
     .user = "ada",
     .password = kPassword,
     .exists = true,
     .size = 10,
     .dated = true},
    {.name = "RightPasswordTLS",
     .path = "/auth/text",
     .user = "ada",
     .password = kPassword,
     .tls = true,
     .exists = true,
     .size = 10,
     .dated = true},
    {.name = "PasswordNobodyAsksFor",
     .path = "/plain/text",
     .user = "ada",
     .password = "wrong",
     .exists = true,
     .size = 10,
     .dated = true},
    {.name = "ServerInTrouble", .path = "/error", .reported = "35 503", .read = 35},
    {.name = "RedirectedOnTheServer", .path = "/to/same", .exists = true, .size = 10, .dated = true},
    {.name = "RedirectedElsewhere", .path = "/to/other", .exists = true, .size = 10, .dated = true},
    {.name = "RedirectedToTLS", .path = "/to/tls", .exists = true, .size = 10, .dated = true},
    {.name = "RedirectedFromTLS", .path = "/to/clear", .tls = true, .reported = "35 93", .read = 35},
    {.name = "RedirectedToTLSAndBack", .path = "/to/down", .reported = "35 93", .read = 35},
    {.name = "RedirectedForEver", .path = "/to/loop", .reported = "35 40", .read = 35},
    {.name = "RedirectedToAFile", .path = "/to/file", .reported = "35 93", .read = 35},
    {.name = "ByProxy",
     .path = "/plain/text",
     .tls = true,
     .byProxy = true,
     .exists = true,
     .size = 10,
     .dated = true},
    {.name = "MissingByProxy", .path = "/plain/nothing", .tls = true, .byProxy = true, .read = 26},
    {.name = "ServerInTroubleByProxy",
     .path = "/error",
     .tls = true,
     .byProxy = true,
     .reported = "35 503",
     .read = 35},
    {.name = "NobodyAsksByProxy",
     .path = "/auth/text",
     .tls = true,
     .byProxy = true,
     .challenge = "1 401 nobody",
     .read = 36},
    {.name = "RightPasswordByProxy",
     .path = "/auth/text",
     .user = "ada",
     .password = kPassword,
     .tls = true,
     .byProxy = true,
     .exists = true,
     .size = 10,
     .dated = true},
    {.name = "RedirectedToAUser", .path = "/to/user", .reported = "35 93", .read = 35},
};

INSTANTIATE_TEST_SUITE_P(Files, HttpFileRow, ::testing::ValuesIn(kRows), RowName());

struct Unreachable
{
    char const* name;
    std::string url;
    ErrCode read;
    char const* reported;
};

class HttpUnreachable : public HttpTest, public ::testing::WithParamInterface<Unreachable>
{
};

TEST_P(HttpUnreachable, IsReportedWithItsReason)
{
    Unreachable const& row = GetParam();
    std::string url = row.url;
    if (std::size_t const at = url.find("TLSPORT"); at != std::string::npos)
        url.replace(at, 7, server.TLSPort());
    if (std::size_t const at = url.find("HTTPPORT"); at != std::string::npos)
        url.replace(at, 8, server.Port());
    if (std::size_t const at = url.find("FREEPORT"); at != std::string::npos)
        url.replace(at, 8, std::to_string(FreePort()));
    IO::IURIFilePtr const file = FileAt(url);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(reporter->text, row.reported);
    EXPECT_EQ(log.Take().size(), reporter->text.empty() ? 0u : 1u);
    reporter->text.clear();
    TInterfacePtr<IO::IDataProviderStream> stream;
    EXPECT_EQ(file->Read(stream), row.read);
    EXPECT_EQ(reporter->text, row.reported);
    EXPECT_EQ(ChallengeOf(*file), "none");
    log.Take();
}

Unreachable const kUnreachable[] = {
    {"NobodyListens", "http://127.0.0.1:FREEPORT/", 35, "35 111"},
    {"NoSuchHost", "http://nobody.invalid/", 35, "35 113"},
    {"NameNotInTheCertificate", "https://localhost:TLSPORT/plain/text", 35, "35 129"},
    {"TLSWithoutTLS", "https://127.0.0.1:HTTPPORT/plain/text", 35, "35 71"},
    {"UserInTheName", "http://ada:secret@127.0.0.1/", 13, ""},
    {"NoHost", "http:///plain/text", 13, ""},
};

INSTANTIATE_TEST_SUITE_P(Servers, HttpUnreachable, ::testing::ValuesIn(kUnreachable), RowName());

/// A first byte can't be had of nothing.
TEST_F(HttpTest, AFileWithoutAFirstByteIsThere)
{
    OddServer const odd([](OddServer::Client const& client, std::string const& request) {
        client.Send(request.starts_with("HEAD")
                        ? "HTTP/1.1 501 What\r\nConnection: close\r\n\r\n"
                        : "HTTP/1.1 416 None\r\nContent-Range: bytes */0\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
    });
    uint64 size = 7;
    EXPECT_EQ(FileAt(odd.URL("/x"))->GetSize(size), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(odd.Requests().at(1).find("\r\nRange: bytes=0-0\r\n"), std::string::npos);
}

TEST_F(HttpTest, ABodyThatNobodyWantsIsNotWaitedFor)
{
    std::promise<bool> sent;
    OddServer const odd([&](OddServer::Client const& client, std::string const& request) {
        if (request.starts_with("HEAD"))
            client.Send("HTTP/1.1 405 No\r\nConnection: close\r\n\r\n");
        else
        {
            client.Send("HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sent.set_value(client.Send(std::string(50'000'000, 'a')));
        }
    });
    IO::IURIFilePtr const file = FileAt(odd.URL("/x"));
    EXPECT_TRUE(file->Exists());
    auto outcome = sent.get_future();
    // The file object is still there: it is not its end that breaks the transfer off.
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(outcome.get());
}

TEST_F(HttpTest, ACertificateThatNobodyVouchesForIsRejected)
{
    unsetenv(HTTP::kCAFileVariable);
    EXPECT_FALSE(FileAt(server.Https("/plain/text"))->Exists());
    EXPECT_EQ(reporter->text, "35 129");
    EXPECT_EQ(log.Take().size(), 1u);
}

/// What a proxy refuses is the way, and not the file.
TEST_F(HttpTest, AProxyMayLeadNowhere)
{
    GoByProxy();
    IO::IURIFilePtr const file = FileAt("https://127.0.0.1:1/plain/text");
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(reporter->text, "35 113");
    EXPECT_EQ(ChallengeOf(*file), "none");
    EXPECT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(HttpTest, ConnectingHasALimit)
{
    setenv(HTTP::kConnectTimeoutVariable, "200", 1);
    FullServer const full;
    EXPECT_FALSE(FileAt(full.URL())->Exists());
    EXPECT_EQ(reporter->text, "35 110");
    EXPECT_EQ(log.Take().size(), 1u);
}

/// The shorter limit is for whoever is connected.
TEST_F(HttpTest, ARedirectionMayTakeAsLongToConnect)
{
    setenv(HTTP::kConnectTimeoutVariable, "1500", 1);
    setenv(HTTP::kStallTimeoutVariable, "200", 1);
    FullServer const full;
    OddServer const odd([&](OddServer::Client const& client, std::string const&) {
        client.Send("HTTP/1.1 302 There\r\nLocation: " + full.URL() +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    auto const begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(FileAt(odd.URL("/x"))->Exists());
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1400));
    EXPECT_EQ(reporter->text, "35 110");
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(HttpTest, ATimeThatIsNoneIsLoggedAndPassedOver)
{
    for (char const* const text : {"soon", "0", "-5", "1.5", "86400001", " 5", "99999999999999999999"})
    {
        SCOPED_TRACE(text);
        setenv(HTTP::kConnectTimeoutVariable, text, 1);
        EXPECT_TRUE(FileAt(server.Http("/plain/text"))->Exists());
        auto const messages = log.Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message,
                  std::string("KORVA_HTTP_CONNECT_TIMEOUT is no time in milliseconds: ") + text);
    }
}

TEST_F(HttpTest, ARefusalSaysHowOftenAndGoesAwayWithSuccess)
{
    IO::IURIPtr const uri = URIOf(server.Http("/auth/text"));
    IO::IURIFilePtr const file = FileOf(*uri);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(ChallengeOf(*file), "1 401 nobody");
    auto const credential = COREREGISTRY::CreateObject<IO::IURICredential>(IO::IID_URI_CREDENTIAL);
    credential->Init(u"ada", u"wrong");
    uri->Aggregate(credential.Get(), IO::IID_URI_CREDENTIAL);
    TInterfacePtr<IO::IDataProviderStream> stream;
    EXPECT_EQ(file->Read(stream), 36);
    EXPECT_EQ(ChallengeOf(*file), "2 401 ada");
    IObject* found = nullptr;
    ASSERT_EQ(file->QueryInterface(IO::IID_URI_AUTHENTICATION_CHALLENGE, &found), 0);
    EXPECT_EQ(static_cast<IO::IURIAuthenticationChallenge*>(found)->GetProposedCredential(),
              credential.Get());
    credential->Init(u"ada", kPassword);
    EXPECT_EQ(file->Read(stream), 0);
    EXPECT_EQ(ChallengeOf(*file), "none");
    credential->Init(u"ada", u"wrong");
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(ChallengeOf(*file), "1 401 ada");
    EXPECT_EQ(reporter->text, "");
}

TEST_F(HttpTest, ARefusalIsForgottenWithItsFile)
{
    IO::IURIFilePtr const file = FileAt(server.Http("/auth/text"));
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(ChallengeOf(*file), "1 401 nobody");
    EXPECT_EQ(file->Init(*URIOf(server.Http("/forbidden/text")), reporter.Get()), 0);
    EXPECT_EQ(ChallengeOf(*file), "none");
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(ChallengeOf(*file), "1 403 nobody");
}

/// A URI keeps its aggregates in files, of whatever class they are.
TEST_F(HttpTest, WhatIsNoCredentialIsPassedOver)
{
    IO::IURIPtr const uri = URIOf(server.Http("/auth/text"));
    auto const strings = COREREGISTRY::CreateObject<IStringDictionary>(IO::IID_STRING_DICTIONARY);
    uri->Aggregate(strings.Get(), IO::IID_URI_CREDENTIAL);
    Save("uri", {uri.Get()});
    TInterfacePtr<IO::IDataProviderStream> stream;
    ASSERT_EQ(FileNamed("uri")->Read(stream), 0);
    IO::IURIPtr loaded;
    *stream >> loaded.Out();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->QueryInterface(IO::IID_URI_CREDENTIAL, nullptr), 0);
    IO::IURIFilePtr const file = FileOf(*loaded);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(ChallengeOf(*file), "1 401 nobody");
    EXPECT_EQ(file->Read(stream), 36);
    EXPECT_EQ(ChallengeOf(*file), "2 401 nobody");
}

TEST_F(HttpTest, DigestIsAnsweredWithoutThePassword)
{
    OddServer const odd([](OddServer::Client const& client, std::string const& request) {
        bool const asked = request.find("Authorization: Digest username=\"ada\"") != std::string::npos;
        client.Send(
            asked ? "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n"
                  : "HTTP/1.1 401 No\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth\"\r\n"
                    "WWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n");
    });
    EXPECT_TRUE(FileOf(*URIOf(odd.URL("/x"), "ada", "secret"))->Exists());
    for (std::string const& request : odd.Requests())
    {
        EXPECT_EQ(request.find("secret"), std::string::npos) << request;
        EXPECT_EQ(request.find("Basic"), std::string::npos) << request;
    }
    EXPECT_EQ(odd.Requests().size(), 2u);
}

/// A server that asks who is there, and then says no more, has refused nobody.
TEST_F(HttpTest, AQuestionBeforeAStallIsNoRefusal)
{
    setenv(HTTP::kStallTimeoutVariable, "300", 1);
    OddServer const odd([](OddServer::Client const& client, std::string const& request) {
        if (request.find("\r\nAuthorization: ") != std::string::npos)
            client.Stall();
        else
            client.Send("HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
    });
    auto const begin = std::chrono::steady_clock::now();
    IO::IURIFilePtr const file = FileOf(*URIOf(odd.URL("/x"), "ada", "secret"));
    EXPECT_FALSE(file->Exists());
    // Without the time for connecting, which is longer.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_EQ(ChallengeOf(*file), "none");
    TInterfacePtr<IO::IDataProviderStream> stream;
    EXPECT_EQ(file->Read(stream), 35);
    EXPECT_EQ(ChallengeOf(*file), "none");
    EXPECT_EQ(reporter->text, "35 110 35 110");
    EXPECT_EQ(log.Take().size(), 2u);
}

/// Another port is another server, whoever it belongs to.
TEST_F(HttpTest, APasswordIsNotSentWhereARedirectionLeads)
{
    constexpr char kWho[] = "HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n"
                            "Connection: close\r\n\r\n";
    OddServer const other([&](OddServer::Client const& client, std::string const&) { client.Send(kWho); });
    OddServer const first([&](OddServer::Client const& client, std::string const& request) {
        bool const asked = request.find("\r\nAuthorization: Basic ") != std::string::npos;
        client.Send(asked ? "HTTP/1.1 302 There\r\nLocation: " + other.URL("/y") +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                          : kWho);
    });
    IO::IURIFilePtr const file = FileOf(*URIOf(first.URL("/x"), "ada", "secret"));
    EXPECT_FALSE(file->Exists());
    // The one that refuses has not seen the password.
    EXPECT_EQ(ChallengeOf(*file), "1 401 nobody");
    TInterfacePtr<IO::IDataProviderStream> stream;
    EXPECT_EQ(file->Read(stream), 36);
    EXPECT_EQ(ChallengeOf(*file), "2 401 nobody");
    EXPECT_EQ(first.Requests().size(), 4u);
    ASSERT_EQ(other.Requests().size(), 2u);
    for (std::string const& request : other.Requests())
        EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

TEST_F(HttpTest, NothingIsWritten)
{
    IO::IURIFilePtr const file = FileAt(server.Http("/plain/text"));
    IO::IURIFilePtr const missing = FileAt(server.Http("/plain/nothing"));
    TInterfacePtr<IO::IDataProviderStream> stream;
    uint64 date = 5;
    bool value = true;
    EXPECT_EQ(file->Write(stream), 30);
    EXPECT_FALSE(stream);
    EXPECT_EQ(file->Create(), 0);
    EXPECT_EQ(missing->Create(), 25);
    EXPECT_EQ(file->Delete(), 24);
    EXPECT_EQ(file->Copy(*missing), 31);
    EXPECT_EQ(file->SetModificationDate(date), 26);
    EXPECT_EQ(file->SetCreationDate(date), 26);
    EXPECT_EQ(file->SetAttribute(IO::kAttributeOwnerWrite, true), 33);
    EXPECT_EQ(missing->SetAttribute(IO::kAttributeOwnerWrite, true), 26);
    EXPECT_EQ(log.Take(), kNothing);
    EXPECT_EQ(file->SetAttribute(10, true), 32);
    EXPECT_EQ(file->GetAttribute(10, value), 32);
    EXPECT_TRUE(value);
    auto const messages = log.Take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "File Attribute not found.");
    EXPECT_EQ(messages[1].message, "File Attribute not found.");
    EXPECT_EQ(Content(server.PathOf("text")), "0123456789");
}

TEST_F(HttpTest, AFileObjectWithoutAURIAnswersNothing)
{
    auto const file = COREREGISTRY::CreateObject<IO::IURIFile>(HTTP::IID_HTTP_FILE);
    ASSERT_TRUE(file);
    TInterfacePtr<IO::IDataProviderStream> stream;
    uint64 value = 0;
    bool set = false;
    EXPECT_FALSE(file->GetURI());
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(file->Read(stream), 13);
    EXPECT_EQ(file->Delete(), 13);
    EXPECT_EQ(file->Create(), 25);
    EXPECT_EQ(file->GetSize(value), 26);
    EXPECT_EQ(file->GetModificationDate(value), 26);
    EXPECT_EQ(file->GetAttribute(0, set), 26);
}

TEST_F(HttpTest, ThePlugInIsLoadedOnceByWhateverName)
{
    std::string const other = "/." + std::string(TESSIO_HTTP_PLUGIN);
    std::string error;
    EXPECT_FALSE(host->LoadPlugIn(other, error));
    EXPECT_EQ(error, other + ": KorvaPlugInInit answered -50");
    EXPECT_TRUE(FileAt(server.Http("/plain/text"))->Exists());
}

TEST_F(HttpTest, TheSchemesLeadNowhereWhileThePlugInIsNotLoaded)
{
    std::string error;
    ASSERT_TRUE(host->UnloadPlugIn(TESSIO_HTTP_PLUGIN, error)) << error;
    auto const registry = COREREGISTRY::CreateObject<IO::IURIRegistry>(IO::IID_URI_REGISTRY);
    IO::IURIFilePtr file;
    EXPECT_EQ(registry->Create(*URIOf(server.Http("/plain/text")), file, nullptr), kIdNotFound);
    ASSERT_TRUE(host->LoadPlugIn(TESSIO_HTTP_PLUGIN, error)) << error;
    EXPECT_TRUE(FileAt(server.Http("/plain/text"))->Exists());
    EXPECT_EQ(log.Take(), kNothing);
}
} // namespace
} // namespace KORVA::TESTS
