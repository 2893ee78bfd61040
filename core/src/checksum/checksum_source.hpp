#pragma once
// Where the expected digest of a downloaded archive comes from.

#include <string>
#include <variant>

namespace zavlin {

// A "SHASUMS256.txt"-style list at `url` in which the line naming `file` is looked up.
struct ChecksumList {
    std::string url;
    std::string file;
};

// A file at `url` holding only the SHA-256 of `file` (a ".sha256sum" asset).
struct ChecksumFile {
    std::string url;
    std::string file;
};

// An npm integrity text: an algorithm name, "-" and a base64 digest.
struct Integrity {
    std::string text;
};

using ChecksumSource = std::variant<ChecksumList, ChecksumFile, Integrity>;

}  // namespace zavlin
