/*
 * Signs a request address with a salted SHA-256 digest. HttpUtil::signUri picks out the path and
 * query and the start of the body, REST_sign hashes them together with the configured salt, and
 * the Base64 text of the digest is appended as the last query parameter. If signing fails, the
 * address still goes back to the caller, with an empty "sign" value.
 */
#include "service/rest_sign.h"
#include "service/http_util.h"
#include "service/public_util.h"

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"

#include <openssl/evp.h>

#include <atomic>
#include <memory>

namespace sprout {

namespace {

constexpr size_t kSignedBodyBytes = 100;

}

int REST_sign(const uint8_t* path, int64_t pathLength, const uint8_t* body, int64_t bodyLength,
              std::string* digest)
{
    if (!path || pathLength <= 0 || !digest)
        return -1;
    // Pointer and length must agree: no body is null with 0, and a body needs at least one byte.
    if ((body && bodyLength <= 0) || (!body && bodyLength != 0))
        return -1;
    std::optional<std::string> salt = platform::Settings::shared().value("signSalt");
    if (!salt || salt->empty()) {
        static std::atomic<bool> s_warned { false };
        // exchange returns the previous value, so one thread logs this once per process, however
        // many requests follow.
        if (!s_warned.exchange(true))
            platform::NSLog("The signature salt is not configured (setting \"signSalt\"); requests go out unsigned.");
        return -1;
    }

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    // The order path, salt, body is part of the signature; changing it changes every digest.
    // *digest is written only after all steps succeed.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1
        || EVP_DigestUpdate(context.get(), path, static_cast<size_t>(pathLength)) != 1
        || EVP_DigestUpdate(context.get(), salt->data(), salt->size()) != 1
        || (body && EVP_DigestUpdate(context.get(), body, static_cast<size_t>(bodyLength)) != 1)
        || EVP_DigestFinal_ex(context.get(), out, &outLength) != 1)
        return -1;
    digest->assign(reinterpret_cast<const char*>(out), outLength);
    return 0;
}

std::string HttpUtil::signUri(std::string_view uri, std::string_view body)
{
    // The signature covers what follows "://host:port", so the same request
    // signs alike whichever host serves it.
    std::string_view signingText = uri;
    if (size_t scheme = uri.find("://"); scheme != std::string_view::npos) {
        size_t pathStart = uri.find('/', scheme + 3);
        signingText = pathStart == std::string_view::npos ? std::string_view() : uri.substr(pathStart);
    }
    // A 250-byte body contributes its first 100 bytes, a shorter one all of them.
    std::string_view signedBody = body.substr(0, kSignedBodyBytes);

    std::string digest;
    std::string signature;
    // An empty body is passed as null because REST_sign rejects a pointer with length 0.
    int status = REST_sign(reinterpret_cast<const uint8_t*>(signingText.data()), static_cast<int64_t>(signingText.size()),
                           signedBody.empty() ? nullptr : reinterpret_cast<const uint8_t*>(signedBody.data()),
                           static_cast<int64_t>(signedBody.size()), &digest);
    if (status == 0)
        signature = PublicUtil::base64StringFromData(digest);

    std::string signedUri(uri);
    // Added after hashing, so the signature does not cover itself.
    signedUri += uri.find('?') == std::string_view::npos ? "?sign=" : "&sign=";
    signedUri += signature;
    return signedUri;
}

}
