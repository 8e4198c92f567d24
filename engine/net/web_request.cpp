/*
 * Runs HTTP and file transfers on one background thread and lets callers poll for the outcome. A
 * WebRequest holds a shared State: the setters fill it, send() queues it, and the Worker thread
 * turns it into a curl easy handle. While curl runs, its callbacks collect body, headers and
 * progress in that State; finish() then publishes the result under a mutex, where the getters copy
 * it. Settings must come before send(), because the worker reads them without a lock and the
 * setters ignore later calls.
 */
#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/ascii.h"

namespace engine {

// Owned jointly by the caller's request and the worker. curl holds raw pointers to this object and
// its buffers, so it must stay alive and in place until release() has run.
struct WebRequest::State {
    // Set before send(), read-only afterwards.
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;
    std::string contentType;
    Fields headers;
    std::string caBundle;
    double timeoutSeconds = 0;
    std::size_t maxBodyBytes = 0;  // 0: no limit
    std::atomic<bool> bodyTooLarge{false};
    // Set by the first send() or by an abort() before it; from then on the setters do nothing.
    std::atomic<bool> sent{false};
    // Any thread may set it; the worker checks it when starting a request, on each loop pass and
    // in onProgress.
    std::atomic<bool> abortRequested{false};

    // Worker-only while the transfer runs.
    CURL* easy = nullptr;
    // curl uses this list without copying it, so it is freed only after the easy handle.
    curl_slist* headerList = nullptr;
    std::string received;
    std::string statusLine;
    Fields receivedHeaders;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Progress, readable at any time.
    std::atomic<std::int64_t> downloadNow{0};
    // Stays 0 while the size is unknown, for example when the server sends no length.
    std::atomic<std::int64_t> downloadTotal{0};
    std::atomic<std::int64_t> uploadNow{0};
    std::atomic<std::int64_t> uploadTotal{0};

    // The outcome, published once under the mutex.
    mutable std::mutex mutex;
    Result result = Result::InProgress;
    std::string error;
    long code = 0;
    std::string answer;
    Fields answerHeaders;

