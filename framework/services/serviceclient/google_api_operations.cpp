// The spreadsheet, publishing and game-service operations of GoogleAPIController.
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/generics_json_parser.h"
#include "framework/services/serviceclient/google_api_controller.h"

namespace {

using HttpMethod = engine::HttpMethod;
using TextCallback = GoogleAPIController::TextCallback;
using FlagCallback = std::function<void(const std::string& text, bool success)>;

// Selects which of the controller's two configured host addresses a call goes to. The game-service
// operations use Publisher as well.
enum class Host { Publisher, Sheets };

// One web call of an operation, built once the controller holds a token.
struct Call {
    // The operations below fill this struct by position, so the order of the fields matters:
    // swapping body and bodyFile, both strings, would compile and send a path as the content.
    Host host = Host::Publisher;
    std::string pattern;
    // Values for {0}, {1} and so on in the pattern, in that order. None may be empty, or send
    // refuses the call.
    std::vector<std::string> args;
    HttpMethod method = HttpMethod::Get;
    std::string contentType;  // empty: no "Content-Type" header
    std::string body;
    // The file is opened when the call is sent, which can be some frames after the operation was
    // requested, so it has to stay in place until then.
    std::string bodyFile;  // when set, the body is this file's bytes
};

// Returns nothing when the file cannot be opened or read, and an empty string when it is merely
// empty, so callers can tell the two apart.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. Binary mode above keeps image and package bytes unchanged on platforms that
    // translate line ends.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string sheetErrorPrefix() {
    // The account address is read each time an error is reported, so the message names the account
    // configured at that moment, the one the sheet has to be shared with.
    return "[GoogleAPIController] Error making request (Did you share the sheet with " +
           GoogleAPIController::Instance().clientEmail + "): ";
}

// Builds and sends the call; answers false (after logging why) when it cannot be built.
bool send(const Call& call, FlagCallback done, const std::string& errorPrefix) {
    // All checks come before the request is created, so a false answer means that nothing was sent
    // and done was not called. A true answer means only that the request was handed to the
    // controller; the outcome comes later through done.
    GoogleAPIController& controller = GoogleAPIController::Instance();
    for (const std::string& arg : call.args) {
        // An empty argument would change the shape of the address: "a/{0}/b" would become "a//b"
        // and name a different resource.
        if (arg.empty()) {
            ZDebug::LogError(errorPrefix + "a path argument is empty");
            return false;
        }
    }
    std::string whyNot;
    // An address that comes back empty was refused, and whyNot then holds the reason for the log.
    // An accepted one ends in a slash, so the filled pattern can be appended directly below.
    const std::string host = GoogleAPIController::baseAddress(
        call.host == Host::Sheets ? controller.googleSheetAPIHost : controller.googleGenericAPIHost,
        &whyNot);
    if (host.empty()) {
        ZDebug::LogError(errorPrefix + (call.host == Host::Sheets ? "spreadsheet" : "publisher") +
                         " API host " + whyNot);
        return false;
    }
    std::string body = call.body;
    if (!call.bodyFile.empty()) {
        std::optional<std::string> bytes = readFile(call.bodyFile);
        if (!bytes) {
            ZDebug::LogError(errorPrefix + "could not read the file " + call.bodyFile);
            return false;
        }
        // The file's bytes replace any body text given in the call, and moving them avoids a
        // second copy of a large package.
        body = std::move(*bytes);
    }
    auto request = GoogleAPIRequest::create(
        host + GoogleAPIController::fillPath(call.pattern, call.args),
        [done = std::move(done)](const std::string& data, bool success, GoogleAPIRequest::Ptr) {
            // An empty callback is allowed; the reply is then ignored.
            if (done) done(data, success);
        });
    request->method = call.method;
    if (!call.contentType.empty()) request->setHeader("Content-Type", call.contentType);
    request->bodyData = std::move(body);
    controller.makeRequest(request);
    return true;
}

// The common shape of the publishing and game-service operations: wait for a token, send
// one call, hand the reply text to the callback.
void runOperation(Call call, TextCallback callback) {
    // The action may run long after this function has returned, so it owns the call and the
    // callback by value.
    GoogleAPIController::Instance().whenReady(
        [call = std::move(call), callback = std::move(callback)] {
            // The result is not used: when the call cannot be built, the reason is logged and the
            // callback does not run.
            send(
                call,
                [callback](const std::string& text, bool) {
                    // The success flag is dropped here, so the caller receives an error reply's
                    // text, or the description of a transport failure, in the same way as a good
                    // reply.
                    if (callback) callback(text);
                },
                "[GoogleAPIController] Error: ");
        });
}

