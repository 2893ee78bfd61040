/*
 * Builds a folder tree with declarations and faulty files at several depths, resolves each case
 * once with a fresh cache as the reference, then resolves every case four times at once through
 * one shared cache. The shared answers must match the reference kind by kind, each warning must
 * come out exactly once across all shared resolutions, and the read observer must see each file
 * read once.
 */
#include "model/version_file_cache.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>

#include "model/dir_resolution.hpp"
#include "testing/temp_dir.hpp"
#include "util/parallel_for.hpp"
#include "util/path_compare.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

// One kind's answer in full, its source path exactly as written.
std::string describe(const KindResolution& r) {
    std::string out(runtime_kind_name(r.kind));
    if (const Declaration* d = r.declaration()) {
        out += " `" + d->declared + "` " + std::string(source_kind_label(d->source_kind));
        // The source path is added only when the declaration has one, so two answers describe
        // differently whenever either the declaration or the result differs.
        if (d->source) out += " " + d->source->native();
    }
    if (const auto* ok = r.resolved()) return out + " -> " + version_to_string(ok->version);
    if (const auto* bad = r.unresolved()) return out + " unresolved " + bad->problem.value_or("");
    return out + " undeclared";
}

// A warning as "file: message", the file relative to `root` and in its components' form.
std::string describe(const FileWarning& w, const fs::path& root) {
    // Normalizing first lets a warning reached through "home/code//e" and one reached through
    // "home/code/e/." compare as the same text; a path outside root is kept whole.
    const std::string file = normal_path_text(w.file.native());
    const std::string prefix = root.native() + "/";
    return (file.starts_with(prefix) ? file.substr(prefix.size()) : file) + ": " + w.message;
}

