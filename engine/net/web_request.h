#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get = 0, Post = 1, Put = 2, Delete = 3 };

// One HTTP(S) or file:// request, carried out by a background worker and polled from the
// main thread: no accessor ever waits for the network. A WebRequest is a cheap handle;
// copies share one request. Dropping every handle of a running request does not cancel it:
// the worker finishes it and throws the answer away.
// TLS peer and host verification are always on (the system's CA store, or the CA bundle
// file given by setCaBundle).
class WebRequest {
  public:
    enum class Result {
        InProgress,       // not sent yet, or still running
        Success,          // an answer arrived with a status below 400 (or a file was read)
        ConnectionError,  // no usable answer: name, connection, TLS, time-out, missing file
        ProtocolError,    // the server answered with a status of 400 or more
        Aborted,          // abort() was called before the request ended
    };

    using Fields = std::vector<std::pair<std::string, std::string>>;

    static WebRequest get(std::string url);
    // A raw body; contentType empty means none is sent.
    static WebRequest post(std::string url, std::string body, std::string contentType);
    // An application/x-www-form-urlencoded body, the fields in the given order.
    static WebRequest postForm(std::string url, const Fields& fields);
    static WebRequest put(std::string url, std::string body, std::string contentType);
    // A raw body is optional; contentType empty means none is sent.
    static WebRequest del(std::string url, std::string body = {}, std::string contentType = {});

    WebRequest();  // an empty handle: valid() is false, every query answers neutrally

    bool valid() const { return state_ != nullptr; }

    // Before send(): a header line to send (a later value of the same name replaces it).
    void setRequestHeader(std::string name, std::string value);
    // Before send(): the whole request's time limit in seconds; 0 means none.
    void setTimeout(double seconds);
    // Before send(): the most body bytes to keep, counted as decoded (0: no limit). A body
    // that passes it ends the transfer at once with Result::ConnectionError and
    // bodyTooLarge().
    void setMaxBodyBytes(std::size_t bytes);
    bool bodyTooLarge() const;
    // Before send(): the PEM file of the certificate authorities to trust instead of the
    // system's store; empty means the system's store.
    void setCaBundle(std::string path);
    // Starts the request once; later calls do nothing.
    void send();
    // Ends a running request at once with Result::Aborted.
    void abort();

    HttpMethod method() const;
    const std::string& url() const;

    bool isDone() const;
    Result result() const;
    bool isNetworkError() const { return result() == Result::ConnectionError; }
    bool isHttpError() const { return result() == Result::ProtocolError; }
    // Empty unless the request failed: the transport's message, "HTTP/1.1 404 Not Found"
    // style text for an error status, or "Request aborted".
    std::string error() const;
    // The final HTTP status; 0 when no HTTP answer arrived (or for file://).
    long responseCode() const;
    // Download progress from 0 to 1; 1 once done.
    float progress() const;
    float uploadProgress() const;
    std::size_t downloadedBytes() const;
    // The body once done; empty before.
    std::string text() const;
    std::vector<std::uint8_t> bytes() const;
    // A header of the final answer, by case-insensitive name; empty when absent.
    std::string responseHeader(std::string_view name) const;

    struct State;

  private:
    explicit WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static WebRequest make(HttpMethod method, std::string url, std::string body,
                           std::string contentType);

    std::shared_ptr<State> state_;
};

}  // namespace engine
