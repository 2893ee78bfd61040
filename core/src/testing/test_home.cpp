/*
 * Builds a fake user machine inside one temporary folder and runs the built programs against it as
 * child processes. The constructor makes only the user's home folder; zavlin's home fills in as
 * install, set_defaults and install_launcher write files there. Child runs take their environment
 * from env(), with extra on top, except session, which uses a fixed minimal set.
 */
#include "testing/test_home.hpp"

#include "model/home.hpp"

namespace zavlin::test_support {
namespace fs = std::filesystem;

// m_root is declared before m_user, so the temporary folder exists when this initializer reads it.
TestHome::TestHome(const std::string& user_name) : m_user(m_root / user_name) {
    fs::create_directories(m_user);
}

fs::path TestHome::home() const {
    // An empty m_zavlin_home means set_zavlin_home was never called; user "user" then gives
    // <root>/user/.zavlin.
    return m_zavlin_home.empty() ? m_user / ".zavlin" : m_zavlin_home;
}

fs::path TestHome::bin() const {
    return shims_dir(home());
}

std::map<std::string, std::string> TestHome::env() const {
    // HOME and PATH are always present. SHELL and ZAVLIN_SERVICE_BASE are left out when empty
    // rather than set empty, and ZAVLIN_HOME appears only after set_zavlin_home.
    std::map<std::string, std::string> vars = {{"HOME", m_user.native()}, {"PATH", path}};
    if (!shell.empty()) vars["SHELL"] = shell;
    if (with_shim) vars["ZAVLIN_SHIM"] = ZAVLIN_SHIM_PATH;
    if (!m_zavlin_home.empty()) vars["ZAVLIN_HOME"] = m_zavlin_home.native();
    if (!service_base.empty()) vars["ZAVLIN_SERVICE_BASE"] = service_base;
    return vars;
}

fs::path TestHome::executable(std::string_view kind, std::string_view version,
                              std::string_view command) const {
    return home() / "runtimes" / kind / version / "bin" / command;
}

fs::path TestHome::install(std::string_view kind, std::string_view version,
                           const std::vector<std::string>& commands) const {
    const fs::path dir = home() / "runtimes" / kind / version;
    // Kind and version are pasted into the JSON unescaped, so they must hold no quotes or
    // backslashes; every other field is fixed.
    write_text(
        dir / ".zavlin-meta.json",
        "{\"kind\":\"" + std::string(kind) + "\",\"version\":\"" + std::string(version) +
            "\",\"arch\":\"x64\",\"lts\":\"no\",\"source_url\":\"https://e.test/a.tgz\","
            "\"sha256\":\"ab\",\"installed_at\":\"2024-05-01T00:00:00Z\",\"bin_dir\":\"bin\"}");
    for (const std::string& command : commands) {
        // The folder may be gone by the time the script runs; pwd then prints nothing.
        write_script(executable(kind, version, command),
                     "printf '%s\\0' runtime \"$0\" \"$(pwd -P 2>/dev/null)\" \"$@\"\n"
                     "exit \"${ZAVLIN_TEST_EXIT:-0}\"\n");
    }
    return dir;
}

void TestHome::set_defaults(const std::map<std::string, std::string>& defaults) const {
    std::string members;
    // The map iterates in key order, so {node:22, bun:1} writes
    // {"defaults":{"bun":"1","node":"22"}}, replacing the whole file.
    for (const auto& [kind, request] : defaults) {
        if (!members.empty()) members += ",";
        members += "\"" + kind + "\":\"" + request + "\"";
    }
    write_text(home() / "config.json", "{\"defaults\":{" + members + "}}");
}

fs::path TestHome::folder(const fs::path& relative) const {
    const fs::path dir = m_user / relative;
    fs::create_directories(dir);
    return dir;
}

void TestHome::write_script(const fs::path& path, std::string_view body) {
    write_text(path, "#!/bin/sh\n" + std::string(body));
    // Sets mode 0755 so the script can be run through its shebang line; write_text alone gives no
    // execute bit.
    fs::permissions(path, fs::perms(0755));
}

ChildSpec TestHome::zavlin_spec(const std::vector<std::string>& args, const fs::path& cwd) const {
    ChildSpec spec;
    spec.exe = ZAVLIN_CLI_PATH;
    spec.args = args;
    spec.cwd = cwd;
    // env() returns a fresh map, so a caller may edit spec.env without changing this home.
    spec.env = env();
    return spec;
}

ChildRun TestHome::zavlin(const std::vector<std::string>& args) const {
    return run_child(zavlin_spec(args, m_user));
}

ChildRun TestHome::zavlin(const std::vector<std::string>& args, const fs::path& cwd,
                          const std::map<std::string, std::string>& extra) const {
    ChildSpec spec = zavlin_spec(args, cwd);
    // Keys in extra override the same keys from env().
    for (const auto& [key, value] : extra) spec.env[key] = value;
    return run_child(spec);
}

void TestHome::install_launcher(const std::vector<std::string>& commands) const {
    fs::create_directories(bin());
    fs::create_directories(home() / "libexec");
    for (const std::string& command : commands) {
        std::error_code ec;
        // A hard link keeps the launcher the same file as the built one; when linking fails, for
        // example across file systems, a copy is made instead.
        fs::create_hard_link(ZAVLIN_SHIM_PATH, bin() / command, ec);
        if (ec) fs::copy_file(ZAVLIN_SHIM_PATH, bin() / command);
    }
    // create_symlink throws when the link already exists, so this runs once per home.
    fs::create_symlink(ZAVLIN_CLI_PATH, home() / "libexec" / "zavlin");
}

ChildRun TestHome::launch(const std::string& command, const std::vector<std::string>& args,
                          const fs::path& cwd,
                          const std::map<std::string, std::string>& extra) const {
    ChildSpec spec;
    spec.exe = bin() / command;
    spec.argv0 = command;
    spec.args = args;
    spec.cwd = cwd;
    spec.env = env();
    // Set before extra is applied, so a test can still override ZAVLIN_DEBUG.
    spec.env["ZAVLIN_DEBUG"] = "1";
    for (const auto& [key, value] : extra) spec.env[key] = value;
    return run_child(spec);
}

ChildRun TestHome::session(const std::string& program, const std::vector<std::string>& args) const {
    ChildSpec spec;
    spec.exe = program;
    spec.args = args;
    spec.cwd = m_user;
    // None of env()'s zavlin variables reach this run, and the shell's terminal is declared dumb.
    spec.env = {{"HOME", m_user.native()}, {"PATH", "/usr/bin:/bin"}, {"TERM", "dumb"}};
    return run_child(spec);
}

}  // namespace zavlin::test_support
