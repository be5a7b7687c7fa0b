// MD5 hex digests of strings and files against the published test vectors.
#include "platform/codec/md5.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace ww::codec {
namespace {

// Checks Md5Hex against a table of known digests, then uses it as the reference for Md5HexOfFile.
// The file tests share a fixture that makes a scratch folder before each test and removes it with
// its contents afterwards. A file that cannot be read must give nullopt, which keeps it distinct
// from an empty file, whose digest is valid.
struct Vector {
  const char* input;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesRfc1321Vectors) {
  for (const Vector& v : kRfc1321) EXPECT_EQ(Md5Hex(v.input), v.digest) << '"' << v.input << '"';
}

TEST(Md5, HashesEmbeddedNulBytes) {
  // The explicit length matters: taken as a C string, "\0" would be empty and hash to the first
  // digest in the table.
  EXPECT_EQ(Md5Hex(std::string_view("\0", 1)), "93b885adfe0da089cdf634904fd59f71");
}

class Md5File : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("ww_md5_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned for reading.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(Md5File, AgreesWithInMemoryDigestAcrossChunkBoundaries) {
  // Larger than one read chunk and not a multiple of it, with every byte value present.
  std::string bytes;
  // 7 is odd, so i * 7 modulo 256 passes through all 256 byte values in every run of 256 bytes.
  for (int i = 0; i < 200'000; ++i) bytes.push_back(static_cast<char>((i * 7) & 0xff));
  EXPECT_EQ(Md5HexOfFile(Write("big.bin", bytes)), Md5Hex(bytes));
  EXPECT_EQ(Md5HexOfFile(Write("empty.bin", "")), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Md5File, MissingFileOrFolderGivesNullopt) {
  EXPECT_EQ(Md5HexOfFile(dir_ / "absent"), std::nullopt);
  // On POSIX a folder can be opened for reading and fail only at the read, so this is a different
  // failure from the absent file.
  EXPECT_EQ(Md5HexOfFile(dir_), std::nullopt);
}

}  // namespace
}  // namespace ww::codec
