/*
 * Makes RSA keys and short-lived X.509 certificates with OpenSSL and hands them out as PEM files
 * or as a PKCS#12 bundle. The authority's constructor and makeTestKeyBundle both build on newKey
 * and makeCertificate: the first signs a server certificate with the authority's key, the second
 * lets its certificate sign itself. verifyRs256 stands apart and tests a signature against a PEM
 * public key, such as the bundle's. A step that fails in check throws, and the smart pointers then
 * release the OpenSSL objects they hold.
 */
#include "testing/test_certificate_authority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// One deleter for all the OpenSSL types used here; the pointer's type selects the matching free
// function.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// Turns a failed step into an exception that names it, such as "test certificate: signing".
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey() {
    Key key(EVP_RSA_gen(2048));
    check(key != nullptr, "RSA key generation");
    return key;
}

// Builds an extension from OpenSSL's configuration syntax, where a leading "critical," sets the
// critical flag, and appends it to cert.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The value "hash" is computed from the public key of cert, so that key must be set before
    // this runs.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    // The certificate stores its own copy, so ext is still freed here; -1 appends at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for subjectKey named commonName, signed by issuerKey (issuer null: self-signed).
Cert makeCertificate(EVP_PKEY* subjectKey, const char* commonName, X509* issuer,
                     EVP_PKEY* issuerKey, bool isAuthority, long serial) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // The field holds the version minus one: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour in the past lets a clock that runs slightly behind accept the certificate;
    // it ends seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate takes its own subject as issuer, so the name must be filled in
    // first.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* issuerCert = issuer ? issuer : cert.get();
    if (isAuthority) {
        addExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        // Clients compare the host they connect to with these entries, and an address needs an IP
        // entry, not a DNS one.
        addExtension(cert.get(), issuerCert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
    }
    addExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field and extension set above.
    // X509_sign returns the signature's length, hence the test for more than zero.
    check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signing");
    return cert;
}

// Writes the certificate when cert is given and ignores key; with a null cert it writes the
// private key, without a passphrase.
void writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "writing a PEM file");
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closed before the check, so a throw does not leak the file.
    std::fclose(f);
    check(ok, "PEM output");
}

// Copies by length, as PKCS#12 output is binary and may contain zero bytes; the BIO keeps
// ownership of its buffer.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    // The process id separates test processes running at once, and the counter separates objects
    // within one process.
    static std::atomic<int> counter{0};
    folder_ =
        std::filesystem::temp_directory_path() / ("arcade-test-ca-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(counter.fetch_add(1)));
    // A process id can be reused, so a folder left by an earlier run is cleared first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    Key caKey = newKey();
    Cert ca = makeCertificate(caKey.get(), "Arcade Test Authority", nullptr, caKey.get(), true, 1);
    // The server has a key of its own, but the authority's key signs its certificate; the serials
    // 1 and 2 differ because an issuer must not repeat one.
    Key serverKey = newKey();
    Cert server = makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false, 2);
    writePem(caCertificateFile(), ca.get(), nullptr);
    writePem(serverCertificateFile(), server.get(), nullptr);
    writePem(serverKeyFile(), nullptr, serverKey.get());
}

TestCertificateAuthority::~TestCertificateAuthority() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

TestKeyBundle makeTestKeyBundle(const std::string& password) {
    Key key = newKey();
    Cert cert = makeCertificate(key.get(), "service-account", nullptr, key.get(), false, 3);
    // The zeros leave the encryption algorithms and iteration counts at OpenSSL's defaults.
    std::unique_ptr<PKCS12, Free> p12(PKCS12_create(password.c_str(), "service-account", key.get(),
                                                    cert.get(), nullptr, 0, 0, 0, 0, 0));
    check(p12 != nullptr, "PKCS12_create");
    TestKeyBundle bundle;
    {
        Bio bio(BIO_new(BIO_s_mem()));
        check(i2d_PKCS12_bio(bio.get(), p12.get()) == 1, "PKCS#12 output");
        bundle.pkcs12 = bioText(bio.get());
    }
    {
        Bio bio(BIO_new(BIO_s_mem()));
        check(PEM_write_bio_PUBKEY(bio.get(), key.get()) == 1, "public key output");
        bundle.publicKeyPem = bioText(bio.get());
    }
    return bundle;
}

bool verifyRs256(const std::string& publicKeyPem, const std::string& data,
                 const std::string& signature) {
    // The BIO reads the string's memory in place without copying it.
    Bio bio(BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Text that does not parse as a public key gives false, not an exception.
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
    // No padding is chosen, so RSA's default, PKCS#1 v1.5, applies, as RS256 requires.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; a mismatch gives 0 and other errors may be negative, so both become
    // false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

}  // namespace testsupport