// A values request of one tab, by title, with the success of the reply.
void requestTabValues(const std::string& sheetID, const std::string& title, FlagCallback done) {
    // Unlike runOperation this passes the success flag on, because a caller that joins several
    // tabs has to know which of them failed.
    GoogleAPIController::Instance().whenReady([sheetID, title, done] {
        Call call;
        call.host = Host::Sheets;
        // The title is one path segment; the rest of the address is fixed text.
        call.pattern = std::string(GoogleAPIController::sheetsURI) + "{0}" +
                       GoogleAPIController::sheetsCommandAllValues + "{1}?majorDimension=ROWS";
        // The title goes in as an argument and not as part of the pattern, so blanks and slashes
        // in it are escaped: "Q1/Q2 data" stays one segment.
        call.args = {sheetID, title};
        // Send gets a copy of done, so done can still be called when the call could not be built.
        // Without that answer, a caller counting replies would wait for this tab for ever.
        if (!send(call, done, sheetErrorPrefix())) done({}, false);
    });
}

// Tab ids resolved to titles through the spreadsheet's description, then read by name.
void readSpreadsheet(const std::string& sheetID, const std::vector<std::string>& tabIDs,
                     TextCallback callback) {
    // Runs in two stages: the first request fetches the spreadsheet's description, and its reply
    // starts the reads by title. If the first stage fails, the reason is logged and the callback
    // does not run.
    GoogleAPIController::Instance().whenReady([sheetID, tabIDs, callback] {
        Call call;
        call.host = Host::Sheets;
        call.pattern = std::string(GoogleAPIController::sheetsURI) + "{0}";
        call.args = {sheetID};
        send(
            call,
            [sheetID, tabIDs, callback](const std::string& text, bool success) {
                if (!success) {
                    ZDebug::LogError(sheetErrorPrefix() + text);
                    return;
                }
                const JsonValue reply = GenericsJSONParser::JsonDecode(text);
                const JsonObject* object = reply.asObject();
                const JsonValue* sheets = object ? object->find("sheets") : nullptr;
                // The pointer is null both when the reply is not an object and when it has no such
                // member, so this one check covers both along with a member of the wrong type.
                if (!sheets || !sheets->asList()) {
                    ZDebug::LogError(sheetErrorPrefix() + "the reply holds no \"sheets\" list");
                    return;
                }
                // Maps a tab's id, as decimal text, to its title, because the callers give their
                // tab ids as text.
                std::map<std::string, std::string> titles;
                for (const JsonValue& sheet : *sheets->asList()) {
                    const JsonObject* entry = sheet.asObject();
                    const JsonValue* properties = entry ? entry->find("properties") : nullptr;
                    const JsonObject* fields = properties ? properties->asObject() : nullptr;
                    // An entry lacking a usable id or title is passed over without failing the
                    // read; the other tabs can still be resolved.
                    if (!fields) continue;
                    const JsonValue* id = fields->find("sheetId");
                    const JsonValue* title = fields->find("title");
                    if (!id || !id->isNumber() || !title || !title->asString()) continue;
                    // Converting through an integer gives the plain form of the id, such as "42",
                    // with no decimal places that would keep it from matching the caller's text.
                    titles[std::to_string(static_cast<long long>(id->asNumber()))] =
                        *title->asString();
                }
                std::vector<std::string> names;
                for (const std::string& tab : tabIDs) {
                    auto it = titles.find(tab);
                    // A tab that matches no id is taken to be a title already. With a tab of id 0
                    // titled "Main", the list {"0", "Extra"} becomes {"Main", "Extra"}.
                    names.push_back(it != titles.end() ? it->second : tab);
                }
                // The names have the same count and order as the ids, so the joined text follows
                // the order the caller asked for.
                GoogleAPIController::requestSpreadsheetByName(sheetID, names, callback);
            },
            sheetErrorPrefix());
    });
}

