// MD5 through OpenSSL's EVP interface (the low-level MD5_* calls are deprecated).
#include "platform/codec/md5.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace ww::codec {
namespace {

// Computes MD5 as lower-case hex, for bytes in memory or for a file read in pieces. Both paths run
// StartDigest, the updates and FinishDigest in that order on one context, which its smart pointer
// frees. Failure is an empty string from Md5Hex but nullopt from Md5HexOfFile.
struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context StartDigest() {
  Context context(EVP_MD_CTX_new());
  // A context that cannot be started becomes null, so callers have one thing to test.
  if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) context.reset();
  return context;
}

std::optional<std::string> FinishDigest(EVP_MD_CTX* context) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3a becomes "3", then "a".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
  Context context = StartDigest();
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return {};
  return FinishDigest(context.get()).value_or(std::string{});
}

std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  Context context = StartDigest();
  if (!context) return std::nullopt;
  std::array<char, 64 * 1024> chunk{};
  while (file) {
    file.read(chunk.data(), chunk.size());
    // The last, short read fails the stream yet still delivers bytes: a 70000-byte file gives
    // 65536, then 4464, and both must be hashed.
    const std::streamsize got = file.gcount();
    if (got > 0 && EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(got)) != 1) {
      return std::nullopt;
    }
  }
  // A read error ends the loop just as the end of the file does; without this check, part of a
  // file could pass for the whole.
  if (file.bad()) return std::nullopt;
  return FinishDigest(context.get());
}

}  // namespace ww::codec
