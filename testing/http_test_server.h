#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace testsupport {

// A small threaded HTTP/1.1 server on 127.0.0.1 at a free port, for tests. Routes are
// matched by exact path (the query is ignored for matching, kept in the record); a path
// without a route answers 404. Every request is recorded. Given a certificate and its key
// (PEM files, see TestCertificateAuthority) it speaks HTTPS instead; a client that refuses
// the certificate ends the handshake and no request is recorded.
class HttpTestServer {
  public:
    struct TlsFiles {
        std::string certificateFile;
        std::string keyFile;
    };

    struct Request {
        std::string method;
        std::string target;  // path and query as sent
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // Case-insensitive header lookup; empty when absent.
        std::string header(const std::string& name) const;
    };

    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Time to wait before answering (the connection stays open meanwhile).
        std::chrono::milliseconds delay{0};
        // Close the connection without answering anything.
        bool dropConnection = false;
    };

    using Handler = std::function<Response(const Request&)>;

    HttpTestServer();  // starts listening at once
    explicit HttpTestServer(const TlsFiles& tls);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" (https for a TLS server) followed by the path.
    std::string url(const std::string& path = "/") const;

    void setRoute(const std::string& path, Response response);
    void setHandler(const std::string& path, Handler handler);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // Waits until at least n requests have arrived; false on time-out.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

    void stop();

  private:
    void listen();
    void acceptLoop();
    void serve(int fd);
    Response answer(const Request& request);
    bool sleepUnlessStopping(std::chrono::milliseconds delay);

    ssl_ctx_st* tls_ = nullptr;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Handler> routes_;
    std::vector<Request> requests_;
    std::list<std::thread> connections_;
    std::vector<int> openFds_;
};

}  // namespace testsupport
