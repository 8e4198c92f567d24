#pragma once

#include <functional>
#include <map>
#include <string>

class GoogleAPIController;

// The settings of a tool that runs the service client, from a file of "key = value" lines
// ("#" starts a comment line) and from the environment, which wins over the file. Keys:
//   client_email, scope, cert_base64 (the PKCS#12 bundle in Base64) or cert_file (its
//   path), cert_password, generic_api_host, sheet_api_host, ca_bundle (a PEM file of the
//   authorities to trust; empty: the system's store).
// Environment names are the keys in upper case after "SERVICECLIENT_"
// (SERVICECLIENT_CERT_PASSWORD). Values are never logged.
class ServiceClientSettings {
  public:
    using GetEnv = std::function<const char*(const char* name)>;

    static const char* const kKeys[];
    static constexpr const char* kEnvironmentPrefix = "SERVICECLIENT_";

    // False, with a log line, when the file cannot be read; unknown keys and lines without
    // "=" are reported and skipped.
    bool readFile(const std::string& path);
    void readEnvironment(const GetEnv& getenv);

    // The value of a key; empty when unset.
    std::string value(const std::string& key) const;
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

    // Copies the settings into the controller; false, with a log line, when the key file
    // cannot be read.
    bool applyTo(GoogleAPIController& controller) const;

  private:
    static bool known(const std::string& key);
    std::map<std::string, std::string> values_;
};
