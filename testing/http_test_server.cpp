/*
 * Answers HTTP/1.1 requests on a loopback port, plain or over TLS, so client code can be tested
 * over real sockets. One thread accepts; each connection gets a thread that reads a request,
 * records it, asks the handler of its path and writes the answer, then goes on with the next. One
 * mutex guards the routes, the recorded requests, the open descriptors and the thread list. stop()
 * sets a flag that the polling loops look at about every 50 ms, and then joins the threads.
 */
#include "testing/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// Changes ASCII letters only, whatever the locale, which is enough for comparing header names.
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Text of blanks only becomes empty: substr accepts a start equal to the size.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// A status outside the list still gives a well-formed status line, such as "429 Status".
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// A send may take only part of the data: if 4,000 of 10,000 bytes go out, the next round starts at
// offset 4,000. MSG_NOSIGNAL turns a client's hang-up into an error return instead of SIGPIPE.
bool writeAll(int fd, SSL* ssl, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ssl ? SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done))
                : ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Returns the first match, ignoring case. A missing header and an empty one look the same.
std::string HttpTestServer::Request::header(const std::string& name) const {
    const std::string key = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == key) return v;
    return {};
}

HttpTestServer::HttpTestServer() {
    listen();
}

HttpTestServer::HttpTestServer(const TlsFiles& tls) {
    // OpenSSL writes with plain send(): a client that hangs up must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    // The context is complete before listen() starts the accept thread, so connection threads can
    // read tls_ without the lock.
    tls_ = SSL_CTX_new(TLS_server_method());
    if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, tls.certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        std::fprintf(stderr, "HttpTestServer: cannot load the TLS certificate or key\n");
        std::abort();
    }
    listen();
}

void HttpTestServer::listen() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        std::perror("HttpTestServer socket");
        std::abort();
    }
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so servers can run side by side. getsockname
    // below reads back which one it was.
    sin.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        std::perror("HttpTestServer bind/listen");
        std::abort();
    }
    socklen_t len = sizeof sin;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sin), &len);
    port_ = ntohs(sin.sin_port);
    // Started last, when the port is known. A client may connect as soon as the constructor
    // returns, since the socket is already listening.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stop();
}

std::string HttpTestServer::url(const std::string& path) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
           (path.starts_with("/") ? path : "/" + path);
}

void HttpTestServer::setRoute(const std::string& path, Response response) {
    setHandler(path, [response](const Request&) { return response; });
}

// Replaces an earlier handler of the same path, also while the server runs; a request already
// being answered keeps its own copy. The path is matched whole and without the query.
void HttpTestServer::setHandler(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
}

// Returns a copy, so the caller can walk through it while more requests arrive.
std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t HttpTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Counts every request since the start, not just new ones: with three recorded, waiting for one
// more means passing 4. Gives false on a timeout.
bool HttpTestServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

void HttpTestServer::stop() {
    // Only the first call does the work, so the destructor can follow an explicit stop().
    if (stopping_.exchange(true)) return;
    changed_.notify_all();
    // Joined first: afterwards no new descriptor or connection thread can appear, so the lists
    // below are complete.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::list<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // Shutting down wakes a thread blocked on the socket but leaves the closing to serve().
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        threads.swap(connections_);
    }
    // Joined without the lock, because each serve() needs the mutex to remove its descriptor
    // before it ends.
    for (auto& t : threads) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    // Freed only after the joins, as the connection threads create their sessions from it.
    if (tls_) SSL_CTX_free(tls_);
    tls_ = nullptr;
}

// True when the whole delay has passed, false when stop() cut it short.
bool HttpTestServer::sleepUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, delay, [&] { return stopping_.load(); });
}

void HttpTestServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit brings the loop back to the flag when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The descriptor and its thread are entered under one lock, so stop() sees both or
        // neither. A finished thread stays in the list until stop() joins it.
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

