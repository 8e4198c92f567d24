#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "engine/net/web_request.h"

// One exchange with a web service of the service client. The request is sent on the
// engine's web requests; its reply is handled on the main thread when the exchange is
// polled (pollExchanges, once per frame or loop turn) or by the routine of
// makeRequestASync. A reply counts as a success only when an HTTP answer with a 2xx status
// arrived whose text is not a JSON object holding "error".
class GoogleAPIRequest : public std::enable_shared_from_this<GoogleAPIRequest> {
  public:
    using Ptr = std::shared_ptr<GoogleAPIRequest>;
    using HttpMethod = engine::HttpMethod;
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // data: the reply text, or the transport failure's description.
    using Callback =
        std::function<void(const std::string& data, bool success, Ptr followupRequest)>;

    GoogleAPIRequest(std::string url, Callback callback)
        : url(std::move(url)), callback(std::move(callback)) {}
    static Ptr create(std::string url, Callback callback) {
        return std::make_shared<GoogleAPIRequest>(std::move(url), std::move(callback));
    }

    std::string url;
    HttpMethod method = HttpMethod::Get;
    Fields headers;     // sent in order
    Fields postFields;  // a form body, in order, when not empty (POST only)
    std::string bodyData;
    Callback callback;

    // Set by the controller: the CA bundle file to trust (empty: the system's store), and
    // whether the reply is a grant, whose text holds an access token and is never logged.
    std::string caBundle;
    bool isGrant = false;
    // The HTTP status of the reply handled last; 0 when none arrived.
    long responseCode = 0;
    // Asked before the callback when the reply's status is 401; answering true takes the
    // reply over (the callback is not called). The controller uses it to renew its token.
    std::function<bool(const Ptr& self)> onUnauthorised;

    // A header to send; a later value of the same name (any case) replaces the earlier one.
    void setHeader(std::string name, std::string value);

    // Starts the exchange and returns at once; the reply is handled by pollExchanges().
    static void makeRequest(const Ptr& request, Ptr followupRequest);
    // The same exchange as a routine for a host component to run; it ends after the reply
    // has been handled.
    static engine::Routine makeRequestASync(Ptr request, Ptr followupRequest);
    // makeRequest of this request, which must be held by a Ptr.
    void send(Ptr followupRequest);

    // Handles every exchange whose reply has arrived; answers how many are still running.
    static std::size_t pollExchanges();
    static std::size_t exchangesInFlight();

  private:
    static engine::WebRequest start(const GoogleAPIRequest& request);
    static void handleReply(const Ptr& request, const engine::WebRequest& reply,
                            const Ptr& followupRequest);
};
