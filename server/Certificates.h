#pragma once
// A local certificate for running the server on one machine: a fresh CA (its private key is
// never written, so it can sign nothing else) and a server certificate it signed for 127.0.0.1,
// localhost and the given host. The app and tests are pointed at the CA file.

#include <filesystem>
#include <string>
#include <string_view>

namespace mirvella::server {

struct CertFiles {
    std::filesystem::path caFile;   // ca.pem: the CA certificate to trust
    std::filesystem::path certFile; // cert.pem: the server certificate
    std::filesystem::path keyFile;  // key.pem: the server's private key, mode 0600
};

// Whether `host` can be named in a certificate: an IPv4 or IPv6 address or a DNS name.
bool IsCertHost(std::string_view host);

// Writes ca.pem, cert.pem and key.pem into `outDir` (created when missing). false with outError
// set when the host is not valid, a key or certificate cannot be made, or a file cannot be
// written.
bool GenerateCertificates(const std::filesystem::path& outDir, std::string_view host,
    CertFiles& outFiles, std::string& outError);

// The first of the files GenerateCertificates writes that already exists in `outDir`; empty
// when none does.
std::filesystem::path ExistingCertificateFile(const std::filesystem::path& outDir);

} // namespace mirvella::server
