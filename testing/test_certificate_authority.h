#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A certificate authority made with OpenSSL for one test, in a fresh temporary folder
// (removed with the object): the authority's certificate, and a server certificate it
// signed for 127.0.0.1 and "localhost" with the server's private key. Each object makes
// new keys, so two authorities never trust each other's servers.
class TestCertificateAuthority {
  public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // PEM files.
    std::string caCertificateFile() const { return (folder_ / "ca.pem").string(); }
    std::string serverCertificateFile() const { return (folder_ / "server.pem").string(); }
    std::string serverKeyFile() const { return (folder_ / "server.key").string(); }

  private:
    std::filesystem::path folder_;
};

// A PKCS#12 bundle holding a new RSA key and a self-signed certificate for it, locked
// with the password; publicKeyPem is the key's public half in PEM form.
struct TestKeyBundle {
    std::string pkcs12;
    std::string publicKeyPem;
};
TestKeyBundle makeTestKeyBundle(const std::string& password);

// True when signature is a valid RSASSA-PKCS1-v1_5 SHA-256 signature of data under the
// PEM public key.
bool verifyRs256(const std::string& publicKeyPem, const std::string& data,
                 const std::string& signature);

}  // namespace testsupport
