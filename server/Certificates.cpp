/*
 * Makes a throwaway certificate authority and a server certificate signed by it, then writes both
 * certificates and the server key as PEM files. GenerateCertificates checks the host, builds each
 * certificate with MakeCert, adds its extensions, signs it last and hands the results to WritePem.
 * The CA must be complete before the server certificate is started, because the latter copies the
 * CA's name and key identifier. OpenSSL objects are held in owning pointers, so an early return
 * frees them.
 */
#include "server/Certificates.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace mirvella::server {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Takes the oldest entry off OpenSSL's error queue for this thread, which is usually the root
// cause; later entries stay queued.
std::string OpenSslError(const char* what)
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return std::string(what) + ": " + text;
}

bool IsIpAddress(const std::string& host)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; the parsed bytes are not
    // used.
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1
        || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    // The context tells OpenSSL where to look up derived values: "hash" is computed from the
    // public key of `cert`, and "keyid" is copied from the subject key identifier of `issuer`.
    // Both must already be in place when this is called.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    X509_EXTENSION_free(ext);
    return ok;
}

// An unsigned certificate for `subjectKey`, issued by `issuer` (itself when nullptr).
Cert MakeCert(EVP_PKEY* subjectKey, const char* commonName, long days, X509* issuer)
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    serial[0] &= 0x7f; // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    bool ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr;
    BN_free(bn);
    // Version numbers count from zero, so 2 means X.509 v3, which extensions require. Validity
    // starts an hour ago, so a client whose clock runs slightly behind still accepts the
    // certificate. The end is in seconds from now: 825 days become 71,280,000.
    ok = ok && X509_set_version(cert.get(), 2) == 1
        && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr
        && X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600) != nullptr
        && X509_set_pubkey(cert.get(), subjectKey) == 1;
    X509_NAME* name = X509_get_subject_name(cert.get());
    ok = ok
        && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
               reinterpret_cast<const unsigned char*>("Mirvella local"), -1, -1, 0)
            == 1
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0)
            == 1;
    // With no issuer the certificate names itself, so its own subject must be filled in before it
    // is copied as the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    ok = ok && X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1;
    if (!ok)
        return nullptr;
    return cert;
}

// Returns true only when the content was written, flushed, synced and closed without error. An
// existing file is truncated.
bool WritePem(const std::filesystem::path& file, mode_t mode,
    const std::function<bool(FILE*)>& write, std::string& outError)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        outError = "cannot write " + file.string();
        return false;
    }
    ::fchmod(fd, mode);
    // From here the stream owns the descriptor, and fclose closes both. The descriptor is closed
    // by hand only when fdopen fails.
    FILE* out = ::fdopen(fd, "w");
    if (!out) {
        ::close(fd);
        outError = "cannot write " + file.string();
        return false;
    }
    bool ok = write(out);
    // The call stands left of `&& ok` so that it runs even after a failure; otherwise the stream
    // could stay open. fflush comes before fsync because fsync does not see bytes still in the
    // stdio buffer.
    ok = (std::fflush(out) == 0) && ok;
    ok = (::fsync(fd) == 0) && ok;
    ok = (std::fclose(out) == 0) && ok;
    if (!ok)
        outError = "cannot write " + file.string();
    return ok;
}

} // namespace

// Admits only letters, digits, dot, hyphen and colon. This keeps out the comma, which would start
// a further entry in the alternative name list that GenerateCertificates builds from the host.
bool IsCertHost(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '-' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

bool GenerateCertificates(const std::filesystem::path& outDir, std::string_view host,
    CertFiles& outFiles, std::string& outError)
{
    if (!IsCertHost(host)) {
        outError = "not an address or host name: " + std::string(host);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // The error code is tested and not the return value, which is also false when the directory
    // already exists.
    if (ec) {
        outError = "cannot create " + outDir.string() + ": " + ec.message();
        return false;
    }
    Key caKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Key serverKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!caKey || !serverKey) {
        outError = OpenSslError("cannot make a key");
        return false;
    }
    Cert ca = MakeCert(caKey.get(), "Mirvella local CA", 3650, nullptr);
    // pathlen:0 lets this CA sign server certificates but no further CAs. The signature covers the
    // extensions, so X509_sign has to come after them all.
    if (!ca
        || !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
        || !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign")
        || !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash")
        || X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        outError = OpenSslError("cannot make the CA certificate");
        return false;
    }
    std::string hostText(host);
    std::string names = "IP:127.0.0.1,DNS:localhost";
    if (hostText != "127.0.0.1" && hostText != "localhost")
        names += (IsIpAddress(hostText) ? ",IP:" : ",DNS:") + hostText;
    Cert leaf = MakeCert(serverKey.get(), hostText.c_str(), 825, ca.get());
    if (!leaf || !AddExtension(leaf.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE")
        || !AddExtension(leaf.get(), ca.get(), NID_key_usage, "critical,digitalSignature")
        || !AddExtension(leaf.get(), ca.get(), NID_ext_key_usage, "serverAuth")
        || !AddExtension(leaf.get(), ca.get(), NID_subject_alt_name, names)
        || !AddExtension(leaf.get(), ca.get(), NID_authority_key_identifier, "keyid:always")
        || X509_sign(leaf.get(), caKey.get(), EVP_sha256()) == 0) {
        outError = OpenSslError("cannot make the server certificate");
        return false;
    }
    outFiles.caFile = outDir / "ca.pem";
    outFiles.certFile = outDir / "cert.pem";
    outFiles.keyFile = outDir / "key.pem";
    // The key goes first and the CA last, and the first failure stops the rest. The paths in
    // outFiles are set by then, so they are filled in even when false is returned.
    return WritePem(
               outFiles.keyFile, 0600,
               [&](FILE* out) {
                   return PEM_write_PrivateKey(
                              out, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr)
                       == 1;
               },
               outError)
        && WritePem(
            outFiles.certFile, 0644,
            [&](FILE* out) { return PEM_write_X509(out, leaf.get()) == 1; }, outError)
        && WritePem(
            outFiles.caFile, 0644, [&](FILE* out) { return PEM_write_X509(out, ca.get()) == 1; },
            outError);
}

// GenerateCertificates overwrites these files, so a caller that wants to keep them has to ask here
// first. The error code overload does not throw; a failed lookup counts as absent.
std::filesystem::path ExistingCertificateFile(const std::filesystem::path& outDir)
{
    std::error_code ec;
    for (const char* name : {"ca.pem", "cert.pem", "key.pem"}) {
        if (std::filesystem::exists(outDir / name, ec))
            return outDir / name;
    }
    return {};
}

} // namespace mirvella::server