    // Ends the request exactly once: the first outcome stands and later calls change nothing. All
    // result fields change under one lock, so whoever sees a result other than InProgress also
    // sees its complete answer. What had arrived before an abort or a broken connection is
    // published too.
    void finish(Result r, std::string err, long status) {
        std::lock_guard lock(mutex);
        if (result != Result::InProgress) return;
        result = r;
        error = std::move(err);
        code = status;
        answer = std::move(received);
        answerHeaders = std::move(receivedHeaders);
        // A moved-from string or vector has an unspecified value; clearing makes it empty for
        // certain.
        received.clear();
        receivedHeaders.clear();
    }
};

namespace {

using StatePtr = std::shared_ptr<WebRequest::State>;

std::string trimmed(std::string_view s) {
    while (!s.empty() &&
           (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return std::string(s);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return ascii::equalsIgnoreCase(a, b);
}

// curl calls it on the worker thread for each piece of the body. With a limit of 10 and 8 bytes
// kept, a piece of 2 still fits, while one of 3 stops the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<WebRequest::State*>(user);
    const std::size_t n = size * count;
    // The body arrives here decoded: the limit counts what is kept, not what came over the
    // wire, and a body that passes it ends the transfer at once.
    if (state->maxBodyBytes > 0 && state->received.size() + n > state->maxBodyBytes) {
        // Returning less than n makes curl fail with a general write error; the flag lets
        // complete() tell the real cause.
        state->bodyTooLarge = true;
        return 0;
    }
    state->received.append(data, n);
    return n;
}

// Receives one header line per call. Only the first colon splits, so a value such as a URL keeps
// its own colons, and the blank closing line is skipped. Repeated names stay as separate entries.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<WebRequest::State*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer (after a redirect or a 100 Continue): forget the earlier one's headers.
        state->statusLine = trimmed(line);
        state->receivedHeaders.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        state->receivedHeaders.emplace_back(trimmed(line.substr(0, colon)),
                                            trimmed(line.substr(colon + 1)));
    }
    // Any other count would make curl break off the transfer.
    return size * count;
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
               curl_off_t ulNow) {
    auto* state = static_cast<WebRequest::State*>(user);
    state->downloadTotal = dlTotal;
    state->downloadNow = dlNow;
    state->uploadTotal = ulTotal;
    state->uploadNow = ulNow;
    // A non-zero answer makes curl end the transfer with an error, which complete() reports as
    // Aborted because the flag is set.
    return state->abortRequested ? 1 : 0;
}

// The one background thread that drives every transfer through a curl multi handle.
class Worker {
  public:
    // The order matters: global set-up comes before any handle, and multi_ must exist before the
    // thread uses it. Starting the thread in the body ensures that the members declared after
    // thread_ are already built.
    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    // The thread uses multi_ until it ends, so the join must come before the cleanup. The wake-up
    // cuts short a poll that is still waiting.
    ~Worker() {
        stop_ = true;
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    void submit(StatePtr state) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(state));
        }
        // Without the wake-up a new request could wait out the rest of a 250 ms poll.
        curl_multi_wakeup(multi_);
    }

    void wake() { curl_multi_wakeup(multi_); }

  private:
    // Each pass takes in new requests, drops aborted ones, lets curl move data, collects finished
    // transfers and then sleeps until something happens.
    void run() {
        while (!stop_) {
            std::deque<StatePtr> batch;
            {
                std::lock_guard lock(mutex_);
                // Swapping keeps the lock short, so callers of submit() do not wait while the
                // handles are set up.
                batch.swap(incoming_);
            }
            for (auto& s : batch) start(std::move(s));
            for (auto it = running_.begin(); it != running_.end();) {
                if (it->second->abortRequested) {
                    // Keeps the State alive after the erase, which may drop the last other
                    // reference.
                    auto state = it->second;
                    it = running_.erase(it);
                    release(*state);
                    state->finish(WebRequest::Result::Aborted, "Request aborted", 0);
                } else {
                    ++it;
                }
            }
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both arguments are copied before the call; msg itself stops being valid once
                // complete() removes the handle.
                complete(msg->easy_handle, msg->data.result);
            }
            // Returns early on socket activity, a curl timer or a wake-up; 250 ms is only the
            // upper bound.
            curl_multi_poll(multi_, nullptr, 0, 250, nullptr);
        }
        // On shutdown, transfers still in progress end as Aborted, so their requests do not stay
        // InProgress.
        for (auto& [easy, state] : running_) {
            release(*state);
            state->finish(WebRequest::Result::Aborted, "Request aborted", 0);
        }
        running_.clear();
    }

    void start(StatePtr state) {
        // The abort may have come while the request was still in the queue; no handle is needed
        // then.
        if (state->abortRequested) {
            state->finish(WebRequest::Result::Aborted, "Request aborted", 0);
            return;
        }
        CURL* easy = curl_easy_init();
        if (!easy) {
            state->finish(WebRequest::Result::ConnectionError, "Could not create the request", 0);
            return;
        }
        state->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // A first URL may name a local file, but a redirect may lead only to http or https.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 also requires the certificate to match the host name.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!state->caBundle.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, state->caBundle.c_str());
            // With its own bundle a request should not fall back on the default certificate
            // directory as well.
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
        // Keeps curl from using signals for its time-outs, which does not work well in a program
        // with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
        // Limits the whole transfer, unlike the 30 s above for connecting: 1.5 becomes 1500 ms. At
        // 0 curl's default of no overall limit remains.
        if (state->timeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                             static_cast<long>(state->timeoutSeconds * 1000.0));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, state.get());
        // curl calls the progress function only while NOPROGRESS is off, and aborting from within
        // a transfer depends on that call.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state.get());

        // POST and PUT send a body even when it is empty; a DELETE gets one only if there is text
        // to send.
        const bool hasBody = state->method == HttpMethod::Post ||
                             state->method == HttpMethod::Put || !state->body.empty();
        switch (state->method) {
            case HttpMethod::Get:
                break;
            case HttpMethod::Post:
                break;
            case HttpMethod::Put:
                // Changes only the method name in the request; the body still goes out through
                // POSTFIELDS below, which by itself would select POST.
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
                break;
            case HttpMethod::Delete:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        if (hasBody) {
            // curl keeps this pointer instead of copying the bytes, so body must not change until
            // the handle is gone. The explicit size allows zero bytes in the data.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(state->body.size()));
        }

        bool hasContentType = false;
        for (const auto& [name, value] : state->headers) {
            // A Content-Type set through setRequestHeader() wins over the one passed with the
            // body.
            if (equalsIgnoreCase(name, "Content-Type")) hasContentType = true;
            std::string line = name + ": " + value;
            state->headerList = curl_slist_append(state->headerList, line.c_str());
        }
        if (hasBody) {
            // A header line with nothing after the colon tells curl to leave that header out.
            if (!hasContentType) {
                // Without this curl would label every raw body as a form.
                std::string line = state->contentType.empty()
                                       ? std::string("Content-Type:")
                                       : "Content-Type: " + state->contentType;
                state->headerList = curl_slist_append(state->headerList, line.c_str());
            }
            // Send the body at once rather than waiting for a "100 Continue".
            state->headerList = curl_slist_append(state->headerList, "Expect:");
        }
        if (state->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->headerList);

        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            release(*state);
            state->finish(WebRequest::Result::ConnectionError, "Could not start the request", 0);
            return;
        }
        // The map entry keeps the State alive during the transfer and lets complete() find it by
        // its handle.
        running_.emplace(easy, std::move(state));
    }

    // Picks the outcome in a fixed order: too large, then transfer error or abort, then HTTP
    // status. The size check comes first because that case also arrives as a curl error.
    void complete(CURL* easy, CURLcode code) {
        auto it = running_.find(easy);
        if (it == running_.end()) return;
        StatePtr state = it->second;
        running_.erase(it);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const bool isFile = state->url.size() >= 7 &&
                            equalsIgnoreCase(std::string_view(state->url).substr(0, 7), "file://");
        // A file transfer has no HTTP status, so it can never count as a ProtocolError.
        if (isFile) status = 0;
        std::string message;
        WebRequest::Result result = WebRequest::Result::Success;
        if (state->bodyTooLarge) {
            result = WebRequest::Result::ConnectionError;
            message = "The answer is larger than " + std::to_string(state->maxBodyBytes) + " bytes";
            // A body over the limit is dropped whole, not handed out in part.
            state->received.clear();
        } else if (code != CURLE_OK) {
            result = state->abortRequested ? WebRequest::Result::Aborted
                                           : WebRequest::Result::ConnectionError;
            message = state->abortRequested
                          ? "Request aborted"
                          : (state->errorBuffer[0] ? std::string(state->errorBuffer)
                                                   : std::string(curl_easy_strerror(code)));
        } else if (status >= 400) {
            // The body is kept, so text() can still show the server's error page.
            result = WebRequest::Result::ProtocolError;
            message =
                state->statusLine.empty() ? "HTTP " + std::to_string(status) : state->statusLine;
        }
        const auto total = state->downloadTotal.load();
        state->downloadNow = total > 0 ? total : static_cast<std::int64_t>(state->received.size());
        // Free the handle before publishing, so a request seen as done no longer has curl working
        // on it.
        release(*state);
        state->finish(result, std::move(message), status);
    }

    // Detaches the handle from multi_ before destroying it, and frees the header list last.
    // Clearing the pointers makes a second call do nothing.
    void release(WebRequest::State& state) {
        if (state.easy) {
            curl_multi_remove_handle(multi_, state.easy);
            curl_easy_cleanup(state.easy);
            state.easy = nullptr;
        }
        if (state.headerList) {
            curl_slist_free_all(state.headerList);
            state.headerList = nullptr;
        }
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    // Guarded by mutex_, as callers add to it; running_ needs no lock because only the worker
    // thread touches it.
    std::deque<StatePtr> incoming_;
    std::unordered_map<CURL*, StatePtr> running_;
};