TEST(VersionFileCache, SharedByThreadsItAnswersAsFreshCachesAndReadsEachFileOnce) {
    // Declarations and faulty files at several levels; "home" is the user's home, where walks
    // stop. home/other declares every kind, so nothing above it is reached from there.
    TempDir tmp;
    write_text(tmp / ".nvmrc", "18\n");
    write_text(tmp / "home/.tool-versions", "bun 1\nnodejs 18\n");
    write_text(tmp / "home/code/.zavlinrc", "node 20\nruby 3\n");
    write_text(tmp / "home/code/a/package.json",
               R"({"engines": {"node": "x y"}, "packageManager": "npm@10"})");
    write_text(tmp / "home/code/a/b/.nvmrc", "# only a comment\n");
    write_text(tmp / "home/code/a/b/c/.bun-version", "1\n");
    fs::create_directories(tmp / "home/code/a/b/c/d");
    write_text(tmp / "home/code/e/package.json", "[]");
    // A named pipe stands in place of .node-version, which the expected warning reports as skipped
    // for not being a regular file.
    ASSERT_EQ(::mkfifo((tmp / "home/code/e/.node-version").c_str(), 0600), 0);
    write_text(tmp / "home/other/.zavlinrc", "node 18\nbun 1\ndeno 1\npnpm 9\nyarn 4\n");
    write_text(tmp / "home/other/package.json", "[]");
    fs::create_directories(tmp / "home/other/sub");

    InstalledIndex index;
    for (const auto& [kind, version] :
         {std::pair{RuntimeKind::node, "20.11.0"}, std::pair{RuntimeKind::node, "18.20.0"},
          std::pair{RuntimeKind::bun, "1.1.0"}, std::pair{RuntimeKind::deno, "1.40.0"},
          std::pair{RuntimeKind::pnpm, "9.1.0"}, std::pair{RuntimeKind::yarn, "4.0.0"}})
        index[kind].push_back({*parse_version(version), std::nullopt});
    const DirResolver resolver(tmp / "home", index, {{RuntimeKind::yarn, "4"}});

    const std::string empty_nvmrc = "home/code/a/b/.nvmrc: file is empty";
    const std::string npm =
        "home/code/a/package.json: `packageManager` names an unmanaged tool `npm`";
    const std::string ruby = "home/code/.zavlinrc: line 2: unknown runtime `ruby`";
    const std::string pipe =
        "home/code/e/.node-version: skipped: not a regular file (a named pipe)";
    const std::string not_object = "home/code/e/package.json: top level value is not an object";
    struct Case {
        std::string dir;                    // below the temporary folder, spelled as a caller may
        std::vector<std::string> warnings;  // what a fresh resolution warns of, in order
    };
    // Walks go nearest folder first, so b's empty .nvmrc is warned of before a's package.json and
    // code's .zavlinrc; the odd spellings (double slash, trailing slash, ".", "..") must give the
    // same warnings as their plain forms, and "a/b/c/d/.." warns as a/b/c does.
    const Case cases[] = {
        {"home/code/a/b/c/d", {empty_nvmrc, npm, ruby}},
        {"home/code/a/b/c", {empty_nvmrc, npm, ruby}},
        {"home/code/a/b/", {empty_nvmrc, npm, ruby}},
        {"home/code/a", {npm, ruby}},
        {"home/code//e", {pipe, not_object, ruby}},
        {"home/code/e/.", {pipe, not_object, ruby}},
        {"home/code/a/b/c/d/..", {empty_nvmrc, npm, ruby}},
        {"home/other", {}},
        {"home/other/sub", {}},
        {"home", {}},
    };
    // Joined as text rather than with operator/ so each case's spelling reaches the resolver
    // unchanged.
    const auto dir_of = [&](const Case& c) { return fs::path(tmp.path().native() + "/" + c.dir); };

    // Fresh resolutions, one cache each.
    std::vector<DirResolution> fresh;
    std::set<std::string> fresh_warnings;
    for (const Case& c : cases) {
        // With no cache argument each call gets its own, so this is the reference answer.
        fresh.push_back(resolve_dir_runtimes(resolver, dir_of(c)).value());
        std::vector<std::string> warnings;
        for (const FileWarning& w : fresh.back().warnings)
            warnings.push_back(describe(w, tmp.path()));
        EXPECT_EQ(warnings, c.warnings) << c.dir;
        // A set, so a warning that several cases share, such as the ruby line, is kept once.
        fresh_warnings.insert(warnings.begin(), warnings.end());
    }

    // The same folders, each four times, through one cache on several threads.
    std::mutex mutex;
    std::map<std::string, int> reads;
    // The observer runs on the worker threads, so the count is taken under a lock.
    VersionFileCache shared([&](const fs::path& file) {
        std::lock_guard lock(mutex);
        ++reads[file.native()];
    });
    const std::size_t n = std::size(cases);
    // Index i resolves case i % n, so every case runs four times, the copies spread over threads.
    std::vector<DirResolution> got(4 * n);
    parallel_for(got.size(), [&](std::size_t i) {
        got[i] = resolve_dir_runtimes(resolver, dir_of(cases[i % n]), shared).value();
    });
    std::multiset<std::string> shared_warnings;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const DirResolution& expected = fresh[i % n];
        EXPECT_EQ(got[i].dir, expected.dir);
        ASSERT_EQ(got[i].runtimes.size(), expected.runtimes.size());
        for (std::size_t k = 0; k < expected.runtimes.size(); ++k)
            EXPECT_EQ(describe(got[i].runtimes[k]), describe(expected.runtimes[k]))
                << cases[i % n].dir;
        for (const FileWarning& w : got[i].warnings)
            shared_warnings.insert(describe(w, tmp.path()));
    }
    // Each file's warnings are told once, by whichever resolution reached it first.
    EXPECT_EQ(shared_warnings,
              std::multiset<std::string>(fresh_warnings.begin(), fresh_warnings.end()));
    // Without this the count check below would pass vacuously if the observer were never called.
    ASSERT_FALSE(reads.empty());
    for (const auto& [file, count] : reads) EXPECT_EQ(count, 1) << file;
}

}  // namespace
}  // namespace zavlin
