#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "framework/services/serviceclient/google_api_request.h"
#include "framework/services/serviceclient/google_auth_token.h"
#include "framework/services/serviceclient/google_doc_uri.h"

// The service-account client of the tools: signs in by the signed-token grant (a JSON Web
// Token signed RS256 with the account's key, exchanged for an access token), keeps the
// token while it is valid, sends authorised requests, and offers the spreadsheet,
// publishing and game-service operations. Main thread only; replies arrive when
// GoogleAPIRequest::pollExchanges() runs. Nothing in the games calls it.
//
// Credentials and hosts are settings (see ServiceClientSettings); none is built in. The
// access token and the key never reach a log line or a file.
class GoogleAPIController {
  public:
    using Ptr = GoogleAPIRequest::Ptr;
    using ClaimValue = std::variant<std::string, std::int64_t>;
    using Claims = std::vector<std::pair<std::string, ClaimValue>>;
    using TextCallback = std::function<void(const std::string& text)>;

    static GoogleAPIController& Instance();

    // Settings.
    std::string clientEmail;           // claim "iss"; the address sheets are shared with
    std::string scope;                 // claim "scope"
    std::string certBase64;            // the PKCS#12 key bundle, standard Base64
    std::string certPassword;          // opens the bundle
    std::string googleGenericAPIHost;  // publisher API host: "https://host/base/"
    std::string googleSheetAPIHost;    // spreadsheet API host
    std::string caBundle;              // CA bundle file to trust; empty: the system's store

    static constexpr const char* authURI = "oauth2/v4/token";
    // A token is renewed this many seconds before it runs out.
    static constexpr int kRenewalMarginSeconds = 300;

    // The frame clock in seconds (default: the engine's real time since start) and the
    // universal time in whole seconds since 1970 (default: the system clock).
    std::function<double()> frameClock;
    std::function<std::int64_t()> utcSeconds;

    std::optional<GoogleAuthToken> token;
    double tokenExpiryTime = 0;

    bool ready() const;
    void whenReady(std::function<void()> readyCall);
    void authenticate(Ptr followupRequest, std::function<void()> doneCallback);
    void makeRequest(Ptr request);

    std::string createJWT(const Claims& data);
    std::string RsaSign(std::string_view text);
    static std::string encodeBase64(std::string_view bytes);  // base64url, no padding
    // Standard Base64 (padding optional, white space ignored); nullopt when not Base64.
    static std::optional<std::string> decodeBase64(std::string_view text);

    // A host setting as a base address: "https://" is added when no scheme is given and
    // "/" at the end; any scheme but https is refused (empty answer, with the reason).
    static std::string baseAddress(std::string_view host, std::string* whyNot = nullptr);
    // The token endpoint: the publisher host followed by authURI.
    std::string tokenEndpoint() const;
    // Percent-encodes all but the unreserved characters (a URI data string).
    static std::string escapeDataString(std::string_view text);

    // Path constants; {0} to {3} are filled with escaped path segments.
    static constexpr const char* sheetsURI = "v4/spreadsheets/";
    static constexpr const char* sheetsCommandAllValues = "/values/";
    static constexpr const char* gpEditInsert = "androidpublisher/v2/applications/{0}/edits";
    static constexpr const char* gpEditCommit =
        "androidpublisher/v2/applications/{0}/edits/{1}:commit";
    static constexpr const char* gpListingUpdate =
        "androidpublisher/v2/applications/{0}/edits/{1}/listings/{2}";
    static constexpr const char* gpImageDeleteAll =
        "androidpublisher/v2/applications/{0}/edits/{1}/listings/{2}/{3}";
    static constexpr const char* gpImageUpload =
        "upload/androidpublisher/v2/applications/{0}/edits/{1}/listings/{2}/{3}?uploadType=media";
    static constexpr const char* gpAPKUpload =
        "upload/androidpublisher/v2/applications/{0}/edits/{1}/apks?uploadType=media";
    static constexpr const char* gpAPKListingUpdate =
        "androidpublisher/v2/applications/{0}/edits/{1}/apks/{2}/listings/{3}";
    static constexpr const char* gpTrackUpdate =
        "androidpublisher/v2/applications/{0}/edits/{1}/tracks/{2}";
    static constexpr const char* gpgsAchievementsList =
        "games/v1configuration/applications/{0}/achievements";
    static constexpr const char* gpgsAchievementsUpdate = "games/v1configuration/achievements/{0}";
    static constexpr const char* gpgsImageUpload =
        "upload/games/v1configuration/images/{0}/imageType/{1}?uploadType=media";
    static std::string fillPath(std::string_view pattern, const std::vector<std::string>& args);

    // Publishing and game-service operations: the callback gets the reply text (also of an
    // error reply) or the transport failure's description.
    static void createGooglePlayEdit(const std::string& packageName, TextCallback callback);
    static void commitGooglePlayEdit(const std::string& packageName, const std::string& editId,
                                     TextCallback callback);
    static void updateGooglePlayListing(const std::string& packageName, const std::string& editId,
                                        const std::string& language, const std::string& listingData,
                                        TextCallback callback);
    static void deleteGooglePlayImages(const std::string& packageName, const std::string& editId,
                                       const std::string& language, const std::string& imageType,
                                       TextCallback callback);
    static void uploadGooglePlayImage(const std::string& packageName, const std::string& editId,
                                      const std::string& language, const std::string& imageType,
                                      const std::string& imagePath, TextCallback callback);
    static void uploadGooglePlayAPK(const std::string& packageName, const std::string& editId,
                                    const std::string& apkPath, TextCallback callback);
    static void updateGooglePlayAPKListing(const std::string& packageName,
                                           const std::string& editId, std::int32_t versionCode,
                                           const std::string& language,
                                           const std::string& listingData, TextCallback callback);
    static void updateGooglePlayTrack(const std::string& packageName, const std::string& editId,
                                      const std::string& track, const std::string& trackData,
                                      TextCallback callback);
    static void requestAllAchievements(const std::string& applicationID, TextCallback callback);
    static void insertAchievement(const std::string& applicationID,
                                  const std::string& achievementData, TextCallback callback);
    static void updateAchievement(const std::string& achievementID,
                                  const std::string& achievementData, TextCallback callback);
    static void uploadAchievementIcon(const std::string& achievementId,
                                      const std::string& imagePath, TextCallback callback);

    // Spreadsheets: the flattened text of the listed tabs (sheet ids or titles), joined in
    // order; of every document of a list, joined in order. When a tab cannot be read the
    // whole read fails: an error line and no answer.
    static void requestSpreadsheet(const std::string& sheetID,
                                   const std::vector<std::string>& tabIDs, TextCallback callback);
    static void requestSpreadsheet(const std::vector<GoogleDocUri>& googleDocList,
                                   TextCallback callback);
    static void requestSpreadsheetMapping(const std::string& sheetID, TextCallback callback);
    static void requestSpreadsheet(const std::string& sheetID, const std::string& tabID,
                                   TextCallback callback);
    static void requestSpreadsheetByName(const std::string& sheetID,
                                         const std::vector<std::string>& tabIDs,
                                         TextCallback callback);
    // The rows of a values reply as configuration lines: each cell followed by a TAB, each
    // row by a line feed. TAB, CR and LF inside a cell become blanks.
    static std::string sheetJsonToFlatFile(std::string_view inputSheetJson);

  private:
    GoogleAPIController();
    void sendAuthorised(const Ptr& request);
    double now() const;

    // Requests sent with the token of a grant that has just arrived do not wait for
    // readiness: a token shorter-lived than the renewal margin still serves them once.
    int freshGrant_ = 0;
};