// Built on first use, which the language makes thread-safe, and destroyed at program exit.
Worker& worker() {
    static Worker instance;
    return instance;
}

// Letters, digits and - . _ ~ pass unchanged, a space becomes +, and other bytes become % with two
// hex digits: "a b&c" gives "a+b%26c". The unsigned char keeps bytes above 127 from giving a
// negative index into hex.
void appendFormEncoded(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
}

// url() returns a reference, so a request without State needs a string that outlives the call.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// Leaves the request without a State: setters, send() and abort() do nothing, and isDone() stays
// false.
WebRequest::WebRequest() = default;

WebRequest WebRequest::make(HttpMethod method, std::string url, std::string body,
                            std::string contentType) {
    auto state = std::make_shared<State>();
    state->method = method;
    state->url = std::move(url);
    state->body = std::move(body);
    state->contentType = std::move(contentType);
    return WebRequest(std::move(state));
}

WebRequest WebRequest::get(std::string url) {
    return make(HttpMethod::Get, std::move(url), {}, {});
}

WebRequest WebRequest::post(std::string url, std::string body, std::string contentType) {
    return make(HttpMethod::Post, std::move(url), std::move(body), std::move(contentType));
}

WebRequest WebRequest::postForm(std::string url, const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // After one field body holds at least its "=", so the test finds the first field even when
        // its name is empty. The fields a=1 and b="x y" give "a=1&b=x+y".
        if (!body.empty()) body.push_back('&');
        appendFormEncoded(body, name);
        body.push_back('=');
        appendFormEncoded(body, value);
    }
    return make(HttpMethod::Post, std::move(url), std::move(body),
                "application/x-www-form-urlencoded");
}

