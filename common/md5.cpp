/*
 * Computes MD5 digests through OpenSSL's EVP interface and renders them as upper-case hex;
 * MD5Tekstu hashes one buffer, while MD5Pliku streams a file in 64 KiB reads through the same
 * incremental Md5 object.
 */
#include "common/md5.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>
#include <system_error>

namespace tamrisk {
namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Incremental MD5; an empty final() means the library failed somewhere.
class Md5 {
public:
    Md5() : ctx_(EVP_MD_CTX_new()) {
        // ok_ records the first failure; once it is false, update skips its call and final returns
        // the empty text.
        ok_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) == 1;
    }
    void update(const void* data, size_t size) {
        if (ok_ && size > 0) ok_ = EVP_DigestUpdate(ctx_.get(), data, size) == 1;
    }
    std::string final() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length) != 1) return {};
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out;
        out.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            // High nibble first, so byte 0xA5 becomes "A5".
            out.push_back(kHex[digest[i] >> 4]);
            out.push_back(kHex[digest[i] & 0x0F]);
        }
        return out;
    }

private:
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> ctx_;
    bool ok_ = false;
};

}  // namespace

std::string MD5Tekstu(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    return md5.final();
}

std::string MD5Pliku(const std::filesystem::path& file) {
    std::error_code ec;
    // exists with an error code returns false when the status cannot be read, so that case also
    // gives "1" rather than the empty text.
    if (!std::filesystem::exists(file, ec)) return "1";
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) return {};
    Md5 md5;
    std::array<unsigned char, 64 * 1024> buffer{};
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        md5.update(buffer.data(), n);
        // A short read means end of file or an error; ferror tells them apart, so a read error
        // yields the empty text rather than a partial digest.
        if (n < buffer.size()) {
            if (std::ferror(in.get())) return {};
            break;
        }
    }
    return md5.final();
}

}  // namespace tamrisk
