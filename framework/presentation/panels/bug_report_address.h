#pragma once

#include <optional>
#include <string>
#include <string_view>

// Fills a bug-report address template (an email link read from configuration) with the
// build and device details:
//   "<1>" the bundle version (with a suffix letter where the caller adds one),
//   "<2>" the operating-system description, "<3>" the device model and, when given,
//   "<4>" the game prefix, each as the Base64 text of its UTF-8 bytes.
// The Base64 texts are percent-encoded ("+", "/" and "=" written as %2B, %2F and %3D), so
// the link carries them unchanged and nothing of them can end or extend the link's fields.
namespace BugReportAddress {

// "<system> <release>" of the running kernel ("Linux 6.1.0"); empty when unknown.
std::string operatingSystemDescription();

// Base64 of the bytes, percent-encoded for a link.
std::string linkSafeBase64(std::string_view bytes);

// Every occurrence of `placeholder` in `text` replaced by `value`, left to right.
std::string replaceAll(std::string text, std::string_view placeholder, std::string_view value);

std::string fill(std::string address, std::string_view version, std::string_view osDescription,
                 std::string_view deviceModel, std::optional<std::string_view> gamePrefix);

// The template under the configuration key with this device's details; none when the key
// holds no address.
std::optional<std::string> fromConfiguration(std::string_view configKey,
                                             std::string_view versionSuffix, bool withGamePrefix);

}  // namespace BugReportAddress
