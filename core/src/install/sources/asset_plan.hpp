#pragma once
// What the install pipeline fetches and unpacks for one release and architecture.

#include <string>

#include "checksum/checksum_source.hpp"
#include "install/archive_format.hpp"
#include "install/sources/remote_release.hpp"
#include "model/platform.hpp"

namespace zavlin {

struct AssetPlan {
    ChecksumSource checksum;        // where the expected digest comes from
    std::string url;                // download address of the archive
    std::string file_name;          // stored name while installing; label of messages
    unsigned strip_components = 0;  // leading path components dropped when unpacking
    Arch arch = Arch::x64;          // architecture of the build downloaded
    ArchiveFormat format = ArchiveFormat::TarGz;
};

struct ResolvedRelease {
    AssetPlan plan;
    RemoteRelease release;
    bool rosetta = false;  // an arm64 request answered with an x64 build
};

}  // namespace zavlin
