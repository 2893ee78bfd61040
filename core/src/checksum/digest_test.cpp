/*
 * Checks the digest code against fixed expected digests: a Hasher fed whole or in pieces (an empty
 * piece included), files of several sizes hashed through sha256_file_hex and file_digest, and the
 * Io error for a file that does not exist. The DigestFile fixture writes each input into a fresh
 * temporary folder first.
 */
#include "checksum/digest.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

constexpr const char* k_abc_sha256 =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* k_abc_sha512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
// SHA-256 of one million "a": spans several read chunks.
constexpr const char* k_million_a_sha256 =
    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// m_tmp is declared before m_dir, so the folder exists before m_dir reads its path.
class DigestFile : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is hashed.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    test_support::TempDir m_tmp{"zavlin-digest"};
    fs::path m_dir = m_tmp.path();
};

TEST(Hasher, IncrementalPiecesGiveTheWholeDigest) {
    Hasher whole(DigestAlgorithm::Sha256);
    whole.update(std::string_view("abc"));
    EXPECT_EQ(to_hex(whole.finish()), k_abc_sha256);

    Hasher pieces(DigestAlgorithm::Sha512);
    for (std::string_view piece : {"a", "", "bc"}) pieces.update(piece);
    EXPECT_EQ(to_hex(pieces.finish()), k_abc_sha512);
}

TEST_F(DigestFile, HashesFilesAcrossChunks) {
    EXPECT_EQ(sha256_file_hex(write("abc", "abc")).value(), k_abc_sha256);
    // One million bytes is more than seven 128 KiB chunks (7 × 131,072 = 917,504), so the read
    // loop runs eight times and ends on a partial chunk of 82,496 bytes.
    EXPECT_EQ(sha256_file_hex(write("million", std::string(1'000'000, 'a'))).value(),
              k_million_a_sha256);
    EXPECT_EQ(to_hex(file_digest(write("abc512", "abc"), DigestAlgorithm::Sha512).value()),
              k_abc_sha512);
    // An empty file still gives a full-length digest, the one for no input, not an error.
    EXPECT_EQ(sha256_file_hex(write("empty", "")).value(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(DigestFile, MissingFileIsAnIoErrorNamingIt) {
    const fs::path missing = m_dir / "missing.tar.gz";
    auto result = sha256_file_hex(missing);
    ASSERT_FALSE(result);
    ASSERT_TRUE(result.error().is<CoreError::Io>());
    EXPECT_EQ(result.error().message(),
              "io error at " + missing.string() + ": No such file or directory");
}

}  // namespace
}  // namespace zavlin
