#include "testing/zavlin_home.hpp"

namespace zavlin::testing {
namespace fs = std::filesystem;

ZavlinHome::ZavlinHome()
    : m_root("zavlin-road"), m_user(m_root / "user"), m_home(m_user / ".zavlin") {
    fs::create_directories(m_home);
}

fs::path ZavlinHome::executable(std::string_view kind, std::string_view version,
                                std::string_view command) const {
    return m_home / "runtimes" / kind / version / "bin" / command;
}

fs::path ZavlinHome::install(std::string_view kind, std::string_view version,
                             const std::vector<std::string>& commands) {
    const fs::path dir = m_home / "runtimes" / kind / version;
    write_text(
        dir / ".zavlin-meta.json",
        "{\"kind\":\"" + std::string(kind) + "\",\"version\":\"" + std::string(version) +
            "\",\"arch\":\"x64\",\"lts\":\"no\",\"source_url\":\"https://e.test/a.tgz\","
            "\"sha256\":\"ab\",\"installed_at\":\"2024-05-01T00:00:00Z\",\"bin_dir\":\"bin\"}");
    for (const std::string& command : commands) {
        const fs::path script = executable(kind, version, command);
        write_text(script,
                   "#!/bin/sh\n"
                   "printf '%s\\0' runtime \"$0\" \"$(pwd -P)\" \"$@\"\n"
                   "exit \"${ZAVLIN_TEST_EXIT:-0}\"\n");
        fs::permissions(script, fs::perms(0755));
    }
    return dir;
}

void ZavlinHome::set_defaults(const std::map<std::string, std::string>& defaults) const {
    std::string members;
    for (const auto& [kind, request] : defaults) {
        if (!members.empty()) members += ",";
        members += "\"" + kind + "\":\"" + request + "\"";
    }
    write_text(m_home / "config.json", "{\"defaults\":{" + members + "}}");
}

fs::path ZavlinHome::folder(const fs::path& relative) const {
    const fs::path dir = m_user / relative;
    fs::create_directories(dir);
    return dir;
}

std::map<std::string, std::string> ZavlinHome::env() const {
    return {{"HOME", m_user.native()}, {"PATH", "/usr/bin:/bin"}};
}

ChildRun ZavlinHome::zavlin(const std::vector<std::string>& args, const fs::path& cwd,
                            const std::map<std::string, std::string>& extra) const {
    ChildSpec spec{.exe = ZAVLIN_CLI_PATH,
                   .argv0 = std::nullopt,
                   .args = args,
                   .cwd = cwd,
                   .env = env(),
                   .remove_cwd = false};
    for (const auto& [key, value] : extra) spec.env[key] = value;
    return run_child(spec);
}

}  // namespace zavlin::testing