WebRequest WebRequest::put(std::string url, std::string body, std::string contentType) {
    return make(HttpMethod::Put, std::move(url), std::move(body), std::move(contentType));
}

WebRequest WebRequest::del(std::string url, std::string body, std::string contentType) {
    return make(HttpMethod::Delete, std::move(url), std::move(body), std::move(contentType));
}

// Replaces the value if the name is already there in any letter case, so a header is not sent
// twice.
void WebRequest::setRequestHeader(std::string name, std::string value) {
    if (!state_ || state_->sent) return;
    for (auto& [n, v] : state_->headers) {
        if (equalsIgnoreCase(n, name)) {
            v = std::move(value);
            return;
        }
    }
    state_->headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::setMaxBodyBytes(std::size_t bytes) {
    if (!state_ || state_->sent) return;
    state_->maxBodyBytes = bytes;
}

// Tells this cause apart from the other failures that end as ConnectionError.
bool WebRequest::bodyTooLarge() const {
    return state_ && state_->bodyTooLarge;
}

void WebRequest::setTimeout(double seconds) {
    if (!state_ || state_->sent) return;
    // Negative values and NaN both fail the comparison and mean no limit.
    state_->timeoutSeconds = seconds > 0 ? seconds : 0;
}

void WebRequest::setCaBundle(std::string path) {
    if (!state_ || state_->sent) return;
    state_->caBundle = std::move(path);
}

void WebRequest::send() {
    // exchange tests and sets in one step, so of several send() calls only one queues the request.
    if (!state_ || state_->sent.exchange(true)) return;
    worker().submit(state_);
}

// Before send() the request ends right here, and marking it sent turns a later send() into a
// no-op. Afterwards the worker does the ending, so isDone() may turn true a moment later. A
// request that is already done keeps its result.
void WebRequest::abort() {
    if (!state_) return;
    state_->abortRequested = true;
    if (!state_->sent) {
        state_->sent = true;
        state_->finish(Result::Aborted, "Request aborted", 0);
        return;
    }
    worker().wake();
}

HttpMethod WebRequest::method() const {
    return state_ ? state_->method : HttpMethod::Get;
}

const std::string& WebRequest::url() const {
    return state_ ? state_->url : emptyText();
}

bool WebRequest::isDone() const {
    return result() != Result::InProgress;
}

WebRequest::Result WebRequest::result() const {
    if (!state_) return Result::InProgress;
    std::lock_guard lock(state_->mutex);
    return state_->result;
}

std::string WebRequest::error() const {
    if (!state_) return {};
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

long WebRequest::responseCode() const {
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->code;
}

// Gives 1 for any finished request, failed ones included, and 0 while the size is unknown. 50 of
// 200 bytes gives 0.25.
float WebRequest::progress() const {
    if (!state_) return 0;
    if (isDone()) return 1;
    const auto total = state_->downloadTotal.load();
    if (total <= 0) return 0;
    return std::clamp(static_cast<float>(state_->downloadNow.load()) / static_cast<float>(total),
                      0.0f, 1.0f);
}

float WebRequest::uploadProgress() const {
    if (!state_) return 0;
    if (isDone()) return 1;
    const auto total = state_->uploadTotal.load();
    if (total <= 0) return 0;
    return std::clamp(static_cast<float>(state_->uploadNow.load()) / static_cast<float>(total),
                      0.0f, 1.0f);
}

std::size_t WebRequest::downloadedBytes() const {
    if (!state_) return 0;
    {
        std::lock_guard lock(state_->mutex);
        // Once done it counts the body kept after decoding, which can differ from curl's running
        // count used below.
        if (state_->result != Result::InProgress) return state_->answer.size();
    }
    return static_cast<std::size_t>(std::max<std::int64_t>(0, state_->downloadNow.load()));
}

// Returns a copy made under the lock; it is empty until the request is done.
std::string WebRequest::text() const {
    if (!state_) return {};
    std::lock_guard lock(state_->mutex);
    return state_->answer;
}

std::vector<std::uint8_t> WebRequest::bytes() const {
    if (!state_) return {};
    std::lock_guard lock(state_->mutex);
    return std::vector<std::uint8_t>(state_->answer.begin(), state_->answer.end());
}

// Gives the first match in any letter case. A missing header and one with an empty value look the
// same. After redirects only the last answer's headers are left.
std::string WebRequest::responseHeader(std::string_view name) const {
    if (!state_) return {};
    std::lock_guard lock(state_->mutex);
    for (const auto& [n, v] : state_->answerHeaders)
        if (equalsIgnoreCase(n, name)) return v;
    return {};
}

}  // namespace engine
