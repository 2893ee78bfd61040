#include "install/staging.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>

#include "install/remove_dir_tree.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view k_suffix_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names already taken are skipped; this many in a row means something else is wrong.
constexpr int k_name_attempts = 100;

std::string random_suffix(std::mt19937_64& rng) {
    std::uniform_int_distribution<std::size_t> pick(0, k_suffix_chars.size() - 1);
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += k_suffix_chars[pick(rng)];
    return suffix;
}

std::uint64_t fresh_seed() {
    std::uint64_t seed = 0;
    if (::getentropy(&seed, sizeof seed) != 0) seed = std::random_device{}();
    return seed;
}

}  // namespace

std::string staging_folder_name(RuntimeKind kind, std::string_view version,
                                std::string_view suffix) {
    std::string name = ".";
    name.append(runtime_kind_name(kind)).append("-").append(version).append("-").append(suffix);
    return name;
}

Result<StagingFolder> StagingFolder::create(const fs::path& runtimes, RuntimeKind kind,
                                            std::string_view version) {
    std::mt19937_64 rng{fresh_seed()};
    int error = EEXIST;
    for (int attempt = 0; attempt < k_name_attempts && error == EEXIST; ++attempt) {
        fs::path candidate = runtimes / staging_folder_name(kind, version, random_suffix(rng));
        if (::mkdir(candidate.c_str(), 0777) == 0) return StagingFolder(std::move(candidate));
        error = errno;
    }
    return io_error_at(runtimes, IoError::from_errno(error));
}

StagingFolder::~StagingFolder() {
    if (!m_path.empty()) (void)remove_dir_tree(m_path);
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        if (!m_path.empty()) (void)remove_dir_tree(m_path);
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

}  // namespace zavlin