// Cell text that cannot start a new field or line inside its own.
std::string cellText(const std::string& cell) {
    // Each tab, line feed or carriage return becomes one space, so "a\tb" turns into "a b" and a
    // CR LF pair into two spaces. The change cannot be undone from the output.
    std::string out = cell;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

void GoogleAPIController::createGooglePlayEdit(const std::string& packageName,
                                               TextCallback callback) {
    // An edit is opened with an empty JSON object as its body. The reply text, handed over
    // undecoded, carries the edit's id, which the caller has to extract and pass to the operations
    // that take an editId.
    runOperation({Host::Publisher,
                  gpEditInsert,
                  {packageName},
                  HttpMethod::Post,
                  "application/json",
                  "{}",
                  {}},
                 std::move(callback));
}

void GoogleAPIController::commitGooglePlayEdit(const std::string& packageName,
                                               const std::string& editId, TextCallback callback) {
    // In Google's publishing interface the changes collected under an edit take effect only when
    // it is committed, so this comes after the replies of the updates and uploads that belong to
    // it.
    runOperation({Host::Publisher,
                  gpEditCommit,
                  {packageName, editId},
                  HttpMethod::Post,
                  "application/json",
                  "{}",
                  {}},
                 std::move(callback));
}

void GoogleAPIController::updateGooglePlayListing(const std::string& packageName,
                                                  const std::string& editId,
                                                  const std::string& language,
                                                  const std::string& listingData,
                                                  TextCallback callback) {
    // The listing text is sent exactly as given, so the caller is responsible for it being valid
    // JSON. Language is a path argument and must not be empty.
    runOperation({Host::Publisher,
                  gpListingUpdate,
                  {packageName, editId, language},
                  HttpMethod::Put,
                  "application/json",
                  listingData,
                  {}},
                 std::move(callback));
}

void GoogleAPIController::deleteGooglePlayImages(const std::string& packageName,
                                                 const std::string& editId,
                                                 const std::string& language,
                                                 const std::string& imageType,
                                                 TextCallback callback) {
    // The images are chosen by the path alone: package, edit, language and image type. The body is
    // just an empty JSON object.
    runOperation({Host::Publisher,
                  gpImageDeleteAll,
                  {packageName, editId, language, imageType},
                  HttpMethod::Delete,
                  "application/json",
                  "{}",
                  {}},
                 std::move(callback));
}

void GoogleAPIController::uploadGooglePlayImage(
    const std::string& packageName, const std::string& editId, const std::string& language,
    const std::string& imageType, const std::string& imagePath, TextCallback callback) {
    // The content type is fixed, so the path has to name a PNG file. A file that cannot be read is
    // logged and the callback does not run.
    runOperation({Host::Publisher,
                  gpImageUpload,
                  {packageName, editId, language, imageType},
                  HttpMethod::Post,
                  "image/png",
                  {},
                  imagePath},
                 std::move(callback));
}

void GoogleAPIController::uploadGooglePlayAPK(const std::string& packageName,
                                              const std::string& editId, const std::string& apkPath,
                                              TextCallback callback) {
    // The whole package is read into memory and sent as a single body, so memory use grows with
    // the size of the file.
    runOperation({Host::Publisher,
                  gpAPKUpload,
                  {packageName, editId},
                  HttpMethod::Post,
                  "application/octet-stream",
                  {},
                  apkPath},
                 std::move(callback));
}

void GoogleAPIController::updateGooglePlayAPKListing(
    const std::string& packageName, const std::string& editId, std::int32_t versionCode,
    const std::string& language, const std::string& listingData, TextCallback callback) {
    // The version code becomes decimal text, since path arguments are strings, and it stands
    // third, before the language.
    runOperation({Host::Publisher,
                  gpAPKListingUpdate,
                  {packageName, editId, std::to_string(versionCode), language},
                  HttpMethod::Put,
                  "application/json",
                  listingData,
                  {}},
                 std::move(callback));
}

void GoogleAPIController::updateGooglePlayTrack(const std::string& packageName,
                                                const std::string& editId, const std::string& track,
                                                const std::string& trackData,
                                                TextCallback callback) {
    // The track's name goes into the path and its new content into the body, which is passed on
    // unchecked.
    runOperation({Host::Publisher,
                  gpTrackUpdate,
                  {packageName, editId, track},
                  HttpMethod::Put,
                  "application/json",
                  trackData,
                  {}},
                 std::move(callback));
}

void GoogleAPIController::requestAllAchievements(const std::string& applicationID,
                                                 TextCallback callback) {
    // The last three empty values mean no content type, no body and no file, as suits a plain
    // read.
    runOperation(
        {Host::Publisher, gpgsAchievementsList, {applicationID}, HttpMethod::Get, {}, {}, {}},
        std::move(callback));
}

void GoogleAPIController::insertAchievement(const std::string& applicationID,
                                            const std::string& achievementData,
                                            TextCallback callback) {
    // Uses the same address as the listing of achievements; only the POST method and the body make
    // it an insertion.
    runOperation({Host::Publisher,
                  gpgsAchievementsList,
                  {applicationID},
                  HttpMethod::Post,
                  "application/json",
                  achievementData,
                  {}},
                 std::move(callback));
}

void GoogleAPIController::updateAchievement(const std::string& achievementID,
                                            const std::string& achievementData,
                                            TextCallback callback) {
    // The path takes the achievement's id alone; unlike listing and inserting, no application id
    // is needed.
    runOperation({Host::Publisher,
                  gpgsAchievementsUpdate,
                  {achievementID},
                  HttpMethod::Put,
                  "application/json",
                  achievementData,
                  {}},
                 std::move(callback));
}

void GoogleAPIController::uploadAchievementIcon(const std::string& achievementId,
                                                const std::string& imagePath,
                                                TextCallback callback) {
    // The second path argument is a constant that names the kind of image, so this operation can
    // set achievement icons only.
    runOperation({Host::Publisher,
                  gpgsImageUpload,
                  {achievementId, "ACHIEVEMENT_ICON"},
                  HttpMethod::Post,
                  "image/png",
                  {},
                  imagePath},
                 std::move(callback));
}

void GoogleAPIController::requestSpreadsheetMapping(const std::string& sheetID,
                                                    TextCallback callback) {
    // Does not go through runOperation, because its log prefix tells the user to share the sheet
    // with the service account. The callback gets the description as raw JSON, or the error text
    // if the request fails.
    Instance().whenReady([sheetID, callback] {
        Call call;
        call.host = Host::Sheets;
        call.pattern = std::string(GoogleAPIController::sheetsURI) + "{0}";
        call.args = {sheetID};
        send(
            call,
            [callback](const std::string& text, bool) {
                if (callback) callback(text);
            },
            sheetErrorPrefix());
    });
}

void GoogleAPIController::requestSpreadsheet(const std::string& sheetID, const std::string& tabID,
                                             TextCallback callback) {
    // The tab is looked up by its title, with no step from id to title, and the callback receives
    // the reply as raw JSON. The overloads that take lists deliver flat text instead. If the
    // request cannot be built, the callback gets an empty text.
    requestTabValues(sheetID, tabID, [callback](const std::string& text, bool) {
        if (callback) callback(text);
    });
}

void GoogleAPIController::requestSpreadsheetByName(const std::string& sheetID,
                                                   const std::vector<std::string>& tabIDs,
                                                   TextCallback callback) {
    // With no tabs there would be no reply to trigger the final step below, so the callback is
    // answered here with an empty text.
    if (tabIDs.empty()) {
        ZDebug::LogWarning("[GoogleAPIController] No tabs to read in spreadsheet " + sheetID);
        if (callback) callback({});
        return;
    }
    // State shared by the reply handlers of one read: a slot for each tab, the number of answers
    // so far, and whether one of them was a failure.
    struct Progress {
        std::vector<std::string> texts;
        std::size_t answered = 0;
        bool failed = false;
    };
    // Shared ownership keeps the state alive until the last handler is gone, since this function
    // usually returns before the replies arrive.
    auto progress = std::make_shared<Progress>();
    // Sized before the first request because the size is also the expected number of answers. A
    // request that cannot be built may answer while the loop is still running, and a list growing
    // with the loop would then look complete too early.
    progress->texts.resize(tabIDs.size());
    for (std::size_t i = 0; i < tabIDs.size(); ++i) {
        const std::string tab = tabIDs[i];
        requestTabValues(
            sheetID, tab,
            [progress, i, callback, sheetID, tab](const std::string& text, bool success) {
                if (success) {
                    // Stored by index and not appended, because replies may arrive in any order.
                    progress->texts[i] = sheetJsonToFlatFile(text);
                } else {
                    progress->failed = true;
                    ZDebug::LogError(sheetErrorPrefix() + "the tab \"" + tab +
                                     "\" could not be read: " + text);
                }
                // Failures count as answers too, so the last reply always gets past this line.
                // With three tabs the counts 1 and 2 return here and 3 goes on, whichever tab came
                // last.
                if (++progress->answered < progress->texts.size()) return;
                // A read with a missing tab is no configuration: it gets no answer at all,
                // so that nothing is replaced by part of the spreadsheet.
                if (progress->failed) {
                    ZDebug::LogError("[GoogleAPIController] Spreadsheet " + sheetID +
                                     " not read: a tab could not be read");
                    return;
                }
                std::string joined;
                // Nothing is put between the tabs, as each non-empty row text already ends in a
                // line feed.
                for (const std::string& t : progress->texts) joined += t;
                if (callback) callback(joined);
            });
    }
}

void GoogleAPIController::requestSpreadsheet(const std::string& sheetID,
                                             const std::vector<std::string>& tabIDs,
                                             TextCallback callback) {
    // Checked before readSpreadsheet so that an empty list costs neither a grant nor a request for
    // the description.
    if (tabIDs.empty()) {
        ZDebug::LogWarning("[GoogleAPIController] No tabs to read in spreadsheet " + sheetID);
        if (callback) callback({});
        return;
    }
    readSpreadsheet(sheetID, tabIDs, std::move(callback));
}

void GoogleAPIController::requestSpreadsheet(const std::vector<GoogleDocUri>& googleDocList,
                                             TextCallback callback) {
    engine::Console::info("WTAF? " + std::to_string(googleDocList.size()));
    if (googleDocList.empty()) {
        ZDebug::LogWarning("[GoogleAPIController] No spreadsheets to read");
        if (callback) callback({});
        return;
    }
    // There is no failure flag here: a document that could not be read does not call back, so the
    // count stays short of the total and the joined text is not delivered. A document without tabs
    // answers with an empty text and does count.
    struct Progress {
        std::vector<std::string> texts;
        std::size_t answered = 0;
    };
    auto progress = std::make_shared<Progress>();
    progress->texts.resize(googleDocList.size());
    // Waiting for the token once out here lets the reads inside the loop start without each
    // queuing for a grant. The list is captured by value because the caller's may be gone by then.
    Instance().whenReady([googleDocList, progress, callback] {
        for (std::size_t i = 0; i < googleDocList.size(); ++i) {
            requestSpreadsheet(googleDocList[i].googleDocID, googleDocList[i].sheetIds,
                               [progress, i, callback](const std::string& text) {
                                   // The slot belongs to the document's place in the list, so the
                                   // joined text keeps the list's order even when a later document
                                   // is finished first.
                                   progress->texts[i] = text;
                                   if (++progress->answered < progress->texts.size()) return;
                                   std::string joined;
                                   for (const std::string& t : progress->texts) joined += t;
                                   if (callback) callback(joined);
                               });
        }
    });
}

// Turns a values reply into text with a tab after every cell, the last one included, and a line
// feed after every row. The values [["a","b"],["c"]] become "a\tb\t\nc\t\n", and an empty row
// becomes a bare line feed.
std::string GoogleAPIController::sheetJsonToFlatFile(std::string_view inputSheetJson) {
    // Logs the reason and gives the empty text to return, so a failure part way through discards
    // the rows already converted.
    auto fail = [](const std::string& why) {
        ZDebug::LogError("[GoogleAPIController] Error parsing sheet JSON:" + why);
        return std::string();
    };
    bool wellFormed = true;
    const JsonValue reply = GenericsJSONParser::JsonDecode(inputSheetJson, wellFormed);
    const JsonObject* object = reply.asObject();
    if (!wellFormed || !object) return fail(" the reply is not a JSON object");
    const JsonValue* values = object->find("values");
    if (!values || !values->asList()) return fail(" the reply holds no \"values\" list");
    std::string out;
    for (const JsonValue& row : *values->asList()) {
        if (!row.asList()) return fail(" a row is not a list");
        for (const JsonValue& cell : *row.asList()) {
            // Only JSON strings are accepted: a cell holding the bare number 5 fails the whole
            // tab, while "5" in quotes passes.
            if (!cell.asString()) return fail(" a cell is not a text");
            // Cleaned before the separators are added, so the tabs and line feeds in the output
            // come from the layout alone and a reader can split on them.
            out += cellText(*cell.asString());
            out.push_back('\t');
        }
        out.push_back('\n');
    }
    return out;
}
