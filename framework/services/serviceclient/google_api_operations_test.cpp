/*
 * Drives the static controller calls against a recording server and checks both the requests that
 * went out and the text that came back. A TextReply collects the callback, finish() pumps until it
 * has fired and nothing is left running, and the recorded requests are then compared field by
 * field. Calls that must end without a callback are pumped to idle directly instead. The
 * spreadsheet tests add routes for a book with two tabs on top of the same fixture, and the last
 * two tests feed the sheet flattener plain strings without a server.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "framework/core/commands/configuration_controller.h"
#include "framework/services/serviceclient/google_api_controller.h"
#include "testing/framework/service_client_test_fixture.h"

using namespace serviceclienttest;
using C = GoogleAPIController;

namespace {

// Collects what a callback delivers: the latest text and how often it fired, so a test can tell no
// call, one call and a repeated call apart.
struct TextReply {
    std::string text;
    int calls = 0;
    // The returned function holds a pointer to this object, so the TextReply must stay where it is
    // and outlive the operation it is given to.
    C::TextCallback callback() {
        return [this](const std::string& t) {
            text = t;
            ++calls;
        };
    }
};

// Binary mode keeps the bytes exact, such as the line breaks and zero bytes in the image and build
// samples. The stream is a temporary that closes at the end of its statement, so the file is
// complete before its path is returned.
std::string writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Splits at each TAB and keeps empty fields. "a\tb\t" gives "a", "b" and a final "", because the
// rest after the last TAB is added even when it is empty; callers use that last field to see that
// the line ended with a TAB.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find('\t', from)) != std::string::npos; from = at + 1)
        out.push_back(line.substr(from, at - from));
    out.push_back(line.substr(from));
    return out;
}

}  // namespace

class GoogleAPIOperationsTest : public ServiceClientTest {
  protected:
    std::filesystem::path files = authority.folder();

    // Waits for the operation's callback, then for anything it left running.
    void finish(const TextReply& reply, int calls = 1) {
        // Waiting for the count alone would miss a second, unwanted callback. Pumping on to idle
        // gives it time to arrive, and the exact comparison afterwards then catches it.
        EXPECT_TRUE(pumpUntil([&] { return reply.calls >= calls; }));
        EXPECT_TRUE(pumpUntilIdle());
        EXPECT_EQ(reply.calls, calls);
    }
};

// One store transaction as a tool runs it: create an edit, update the listing, upload an
// image and a build, commit. Each step is one authorised call behind a single grant.
TEST_F(GoogleAPIOperationsTest, PublishingTransactionAgainstARecordingServer) {
    const std::string app = "/pub/androidpublisher/v2/applications/com.example.game/edits";
    // The id holds a space and a slash on purpose. Later addresses must carry it as edit%207%2Fa,
    // since a bare slash would split it into two path segments.
    server.setRoute(app, {200, R"({"id":"edit 7/a","expiryTimeSeconds":"1"})", {}});
    const std::string edit = app + "/edit%207%2Fa";
    server.setRoute(edit + "/listings/en-US", {200, R"({"language":"en-US"})", {}});
    server.setRoute(edit + "/listings/en-US/phoneScreenshots", {200, R"({"image":{}})", {}});
    // Routes are registered without a query, while the recorded targets below still show
    // ?uploadType=media.
    server.setRoute(
        "/pub/upload/androidpublisher/v2/applications/com.example.game/edits/"
        "edit%207%2Fa/listings/en-US/phoneScreenshots",
        {200, R"({"image":{"id":"i"}})", {}});
    server.setRoute(
        "/pub/upload/androidpublisher/v2/applications/com.example.game/edits/"
        "edit%207%2Fa/apks",
        {200, R"({"versionCode":12})", {}});
    server.setRoute(edit + ":commit", {200, R"({"id":"edit 7/a"})", {}});
    // The length is passed explicitly because the literal holds zero bytes; built from the pointer
    // alone, the string would stop at the first one. The same goes for the build below, whose 12
    // bytes have a zero after the fourth.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0", 10);
    const std::string apk = std::string("PK\x03\x04\0binary\xff", 12);
    const std::string pngPath = writeFile(files / "shot.png", png);
    const std::string apkPath = writeFile(files / "game.apk", apk);

    TextReply created, listed, deleted, uploaded, built, committed;
    // No token exists yet, so this first call also causes the grant that shows up as the first
    // recorded request.
    C::createGooglePlayEdit("com.example.game", created.callback());
    finish(created);
    const JsonValue reply = GenericsJSONParser::JsonDecode(created.text);
    const std::string editId = *reply.asObject()->find("id")->asString();
    // Stops here if the id came back altered, since the routes for the later steps exist only
    // under this one.
    ASSERT_EQ(editId, "edit 7/a");

    // Each step waits for the one before, as a transaction must.
    C::updateGooglePlayListing("com.example.game", editId, "en-US", R"({"title":"Tüb"})",
                               listed.callback());
    finish(listed);
    C::deleteGooglePlayImages("com.example.game", editId, "en-US", "phoneScreenshots",
                              deleted.callback());
    finish(deleted);
    C::uploadGooglePlayImage("com.example.game", editId, "en-US", "phoneScreenshots", pngPath,
                             uploaded.callback());
    finish(uploaded);
    C::uploadGooglePlayAPK("com.example.game", editId, apkPath, built.callback());
    finish(built);
    C::commitGooglePlayEdit("com.example.game", editId, committed.callback());
    finish(committed);
    EXPECT_EQ(committed.text, R"({"id":"edit 7/a"})");
    EXPECT_EQ(built.text, R"({"versionCode":12})");

    // One row per request in the order the server must see it; the target includes the query
    // string.
    struct Expected {
        const char* method;
        std::string target;
        const char* contentType;
        std::string body;
    };
    // Calls that have no content of their own (create, delete, commit) are expected to send "{}",
    // while the listing, image and build must arrive byte for byte, including the non-ASCII title.
    const Expected expected[] = {
        {"POST", "/pub/oauth2/v4/token", "application/x-www-form-urlencoded", ""},
        {"POST", app, "application/json", "{}"},
        {"PUT", edit + "/listings/en-US", "application/json", R"({"title":"Tüb"})"},
        {"DELETE", edit + "/listings/en-US/phoneScreenshots", "application/json", "{}"},
        {"POST",
         "/pub/upload/androidpublisher/v2/applications/com.example.game/edits/edit%207%2Fa/"
         "listings/en-US/phoneScreenshots?uploadType=media",
         "image/png", png},
        {"POST",
         "/pub/upload/androidpublisher/v2/applications/com.example.game/edits/edit%207%2Fa/"
         "apks?uploadType=media",
         "application/octet-stream", apk},
        {"POST", edit + ":commit", "application/json", "{}"},
    };
    const auto recorded = server.requests();
    // Seven requests: one grant and six calls. An extra grant or a repeated step would change the
    // count, and stopping here keeps the loop from indexing past the expected rows.
    ASSERT_EQ(recorded.size(), std::size(expected));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(expected[i].target);
        EXPECT_EQ(recorded[i].method, expected[i].method);
        EXPECT_EQ(recorded[i].target, expected[i].target);
        EXPECT_EQ(recorded[i].header("Content-Type"), expected[i].contentType);
        // The first request is the grant itself. Its body is not compared, so the empty body in
        // its row is only a filler, and it is sent before there is a token to authorise it.
        if (i == 0) continue;
        EXPECT_EQ(recorded[i].body, expected[i].body);
        EXPECT_EQ(recorded[i].header("Authorization"), "Bearer tok-1");
    }
    expectNoSecretLogged();
}

// The other store and game-service calls: address, method, type and body of each.
TEST_F(GoogleAPIOperationsTest, StoreAndAchievementCallsBuildTheirRequests) {
    // The content is no real PNG, yet image/png is expected below, so the type cannot come from
    // looking at the bytes.
    const std::string icon = writeFile(files / "icon.png", "icon-bytes");
    // Each case carries its own call, so calls with different parameters can run through the same
    // checks.
    struct Case {
        std::function<void(C::TextCallback)> run;
        const char* method;
        std::string target;
        const char* contentType;
        std::string body;
    };
    // Some arguments are chosen to test address building: -42 must keep its sign in the path, and
    // "app?x=1" must become app%3Fx%3D1, since a bare question mark would start the query. The GET
    // case expects neither a content type nor a body.
    const Case cases[] = {
        {[](auto cb) { C::updateGooglePlayAPKListing("p", "e", -42, "fr-FR", "{\"n\":1}", cb); },
         "PUT", "/pub/androidpublisher/v2/applications/p/edits/e/apks/-42/listings/fr-FR",
         "application/json", "{\"n\":1}"},
        {[](auto cb) { C::updateGooglePlayTrack("p", "e", "beta", "{\"t\":2}", cb); }, "PUT",
         "/pub/androidpublisher/v2/applications/p/edits/e/tracks/beta", "application/json",
         "{\"t\":2}"},
        {[](auto cb) { C::requestAllAchievements("app?x=1", cb); }, "GET",
         "/pub/games/v1configuration/applications/app%3Fx%3D1/achievements", "", ""},
        {[](auto cb) { C::insertAchievement("app", "{\"a\":3}", cb); }, "POST",
         "/pub/games/v1configuration/applications/app/achievements", "application/json",
         "{\"a\":3}"},
        {[](auto cb) { C::updateAchievement("ach", "{\"a\":4}", cb); }, "PUT",
         "/pub/games/v1configuration/achievements/ach", "application/json", "{\"a\":4}"},
        {[icon](auto cb) { C::uploadAchievementIcon("ach", icon, cb); }, "POST",
         "/pub/upload/games/v1configuration/images/ach/imageType/ACHIEVEMENT_ICON?uploadType=media",
         "image/png", "icon-bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // No route: the 404 reply's text still reaches the caller.
        TextReply reply;
        c.run(reply.callback());
        finish(reply);
        EXPECT_EQ(reply.text, "not found");
        // finish() has pumped to idle, so the newest recorded request belongs to this case, even
        // in the first round, where a grant came before it.
        const auto last = server.requests().back();
        EXPECT_EQ(last.method, c.method);
        EXPECT_EQ(last.target, c.target);
        EXPECT_EQ(last.header("Content-Type"), c.contentType);
        EXPECT_EQ(last.body, c.body);
        EXPECT_EQ(last.header("Authorization"), "Bearer tok-1");
    }
    // All six cases ran on one token: it is kept between operations, and a 404 does not cause a
    // new grant.
    EXPECT_EQ(grants, 1);
}

// An operation that cannot build its request logs why and never calls back.
TEST_F(GoogleAPIOperationsTest, OperationsThatCannotBuildTheirRequestEndWithoutACallback) {
    TextReply missingFile, emptyArgument;
    C::uploadGooglePlayImage("p", "e", "en-US", "icon", (files / "missing.png").string(),
                             missingFile.callback());
    C::createGooglePlayEdit("", emptyArgument.callback());
    // Idle is the only end to wait for here, as neither callback is expected to fire.
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(missingFile.calls + emptyArgument.calls, 0);
    EXPECT_TRUE(consoleHas("[GoogleAPIController] Error: could not read the file "));
    EXPECT_TRUE(consoleHas("[GoogleAPIController] Error: a path argument is empty"));
    EXPECT_EQ(server.requestCount(), 2u);  // each found no token: one grant each, nothing else

    controller.googleGenericAPIHost = "http://127.0.0.1:1/";
    // With the token dropped, a grant would be needed again. The request count staying at 2
    // therefore shows that the host is refused before even a grant is sent.
    controller.token.reset();
    TextReply plain;
    C::createGooglePlayEdit("p", plain.callback());
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(plain.calls, 0);
    EXPECT_TRUE(consoleHas("publisher API host must be an https address"));
    EXPECT_EQ(server.requestCount(), 2u);
}

// A token that lives no longer than the renewal margin still carries the operation that
// waited for it, once; later operations grant again, and nothing loops.
TEST_F(GoogleAPIOperationsTest, AShortLivedTokenServesTheWaitingOperationOnce) {
    // The grant's number goes into the token text, so the Authorization header tells which grant
    // paid for a call. A lifetime of 120 seconds is short enough that the token is not used for a
    // second operation.
    grantReply = [](int n) {
        return Server::Response{200,
                                R"({"access_token":"tok-)" + std::to_string(n) +
                                    R"(","token_type":"Bearer","expires_in":120})",
                                {}};
    };
    TextReply first, second;
    C::createGooglePlayEdit("p", first.callback());
    finish(first);
    // One grant and one call. A renewal loop, or a second grant for the waiting operation, would
    // raise this number.
    EXPECT_EQ(server.requestCount(), 2u);
    C::createGooglePlayEdit("p", second.callback());
    finish(second);
    const auto recorded = server.requests();
    // Grant, call, grant, call: the last entry is the second operation, which must carry the
    // second token.
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[3].header("Authorization"), "Bearer tok-2");
}

// Adds a spreadsheet with two tabs: "Main" with sheet id 0, and "Levels/2 & more" with id 1234567,
// whose title needs escaping in an address. Tests may replace these routes to make a read fail.
class GoogleAPISpreadsheetTest : public GoogleAPIOperationsTest {
  protected:
    const std::string book = "/sheets/v4/spreadsheets/book-1";
    void SetUp() override {
        // The base set-up runs first, so the routes are added to a fixture that is ready.
        GoogleAPIOperationsTest::SetUp();
        server.setRoute(book, {200,
                               R"({"sheets":[
            {"properties":{"sheetId":0,"title":"Main"}},
            {"properties":{"sheetId":1234567,"title":"Levels/2 & more"}}]})",
                               {}});
        server.setRoute(book + "/values/Main", {200, R"({"values":[["::main"],["a","b"]]})", {}});
        // The slash, spaces and ampersand of the title are percent-encoded. The empty middle row
        // checks that blank rows keep their place in the text.
        server.setRoute(book + "/values/Levels%2F2%20%26%20more",
                        {200, R"({"values":[["x"],[],["y","z","w"]]})", {}});
    }
};

// Tabs by sheet id or title, read in the order asked, joined.
TEST_F(GoogleAPISpreadsheetTest, ReadsTabsByIdOrTitleInOrder) {
    TextReply reply;
    C::requestSpreadsheet("book-1", std::vector<std::string>{"1234567", "Main"}, reply.callback());
    finish(reply);
    // Each cell is followed by a TAB and each row by a line break, so the empty row is a bare line
    // break. The tab with id 1234567 comes first because it was asked for first.
    EXPECT_EQ(reply.text, "x\t\n\ny\tz\tw\t\n::main\t\na\tb\t\n");
    const auto recorded = server.requests();
    // One grant, one description of the book that maps ids to titles, and one values request for
    // each of the two tabs.
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[1].target, book);
    // The values requests run side by side and may arrive in any order.
    std::vector<std::string> targets;
    for (std::size_t i = 2; i < recorded.size(); ++i) targets.push_back(recorded[i].target);
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{
                           book + "/values/Levels%2F2%20%26%20more?majorDimension=ROWS",
                           book + "/values/Main?majorDimension=ROWS"}));

    // A document list: defaults read sheet id 0; texts are joined in list order.
    GoogleDocUri defaults;
    defaults.googleDocID = "book-1";
    GoogleDocUri byTitle = defaults;
    byTitle.sheetIds = {"Levels/2 & more"};
    TextReply docs;
    C::requestSpreadsheet(std::vector<GoogleDocUri>{byTitle, defaults}, docs.callback());
    finish(docs);
    EXPECT_EQ(docs.text, "x\t\n\ny\tz\tw\t\n::main\t\na\tb\t\n");
    EXPECT_TRUE(consoleHas("WTAF? 2"));
    // Both reads share the token of the first.
    EXPECT_EQ(grants, 1);
}

// Checks that a read fails as a whole: an unusable description or a single unreadable tab means no
// callback and no partial text, only log lines.
TEST_F(GoogleAPISpreadsheetTest, AnUnreadableDescriptionEndsTheReadWithTheSharingHint) {
    struct Case {
        Server::Response description;
        const char* logged;
    };
    const Case cases[] = {
        {{403, R"({"error":{"status":"PERMISSION_DENIED"}})", {}}, "PERMISSION_DENIED"},
        {{200, R"({"spreadsheetId":"book-1"})", {}}, "holds no \"sheets\" list"},
    };
    for (const Case& c : cases) {
        server.setRoute(book, c.description);
        // Clearing the log makes sure that a message left by an earlier round cannot satisfy this
        // one.
        console.clear();
        TextReply reply;
        C::requestSpreadsheet("book-1", std::vector<std::string>{"0"}, reply.callback());
        ASSERT_TRUE(pumpUntilIdle());
        EXPECT_EQ(reply.calls, 0);
        EXPECT_TRUE(consoleHas(std::string("[GoogleAPIController] Error making request (Did you "
                                           "share the sheet with ") +
                               kEmail + "): "));
        EXPECT_TRUE(consoleHas(c.logged));
    }
    // A tab that cannot be read (refused, or an id the spreadsheet does not have, taken as a
    // title) fails the whole read, also of a document list, with the tab named.
    server.setRoute(book, {200, R"({"sheets":[{"properties":{"sheetId":0,"title":"Main"}}]})", {}});
    server.setRoute(book + "/values/Locked", {403, R"({"error":{"code":403}})", {}});
    for (const std::vector<std::string>& tabs :
         {std::vector<std::string>{"Main", "Locked"}, std::vector<std::string>{"99", "0"}}) {
        console.clear();
        TextReply reply;
        C::requestSpreadsheet("book-1", tabs, reply.callback());
        GoogleDocUri doc;
        doc.googleDocID = "book-1";
        doc.sheetIds = tabs;
        // The first document of the list can be read by itself, so a silent callback shows that
        // its text is not handed over when the second one fails.
        GoogleDocUri whole;
        whole.googleDocID = "book-1";
        TextReply docs;
        C::requestSpreadsheet(std::vector<GoogleDocUri>{whole, doc}, docs.callback());
        ASSERT_TRUE(pumpUntilIdle());
        EXPECT_EQ(reply.calls, 0) << tabs[0];
        EXPECT_EQ(docs.calls, 0) << tabs[0];
        // Picks the tab that fails in each round: "Locked" in the first, where "Main" is readable,
        // and "99" in the second, where id 0 is readable.
        EXPECT_TRUE(consoleHas("the tab \"" + (tabs[0] == "99" ? tabs[0] : tabs[1]) +
                               "\" could not be read"));
        EXPECT_TRUE(consoleHas("Spreadsheet book-1 not read"));
    }

    // An empty tab list asks nothing and answers the empty text at once.
    TextReply none;
    const std::size_t before = server.requestCount();
    C::requestSpreadsheet("book-1", std::vector<std::string>{}, none.callback());
    C::requestSpreadsheet(std::vector<GoogleDocUri>{}, none.callback());
    // Checked without pumping, which proves that both calls answer before they return.
    EXPECT_EQ(none.calls, 2);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(server.requestCount(), before);
}

// Cells that hold TABs, line breaks, "::" or "//" become configuration lines that the
// configuration reader parses back into the same cells, and into no extra script.
TEST(GoogleAPISheetText, AwkwardCellsParseBackToTheSameCells) {
    // In this raw literal the backslash sequences belong to the JSON text and are decoded by its
    // parser, not by C++.
    const std::string reply = R"({"range":"Main!A1:Z9","majorDimension":"ROWS","values":[
        ["::fromsheet"],
        ["setString","motto","tab\there","line\nfeed","cr\r\nlf"],
        ["setString","link","//cdn.example/x","::not a block"],
        ["note\n::evil","\n//hidden"],
        ["caf\u00e9 \u2713","\"quoted\" \\ back"],
        [],
        ["//","a comment row"],
        ["last"]]})";
    const std::string text = GoogleAPIController::sheetJsonToFlatFile(reply);
    // Five of the seven rows after the block header remain: the empty row and the "//" row vanish.
    // TAB, CR and LF each become one space, so "cr\r\nlf" gets two. That also keeps "::evil" from
    // starting a line and opening a block of its own.
    const std::vector<std::vector<std::string>> expected = {
        {"setString", "motto", "tab here", "line feed", "cr  lf"},
        {"setString", "link", "//cdn.example/x", "::not a block"},
        {"note ::evil", " //hidden"},
        {"caf\xC3\xA9 \xE2\x9C\x93", "\"quoted\" \\ back"},
        {"last"},
    };
    const auto scripts = ConfigurationController::parseConfigFile(text);
    // Exactly one script shows that no cell opened a second block; its name comes from the
    // "::fromsheet" row.
    ASSERT_EQ(scripts.size(), 1u) << text;
    const auto& lines = scripts.at("fromsheet");
    ASSERT_EQ(lines.size(), expected.size()) << text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> cells = fields(lines[i]);
        ASSERT_EQ(cells.back(), "");  // every cell, the last one too, ends with a TAB
        cells.pop_back();
        EXPECT_EQ(cells, expected[i]);
    }
}

TEST(GoogleAPISheetText, RepliesThatAreNoSheetFlattenToNothing) {
    engine::ConsoleCapture console;
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    // Covers text that is not JSON, a top level that is no object, missing or mistyped "values", a
    // row that is no list and a cell that is no string. In [["a",1]] the number rejects the whole
    // sheet; the good cell "a" is not kept.
    for (const char* bad : {"", "not json", "[]", R"({"values":"x"})", R"({"values":[["a",1]]})",
                            R"({"values":["a"]})", R"({"range":"A1"})"}) {
        console.clear();
        EXPECT_EQ(GoogleAPIController::sheetJsonToFlatFile(bad), "") << bad;
        EXPECT_TRUE(console.contains("[GoogleAPIController] Error parsing sheet JSON:")) << bad;
    }
}
