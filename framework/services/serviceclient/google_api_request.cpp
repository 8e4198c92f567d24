/*
 * Sends web requests and turns each reply into a single outcome for the request's callback. An
 * exchange either waits in one process-wide list until pollExchanges() finds its reply, or lives
 * in the routine of makeRequestASync(), which checks once per frame. Both ways build the web
 * request in start() and end in handleReply(). The list has no lock, so starting and polling
 * belong on the same thread, and without regular polling the listed replies are not handled.
 */
#include "framework/services/serviceclient/google_api_request.h"

#include <algorithm>

#include "engine/core/console.h"
#include "framework/core/util/generics_json_parser.h"

namespace {

// Keeps the request and its followup alive until the reply is handled, even if the caller has let
// go of them. The followup is not sent from here; it is only passed to the callback.
struct Exchange {
    GoogleAPIRequest::Ptr request;
    GoogleAPIRequest::Ptr followup;
    engine::WebRequest reply;
};

std::vector<Exchange>& exchanges() {
    static std::vector<Exchange> list;
    return list;
}

// Folds only A to Z, independent of the locale, so "content-type" matches "Content-Type". Names of
// different length compare unequal.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto low = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return low(x) == low(y);
    });
}

// Only a key at the top level counts, whatever its value. Text that does not parse to an object is
// not an error by this test.
bool holdsError(const std::string& text) {
    const JsonValue reply = GenericsJSONParser::JsonDecode(text);
    const JsonObject* object = reply.asObject();
    return object && object->find("error") != nullptr;
}

}  // namespace

void GoogleAPIRequest::setHeader(std::string name, std::string value) {
    for (auto& [n, v] : headers) {
        if (sameName(n, name)) {
            // The entry keeps its position and the spelling of its first name; only the value
            // changes.
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

engine::WebRequest GoogleAPIRequest::start(const GoogleAPIRequest& request) {
    engine::WebRequest web;
    switch (request.method) {
        case HttpMethod::Get:
            web = engine::WebRequest::get(request.url);
            break;
        case HttpMethod::Put:
            web = engine::WebRequest::put(request.url, request.bodyData, {});
            break;
        case HttpMethod::Delete:
            web = engine::WebRequest::del(request.url, request.bodyData, {});
            break;
        case HttpMethod::Post:
            // Form fields win: when there are some, bodyData is not sent.
            web = request.postFields.empty()
                      ? engine::WebRequest::post(request.url, request.bodyData, {})
                      : engine::WebRequest::postForm(request.url, request.postFields);
            break;
    }
    for (const auto& [name, value] : request.headers) web.setRequestHeader(name, value);
    if (!request.caBundle.empty()) web.setCaBundle(request.caBundle);
    web.send();
    return web;
}

void GoogleAPIRequest::makeRequest(const Ptr& request, Ptr followupRequest) {
    if (!request) return;
    // The request is already on its way when it enters the list.
    exchanges().push_back({request, std::move(followupRequest), start(*request)});
}

// Takes both pointers by value so that the routine owns them across its waits; references could
// dangle once the caller has returned. This exchange is not in the list, so exchangesInFlight()
// does not count it.
engine::Routine GoogleAPIRequest::makeRequestASync(Ptr request, Ptr followupRequest) {
    if (!request) co_return;
    engine::WebRequest reply = start(*request);
    while (!reply.isDone()) co_await engine::nextFrame();
    handleReply(request, reply, followupRequest);
}

void GoogleAPIRequest::send(Ptr followupRequest) {
    makeRequest(shared_from_this(), std::move(followupRequest));
}

std::size_t GoogleAPIRequest::pollExchanges() {
    // Handled replies may start new exchanges, which wait for a later poll.
    std::vector<Exchange> done;
    // Finished exchanges are moved out before any reply is handled, because a callback that starts
    // a request appends to this list and would invalidate the iterator.
    auto& list = exchanges();
    for (auto it = list.begin(); it != list.end();) {
        if (it->reply.isDone()) {
            done.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (const Exchange& e : done) handleReply(e.request, e.reply, e.followup);
    // Counts requests started by the callbacks too: with three running, two finished and one newly
    // started, the answer is 2.
    return list.size();
}

std::size_t GoogleAPIRequest::exchangesInFlight() {
    return exchanges().size();
}

void GoogleAPIRequest::handleReply(const Ptr& request, const engine::WebRequest& reply,
                                   const Ptr& followupRequest) {
    using Result = engine::WebRequest::Result;
    const std::string text = reply.text();
    // Stored before any hook or callback runs, so they can read the status from the request.
    request->responseCode = reply.responseCode();
    // A grant's reply text is never written out while it could hold a token.
    const std::string shown = request->isGrant && text.find("access_token") != std::string::npos
                                  ? std::string("(a grant reply, not shown)")
                                  : text;
    auto call = [&](const std::string& data, bool success) {
        if (request->callback) request->callback(data, success, followupRequest);
    };

    // Without a complete answer the status and text mean nothing, so this check comes first and
    // the callback gets the failure's description.
    if (reply.result() == Result::ConnectionError || reply.result() == Result::Aborted ||
        reply.result() == Result::InProgress) {
        const std::string failure = reply.error().empty() ? "no reply" : reply.error();
        engine::Console::error("[GoogleAPIController] Error: " + failure + ", Text: " + shown);
        call(failure, false);
        return;
    }
    // If the hook is absent or declines, the 401 falls through and is reported as a failure below.
    if (request->responseCode == 401 && request->onUnauthorised && request->onUnauthorised(request))
        return;
    // Tested before the status, so a 200 reply holding "error" still fails.
    if (holdsError(text)) {
        engine::Console::error("[GoogleAPIController] Error: \n" + shown);
        call(text, false);
        return;
    }
    // Catches failures without an error object, such as a plain 404 "not found", whose text still
    // reaches the callback.
    if (request->responseCode < 200 || request->responseCode > 299) {
        engine::Console::error("[GoogleAPIController] Error: HTTP " +
                               std::to_string(request->responseCode) + ", Text: " + shown);
        call(text, false);
        return;
    }
    if (!request->isGrant) engine::Console::info("[GoogleAPIController] Data: " + text);
    call(text, true);
}
