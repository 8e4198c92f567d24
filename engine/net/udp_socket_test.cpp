/*
 * Checks address parsing, host resolution and the UDP socket using the loopback interface. The
 * socket tests either talk to a local SntpTestServer or link two sockets directly, and take their
 * port numbers from the running objects, so no fixed port has to be free. Finite time-outs on the
 * receiving sockets turn a lost datagram into a failure instead of a hang.
 */
#include "engine/net/udp_socket.h"

#include <gtest/gtest.h>

#include "engine/net/host_resolver.h"
#include "testing/sntp_test_server.h"

using engine::HostResolver;
using engine::Ipv4Address;
using engine::UdpSocket;
using testsupport::SntpTestServer;

TEST(Ipv4Address, ParsesDottedQuadsOnly) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001u},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},
        {"localhost", false, 0},
        {"", false, 0},
        {"::1", false, 0},
    };
    for (const auto& c : cases) {
        auto parsed = Ipv4Address::parse(c.text);
        // Must be an ASSERT: the lines below read parsed, which is valid only if it holds a value.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed->value, c.value) << c.text;
            // Formatting has to give back the very text that was parsed.
            EXPECT_EQ(parsed->toString(), c.text);
        }
    }
}

TEST(HostResolver, ResolvesLoopbackNamesAndReportsFailures) {
    std::string error;
    auto numeric = HostResolver::resolveIPv4("127.0.0.1", error);
    ASSERT_EQ(numeric.size(), 1u) << error;
    EXPECT_EQ(numeric[0], Ipv4Address::loopback());

    auto named = HostResolver::resolveIPv4("localhost", error);
    ASSERT_FALSE(named.empty()) << error;
    EXPECT_EQ(named[0].value >> 24, 127u);

    EXPECT_TRUE(HostResolver::resolveIPv4("", error).empty());
    EXPECT_FALSE(error.empty());
    // An IPv6-only literal has no IPv4 answer.
    EXPECT_TRUE(HostResolver::resolveIPv4("::1", error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(UdpSocket, ExchangesDatagramsWithALocalResponder) {
    SntpTestServer server;
    server.setUnixTimeMilliseconds(1700000000250);
    UdpSocket socket;
    std::string error;
    ASSERT_TRUE(socket.open(error)) << error;
    ASSERT_TRUE(socket.setTimeouts(2000, 2000, error)) << error;
    ASSERT_TRUE(socket.connect(Ipv4Address::loopback(), server.port(), error)) << error;
    // No bind() was called; connecting alone makes the system assign a local port.
    EXPECT_NE(socket.localPort(), 0);
    std::uint8_t request[48] = {0x1B};
    ASSERT_EQ(socket.send(request, error), 48u) << error;
    std::uint8_t reply[48] = {};
    ASSERT_EQ(socket.receive(reply, error), 48u) << error;
    // The expected bytes are built from the same time the server was given, so the whole reply can
    // be compared.
    const auto expected = SntpTestServer::makeReply(SntpTestServer::Reply::Good, 1700000000250);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reply));
    EXPECT_EQ(server.lastRequest(), std::vector<std::uint8_t>(request, request + 48));
}

TEST(UdpSocket, ReceiveTimesOutAndClosedSocketsRefuseWork) {
    SntpTestServer server;
    // The server gets the request but does not answer, so the receive below can end only through
    // its 200 ms limit.
    server.setReply(SntpTestServer::Reply::Silent);
    UdpSocket socket;
    std::string error;
    ASSERT_TRUE(socket.open(error));
    ASSERT_TRUE(socket.setTimeouts(200, 200, error));
    ASSERT_TRUE(socket.connect(Ipv4Address::loopback(), server.port(), error));
    std::uint8_t buffer[48] = {0x1B};
    ASSERT_TRUE(socket.send(buffer, error));
    EXPECT_FALSE(socket.receive(buffer, error).has_value());
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;

    UdpSocket moved = std::move(socket);
    // Reading the moved-from socket is intended: the move must leave it closed, with the
    // descriptor in moved.
    EXPECT_FALSE(socket.isOpen());
    EXPECT_TRUE(moved.isOpen());
    moved.close();
    EXPECT_FALSE(moved.send(buffer, error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(UdpSocket, SendToAndReceiveFromReportThePeer) {
    UdpSocket a, b;
    std::string error;
    ASSERT_TRUE(a.open(error) && b.open(error));
    // Both sockets bind to port 0 and get different free ports, read back through localPort().
    ASSERT_TRUE(a.bind(Ipv4Address::loopback(), 0, error)) << error;
    ASSERT_TRUE(b.bind(Ipv4Address::loopback(), 0, error)) << error;
    ASSERT_TRUE(b.setTimeouts(2000, 2000, error));
    const std::uint8_t data[3] = {1, 2, 3};
    ASSERT_EQ(a.sendTo(data, {Ipv4Address::loopback(), b.localPort()}, error), 3u) << error;
    // Larger than the datagram, so the result of 3 shows the length received and not the buffer
    // size.
    std::uint8_t in[16];
    UdpSocket::Peer peer;
    ASSERT_EQ(b.receiveFrom(in, peer, error), 3u) << error;
    EXPECT_EQ(peer.address, Ipv4Address::loopback());
    // The sender's port as seen by b must match what a reports about itself.
    EXPECT_EQ(peer.port, a.localPort());
}
