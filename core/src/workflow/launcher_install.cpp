#include "workflow/launcher_install.hpp"

#include <string_view>

#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "workflow/install_files.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

void remove_ignoring_errors(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

Result<void> copy_executable(const fs::path& src, const fs::path& dst) {
    if (auto copied = copy_file_creating_parents(src, dst); !copied) return copied;
    return make_executable(dst);
}

// A fresh link at `link`, or a copy of `target` when the link cannot be made.
Result<void> link_or_copy(const MakeLink& make_link, const fs::path& target, const fs::path& link) {
    remove_ignoring_errors(link);
    if (!make_link(target, link)) return {};
    return copy_executable(target, link);
}

}  // namespace

LinkMaker system_link_maker() {
    return LinkMaker{
        [](const fs::path& target, const fs::path& link) {
            std::error_code ec;
            fs::create_symlink(target, link, ec);
            return ec;
        },
        [](const fs::path& target, const fs::path& link) {
            std::error_code ec;
            fs::create_hard_link(target, link, ec);
            return ec;
        },
    };
}

Result<void> install_launcher_files(const fs::path& home, const fs::path& shim_source,
                                    const fs::path& cli_source) {
    return install_launcher_files_with(home, shim_source, cli_source, system_link_maker());
}

Result<void> install_launcher_files_with(const fs::path& home, const fs::path& shim_source,
                                         const fs::path& cli_source, const LinkMaker& links) {
    // The folders.
    if (auto made = ensure_home_dirs(home); !made) return made;
    const fs::path libexec = libexec_dir(home);
    std::error_code ec;
    fs::create_directories(libexec, ec);
    if (ec) return io_error_at(libexec, IoError{ec, {}});

    // The launcher, copied unless setup runs from the installed copy; executable either way.
    const fs::path shim = libexec / "zavlin-shim";
    if (!same_real_path(shim_source, shim)) {
        if (auto copied = copy_file_creating_parents(shim_source, shim); !copied) return copied;
    }
    if (auto made = make_executable(shim); !made) return made;

    // The command-line tool, linked to the program being installed unless it already is it
    //    (an existing link to that program included).
    const fs::path cli = cli_binary_path(home);
    if (!same_real_path(cli_source, cli)) {
        if (auto done = link_or_copy(links.symlink, cli_source, cli); !done) return done;
    }

    // The tool on PATH.
    const fs::path bin = shims_dir(home);
    if (auto done = link_or_copy(links.symlink, cli, bin / "zavlin"); !done) return done;

    // One launcher per managed command: hard links share the one installed file.
    for (const std::string_view name : sorted_managed_commands()) {
        if (auto done = link_or_copy(links.hard_link, shim, bin / name); !done) return done;
    }
    return {};
}

}  // namespace zavlin