HttpTestServer::Response HttpTestServer::answer(const Request& request) {
    // The handler is copied and then called without the lock, so it may itself use requests() or
    // setHandler(). Connections can run handlers at the same time, so state they share needs its
    // own protection.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = routes_.find(request.path);
        if (it != routes_.end()) handler = it->second;
    }
    if (!handler) return Response{404, "not found", {}, {}, false};
    return handler(request);
}

void HttpTestServer::serve(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(tls_);
        if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
            // A handshake the client refused (or broke off): nothing to serve.
            if (ssl) SSL_free(ssl);
            std::lock_guard lock(mutex_);
            openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
            ::close(fd);
            return;
        }
    }
    // Lives as long as the connection: bytes read beyond one request are kept as the start of the
    // next.
    std::string buffer;
    // True means that at least one byte was added; false means the peer closed, an error occurred
    // or the server is stopping.
    auto readMore = [&]() -> bool {
        while (!stopping_) {
            // OpenSSL may already hold decrypted bytes while the socket has nothing left to
            // report. Without this check, poll could wait for data that has already arrived.
            if (ssl && SSL_pending(ssl) > 0) {
                char chunk[8192];
                const int n = SSL_read(ssl, chunk, sizeof chunk);
                if (n <= 0) return false;
                buffer.append(chunk, static_cast<std::size_t>(n));
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r == 0) continue;
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            char chunk[8192];
            const ssize_t n =
                ssl ? SSL_read(ssl, chunk, sizeof chunk) : ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    };

    bool open = true;
    while (open && !stopping_) {
        std::size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) {
                // The break leaves only the inner loop, so the flag tells the outer one to end.
                open = false;
                break;
            }
        }
        if (!open) break;

        Request request;
        const std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const auto sp1 = requestLine.find(' ');
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?b=1" and the
        // path "/a". A line without two spaces ends the connection unanswered.
        const auto sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) break;
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        request.path = request.target.substr(0, request.target.find('?'));
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t next = head.find("\r\n", pos);
            // The last header line has no line break of its own, since head stops before the blank
            // line.
            if (next == std::string::npos) next = head.size();
            const std::string line = head.substr(pos, next - pos);
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(trim(line.substr(0, colon)),
                                             trim(line.substr(colon + 1)));
            pos = next + 2;
        }
        // Without this header the request counts as having no body.
        const std::string length = request.header("Content-Length");
        const std::size_t bodyLength =
            length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
        while (buffer.size() < bodyLength) {
            if (!readMore()) {
                open = false;
                break;
            }
        }
        if (!open) break;
        request.body = buffer.substr(0, bodyLength);
        buffer.erase(0, bodyLength);
        const bool closeAfter = lower(request.header("Connection")) == "close";

        {
            // Recorded before it is answered, so waitForRequests() also sees requests whose reply
            // is delayed or dropped.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();

        const Response response = answer(request);
        // The delay comes before the drop, so a response can ask for both: a wait, then a close
        // without an answer.
        if (response.delay.count() > 0 && !sleepUnlessStopping(response.delay)) break;
        if (response.dropConnection) break;

        std::string out =
            "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
        bool hasType = false;
        for (const auto& [n, v] : response.headers) {
            hasType = hasType || lower(n) == "content-type";
            out += n + ": " + v + "\r\n";
        }
        if (!hasType) out += "Content-Type: text/plain; charset=utf-8\r\n";
        // Written for each answer along with Connection, so a response that listed either itself
        // would send it twice.
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        out += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        // A HEAD answer keeps the length of the body but leaves the body out.
        if (request.method != "HEAD") out += response.body;
        if (!writeAll(fd, ssl, out) || closeAfter) break;
    }

    if (ssl) {
        // The closing message needs the descriptor still open. SSL_free does not close it, so that
        // is done below.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    // Removal and close share the lock, so stop() cannot shut down a number that the system has
    // already given to another socket.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

}  // namespace testsupport
