/*
 * Checks the minisign code against a known answer made by the minisign tool in both signature
 * forms, against files written by TestSigner, and against tables of damaged inputs whose exact
 * error text is compared. verify_text reduces each check to one string, empty on success, so each
 * case is a single comparison.
 */
#include "update/minisign.hpp"

#include <gtest/gtest.h>

#include <string>

#include "update/testing/test_signer.hpp"

namespace zavlin {
namespace {

using test_support::TestSigner;

// Made with minisign 0.11 (`minisign -G -W`, then `minisign -S -t ...`, and `-S -l` for the
// legacy form), so the checks below are against the real tool's output.
constexpr std::string_view k_tool_key =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQ0JDQTdFMUE2REM5NjBGClJXUVBsdHltNGFlOERG"
    "VU8veDBGWExvYndyQTMyMk1EeXRaMFgycmp3N0VFMkJPWkQ1anM4akliCg==";
constexpr std::string_view k_tool_file = "zavlin known-answer file\n";
constexpr std::string_view k_tool_signature =
    "untrusted comment: signature from minisign secret key\n"
    "RUQPltym4ae8DIHf74EOQnq+DLOXmXgvqaEqgTkNZfnVkkdsnMm+6YT/WlPgJQS9/"
    "Kmt+LftsCXFrhl+YdZtpKXkEmQkfd8GSw4=\n"
    "trusted comment: version:0.2.0 file:kat.txt\n"
    "v2Bk9fyEhGAOUdB7r+7FR0a0WVnSoCd0rQOKfP9t6Z8AtXcU9DKew4+9mktLVARa8aQ88wSQUgW0ek5zIeGIDA==\n";
constexpr std::string_view k_tool_legacy_signature =
    "untrusted comment: signature from minisign secret key\n"
    "RWQPltym4ae8DGCOzO9kSgAI1pnziGet0Qi+D4w1Ym6nA9TIrkF43xTJ/yUhj40ZiQg7UGoDLLQnNubd9PfKUGl24+e/"
    "OOt91AQ=\n"
    "trusted comment: version:0.2.0 file:kat.txt\n"
    "Soq6+oTIEvtAAIe+opU7xsLZC6khNP7wFM8q8zvnW6e4iJLpBOa9aTbWEwGlymzW/nCNK3lNZLrlkLU7IHn5DQ==\n";

// The error text of a check of `content` against `signature_text` with `key_setting`; empty
// when it verifies.
std::string verify_text(std::string_view key_setting, std::string_view signature_text,
                        std::string_view content) {
    // Both are parsed before either error is returned, so a bad key setting is reported ahead of a
    // bad signature.
    auto key = parse_minisign_public_key(key_setting);
    auto signature = parse_minisign_signature(signature_text);
    if (!key) return key.error().message();
    if (!signature) return signature.error().message();
    auto verified = verify_minisign(*key, *signature, content);
    return verified ? std::string() : verified.error().message();
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // Replaces only the first occurrence; if `from` is absent, find gives npos and replace throws
    // std::out_of_range, so a mistyped case fails the test loudly.
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(Minisign, VerifiesWhatTheMinisignToolSigned) {
    // The default BLAKE2b form and the legacy form must both verify the same file with the same
    // key.
    for (std::string_view signature_text : {k_tool_signature, k_tool_legacy_signature}) {
        EXPECT_EQ(verify_text(k_tool_key, signature_text, k_tool_file), "") << signature_text;
    }
    auto key = parse_minisign_public_key(k_tool_key);
    ASSERT_TRUE(key);
    // The key id as 16 upper-case digits, the form the mismatch message prints.
    EXPECT_EQ(minisign_key_id_text(key->key_id), "0CBCA7E1A6DC960F");
    auto signature = parse_minisign_signature(k_tool_signature);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->trusted_comment, "version:0.2.0 file:kat.txt");
    EXPECT_EQ(signature->algorithm, MinisignSignature::Algorithm::ed25519_blake2b);
}

TEST(Minisign, RefusesWhatWasNotSignedByTheKey) {
    const TestSigner other;
    // A signature over the same file by another TestSigner.
    const std::string other_signature = other.sign(k_tool_file, "version:0.2.0");
    // Each case breaks one check: a changed content byte fails the file signature in either form,
    // an edited trusted comment passes that check but fails the global one, and a foreign key id
    // stops at the id comparison. The foreign signer's expected id text is taken from its own
    // parsed signature, so the case does not depend on which key TestSigner holds.
    const struct {
        const char* name;
        std::string signature;
        std::string content;
        std::string error;
    } cases[] = {
        {"a flipped byte", std::string(k_tool_signature), "zavlin known-answer filf\n",
         "the update's signature does not verify: the download is damaged or was altered"},
        {"a flipped byte, legacy form", std::string(k_tool_legacy_signature),
         "Zavlin known-answer file\n",
         "the update's signature does not verify: the download is damaged or was altered"},
        {"an edited trusted comment",
         replaced(std::string(k_tool_signature), "version:0.2.0", "version:0.3.0"),
         std::string(k_tool_file),
         "the trusted comment of the update's signature does not verify: the signature was "
         "altered"},
        {"another key", other_signature, std::string(k_tool_file),
         "the update is signed with the key " +
             minisign_key_id_text(parse_minisign_signature(other_signature)->key_id) +
             ", but this build trusts only the key 0CBCA7E1A6DC960F"},
        {"another key whose id has a leading zero",
         replaced(std::string(k_tool_signature), "RUQPltym", "RUQQltym"), std::string(k_tool_file),
         "the update is signed with the key 0CBCA7E1A6DC9610, but this build trusts only the key "
         "0CBCA7E1A6DC960F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verify_text(k_tool_key, c.signature, c.content), c.error) << c.name;
    }
}

TEST(Minisign, TestSignerWritesWhatTheVerifierAccepts) {
    const TestSigner signer;
    // Both signing modes must verify with the signer's own key setting over the same content.
    for (auto mode : {TestSigner::Mode::prehashed, TestSigner::Mode::legacy}) {
        EXPECT_EQ(verify_text(signer.public_key_setting(),
                              signer.sign("data", "version:1.0.0", mode), "data"),
                  "");
    }
}

TEST(Minisign, ReadsKeySettingsStrictly) {
    // A bare key line, decodable base64 on its own, used below to build settings that are wrong in
    // one way each.
    const std::string key_line = "RWQPltym4ae8DFUO/x0FXLobwrA322MDytZ0X2rjw7EE2BOZD5js8jIb";
    // Leading spaces and a trailing newline are trimmed and accepted; dropping the first character
    // breaks the base64; the bare key line is not a two-line file; dropping four characters
    // removes three bytes, leaving the key line short of 42; the RWQ edit makes the key fail the
    // "Ed" test; and a first line without "untrusted comment: " is refused.
    const struct {
        std::string setting;
        const char* error;  // empty: accepted
    } cases[] = {
        {"  " + std::string(k_tool_key) + "\n", ""},
        {std::string(k_tool_key).substr(1), "it is not base64 text"},
        {key_line, "it does not encode a minisign public-key file"},
        {test_support::base64_text("untrusted comment: x\n" + key_line.substr(4) + "\n"),
         "its key line is not the base64 text of a minisign key"},
        {test_support::base64_text("untrusted comment: x\n" + replaced(key_line, "RWQ", "RWM") +
                                   "\n"),
         "it is not an Ed25519 key"},
        {test_support::base64_text("comment: x\n" + key_line + "\n"),
         "it does not encode a minisign public-key file"},
    };
    for (const auto& c : cases) {
        auto key = parse_minisign_public_key(c.setting);
        const std::string error = key ? "" : key.error().message();
        // An empty expected error marks a setting that must be accepted.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.setting;
        } else {
            EXPECT_EQ(error, std::string("the update key of this build is not valid: ") + c.error)
                << c.setting;
        }
    }
}

TEST(Minisign, ReadsSignatureFilesStrictly) {
    const std::string good(k_tool_signature);
    // CR LF line ends and two trailing empty lines are accepted; cutting the last line, adding a
    // fifth or renaming a prefix breaks the four-line shape; a "!" is not base64, and dropping the
    // last four characters leaves the line short of 74 bytes; the RVQP edit gives neither
    // algorithm; and a global line one character short fails its own check.
    const struct {
        std::string text;
        const char* error;  // empty: accepted
    } cases[] = {
        {replaced(good, "\n", "\r\n") + "\n\n", ""},
        {good.substr(0, good.rfind("v2Bk")), "it is not the text of a minisign signature file"},
        {replaced(good, "untrusted comment: ", "comment: "),
         "it is not the text of a minisign signature file"},
        {replaced(good, "trusted comment: version", "trusted: version"),
         "it is not the text of a minisign signature file"},
        {good + "one more line\n", "it is not the text of a minisign signature file"},
        {replaced(good, "RUQPltym", "RUQPlty!"),
         "its signature line is not the base64 text of a minisign signature"},
        {replaced(good, "Sw4=", ""),
         "its signature line is not the base64 text of a minisign signature"},
        {replaced(good, "RUQP", "RVQP"),
         "its algorithm is neither Ed25519 nor Ed25519 over BLAKE2b-512"},
        {replaced(good, "v2Bk", "v2B"),
         "its last line is not the base64 text of a global signature"},
    };
    for (const auto& c : cases) {
        auto signature = parse_minisign_signature(c.text);
        const std::string error = signature ? "" : signature.error().message();
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_EQ(error, std::string("the update's signature is not valid: ") + c.error)
                << c.text;
        }
    }
}

}  // namespace
}  // namespace zavlin
