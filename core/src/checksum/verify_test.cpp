/*
 * Runs verify_download over a table of cases, each a way the published text or integrity value can
 * be written, against a file holding "abc" whose SHA-256 is passed in as the actual digest. Each
 * case either verifies or must fail with a given error tag and exact message. A second test checks
 * that an Integrity source whose file is gone gives an Io error.
 */
#include "checksum/verify.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// The downloaded file holds "abc" in every case.
constexpr const char* k_sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// The same SHA-256 digest as k_sha256, in base64 with its "=" padding, as integrity values carry
// it.
constexpr const char* k_sha256_b64 = "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=";
constexpr const char* k_sha512_b64 =
    "3a81oZNherrMQXNJriBBMRLm+k6JqX6iCp7u5ktV05ohkpkqJ0/BqDa6PCOj/uu9RU1EI2Q86A4qmslPpUyknw==";
// A well-formed 64-digit hex digest that is not the file's: the published value in tampered cases
// and filler on lines naming other files.
constexpr const char* k_other = "0000000000000000000000000000000000000000000000000000000000000000";
constexpr const char* k_file = "node-v22.11.0-darwin-arm64.tar.gz";
constexpr const char* k_url = "https://example.test/v22.11.0/SHASUMS256.txt";

// Rebuilds the exact ChecksumMismatch text that core_error.cpp formats, so that wording lives in
// both places.
std::string mismatch(const std::string& expected, const std::string& actual) {
    return std::string("checksum mismatch for ") + k_file + "\n  expected sha256: " + expected +
           "\n  actual   sha256: " + actual +
           "\nThe download was discarded. This may indicate a corrupted transfer or a compromised "
           "mirror.";
}

const std::string k_missing = std::string("checksum for `") + k_file + "` was not published in " +
                              k_url + "; refusing to install unverified bytes";

// Goes through unsigned char because passing a negative char to std::toupper is undefined.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class VerifyDownload : public ::testing::Test {
protected:
    // Each test writes a fresh "abc" file under the download's name, so cases that hash it again
    // see the same bytes.
    void SetUp() override {
        m_file = m_dir / k_file;
        std::ofstream(m_file, std::ios::binary) << "abc";
    }
    test_support::TempDir m_tmp{"zavlin-verify"};
    fs::path m_dir = m_tmp.path();
    fs::path m_file;
};

TEST_F(VerifyDownload, ChecksAgainstEachSource) {
    struct Case {
        const char* name;
        ChecksumSource source;
        std::string text;
        std::string error;  // empty: verified
        std::size_t tag = 0;
    };
    // Tags are read from CoreErrors built around default values, so the table does not depend on
    // each alternative's index in the variant.
    const std::size_t archive_tag = CoreError(CoreError::Archive{}).tag();
    const std::size_t mismatch_tag = CoreError(CoreError::ChecksumMismatch{}).tag();
    const std::size_t missing_tag = CoreError(CoreError::ChecksumMissing{}).tag();
    const ChecksumList list{k_url, k_file};
    const ChecksumFile single{k_url, k_file};
    const std::string line = std::string(k_sha256) + "  " + k_file + "\n";
    // A "**" before the name and a CRLF ending still match because every leading "*" is dropped; a
    // blank line and a digest without a name are skipped; the first line naming the file decides
    // even when a later one would match; "./name" and "name.sig" do not name the file and give
    // ChecksumMissing; integrity values must match letter case and padding exactly.
    const Case cases[] = {
        {"list match", list, std::string(k_other) + "  other.tar.gz\n" + line, ""},
        {"list binary marker", list, std::string(k_sha256) + " **" + k_file + "\r\n", ""},
        {"list upper case", list, upper(k_sha256) + "  " + k_file, ""},
        {"list short lines skipped", list, "\n" + std::string(k_other) + "\n" + line, ""},
        {"list first line wins", list, std::string(k_other) + "  " + k_file + "\n" + line,
         mismatch(k_other, k_sha256), mismatch_tag},
        {"list tampered", list, std::string(k_other) + "  " + k_file + "\n",
         mismatch(k_other, k_sha256), mismatch_tag},
        {"list without the file", list, std::string(k_sha256) + "  " + k_file + ".sig\n", k_missing,
         missing_tag},
        {"list name must be exact", list, std::string(k_sha256) + "  ./" + k_file + "\n", k_missing,
         missing_tag},
        {"file digest and name", single, std::string(k_sha256) + "  " + k_file + "\n", ""},
        {"file digest alone, upper", single, upper(k_sha256), ""},
        {"file tampered", single, k_other, mismatch(k_other, k_sha256), mismatch_tag},
        {"file 63 digits", single, std::string(k_sha256).substr(1), k_missing, missing_tag},
        {"file not hex", single, "g" + std::string(k_sha256).substr(1), k_missing, missing_tag},
        {"file empty", single, "  \n", k_missing, missing_tag},
        {"integrity sha512", Integrity{std::string("sha512-") + k_sha512_b64}, "", ""},
        {"integrity sha256", Integrity{std::string("sha256-") + k_sha256_b64}, "", ""},
        {"integrity letter case", Integrity{std::string("sha512-") + upper(k_sha512_b64)}, "",
         mismatch(std::string("sha512-") + upper(k_sha512_b64),
                  std::string("sha512-") + k_sha512_b64),
         mismatch_tag},
        {"integrity without padding",
         Integrity{"sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0"}, "",
         mismatch("sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0",
                  std::string("sha256-") + k_sha256_b64),
         mismatch_tag},
        {"integrity sha1 hex", Integrity{"sha1-hex-a9993e364706816aba3e25717850c26c9cd0d89d"}, "",
         std::string("archive error while unpacking ") + k_file +
             ": unsupported integrity algorithm `sha1`",
         archive_tag},
        {"integrity bare word", Integrity{"sha512"}, "",
         std::string("archive error while unpacking ") + k_file +
             ": malformed integrity value `sha512`",
         archive_tag},
    };
    for (const auto& c : cases) {
        // Every case passes k_sha256 as the actual digest; Integrity cases ignore it and the empty
        // text, and hash m_file instead.
        auto result = verify_download(c.source, m_file, k_file, c.text, k_sha256);
        if (c.error.empty()) {
            EXPECT_TRUE(result) << c.name << ": " << result.error().message();
        } else {
            // ASSERT ends the test here, so the next lines never read error() of a result that
            // verified.
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().tag(), c.tag) << c.name;
            EXPECT_EQ(result.error().message(), c.error) << c.name;
        }
    }
}

// Integrity is the one source that opens the file, so a missing file shows up as file_digest's Io
// error rather than a checksum error.
TEST_F(VerifyDownload, IntegrityOfAMissingFileIsAnIoError) {
    const fs::path missing = m_dir / "gone.tgz";
    auto result = verify_download(Integrity{std::string("sha512-") + k_sha512_b64}, missing,
                                  "gone.tgz", "", k_sha256);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<CoreError::Io>());
}

}  // namespace
}  // namespace zavlin
