/*
 * Reads and writes the security cache, which holds two JSON documents plus a fetched-at file whose
 * modification time, not its text, gives the data's age. load_security_data reads each file if
 * present and treats JSON that does not decode as absent, but it returns any read error at once.
 * It then derives age and staleness from the given clock. write_security_cache encodes both
 * documents first and records each target's previous bytes. It then writes the files in order, and
 * if a write fails it restores the files already written, in reverse order.
 */
#include "security/cache.hpp"

#include <array>
#include <system_error>

#include "model/home.hpp"
#include "model/json_document.hpp"
#include "model/text_file.hpp"
#include "security/security_json.hpp"
#include "util/read_file.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace {

constexpr std::string_view k_eol_what = "eol cache";
constexpr std::string_view k_advisory_what = "advisory cache";

// Any error from last_write_time, such as a missing fetched-at, gives no age, and is_stale then
// treats the data as stale.
std::optional<std::chrono::nanoseconds> file_age(const std::filesystem::path& path, TimePoint now) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return age_at(file_time_to_system(modified), now);
}

// One file of the cache with the content it had before a refresh started replacing it.
struct Replacement {
    std::filesystem::path path;
    std::string_view bytes;
    std::optional<std::string> previous;  // nothing: the file did not exist
};

// Puts back what the replaced files held before; failures here are not reported, since the
// write error that caused the rollback is what the caller needs to see.
void restore(std::span<const Replacement> replaced) {
    // Works in reverse, so the most recently replaced file is restored first.
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        if (it->previous) {
            (void)write_file_atomically_or_error(it->path, *it->previous);
        } else {
            std::error_code ignored;
            std::filesystem::remove(it->path, ignored);
        }
    }
}

}  // namespace

// The bound is inclusive: an age of exactly 86400s is fresh, while 86400s plus 1ns is stale.
bool is_stale(std::optional<std::chrono::nanoseconds> age) {
    return !age || *age > std::chrono::nanoseconds(k_security_fresh_for);
}

std::optional<std::chrono::nanoseconds> age_at(TimePoint modified, TimePoint now) {
    // A modification time after now, e.g. from clock skew, gives no age, so the data reads as
    // stale.
    if (modified > now) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now - modified);
}

Result<std::string> encode_eol_cache(const std::map<RuntimeKind, Schedule>& eol) {
    return encode_json_document(eol, k_eol_what);
}

Result<std::string> encode_advisory_cache(std::span<const Advisory> advisories) {
    return encode_json_document(std::vector<Advisory>(advisories.begin(), advisories.end()),
                                k_advisory_what);
}

Result<std::map<RuntimeKind, Schedule>> decode_eol_cache(std::string_view text) {
    return decode_json_document<std::map<RuntimeKind, Schedule>>(text, k_eol_what);
}

Result<std::vector<Advisory>> decode_advisory_cache(std::string_view text) {
    return decode_json_document<std::vector<Advisory>>(text, k_advisory_what);
}

Result<SecurityData> load_security_data(const std::filesystem::path& home) {
    return load_security_data(home, system_now);
}

Result<SecurityData> load_security_data(const std::filesystem::path& home, const Clock& clock) {
    const std::filesystem::path folder = security_dir(home);
    SecurityData data;

    // The two documents; an undecodable one counts as missing.
    auto eol_text = read_text_file_if_exists(folder / k_eol_cache_name);
    // A file that exists but cannot be read ends the load here, so no partly filled data is ever
    // returned together with an error.
    if (!eol_text) return std::move(eol_text).error();
    if (*eol_text) {
        // A decode failure is dropped and leaves data.eol empty, so one bad entry empties the
        // whole document.
        if (auto eol = decode_eol_cache(**eol_text)) data.eol = std::move(*eol);
    }
    auto advisory_text = read_text_file_if_exists(folder / k_advisory_cache_name);
    if (!advisory_text) return std::move(advisory_text).error();
    if (*advisory_text) {
        if (auto advisories = decode_advisory_cache(**advisory_text))
            data.advisories = std::move(*advisories);
    }

    // The time of the last refresh, as written.
    const std::filesystem::path fetched_at = folder / k_fetched_at_name;
    auto fetched_text = read_text_file_if_exists(fetched_at);
    if (!fetched_text) return std::move(fetched_text).error();
    // Kept as trimmed text and never parsed, so a malformed timestamp still loads.
    if (*fetched_text) data.fetched_at = std::string(trim(**fetched_text));

    // The age comes from the file's modification time, not from its content.
    data.age = file_age(fetched_at, clock());
    data.stale = is_stale(data.age);
    return data;
}

Result<void> write_security_cache(const std::filesystem::path& home,
                                  const std::map<RuntimeKind, Schedule>& eol,
                                  std::span<const Advisory> advisories,
                                  std::string_view fetched_at) {
    const std::filesystem::path folder = security_dir(home);
    auto eol_text = encode_eol_cache(eol);
    if (!eol_text) return std::move(eol_text).error();
    auto advisory_text = encode_advisory_cache(advisories);
    if (!advisory_text) return std::move(advisory_text).error();

    // fetched-at is written last, so the timestamp that sets the age only moves forward after both
    // documents are in place.
    std::array<Replacement, 3> files = {
        Replacement{folder / k_eol_cache_name, *eol_text, std::nullopt},
        Replacement{folder / k_advisory_cache_name, *advisory_text, std::nullopt},
        Replacement{folder / k_fetched_at_name, fetched_at, std::nullopt},
    };
    // Nothing is replaced that could not be put back.
    for (Replacement& file : files) {
        // Every previous content is read before anything is written, so a read error aborts with
        // the cache untouched.
        auto previous = read_file_if_exists(file.path);
        if (!previous) return io_error_at(file.path, std::move(previous).error());
        file.previous = std::move(*previous);
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
        auto written = write_file_atomically_or_error(files[index].path, files[index].bytes);
        if (!written) {
            // first(index) covers only the files written before the failing one. For example, a
            // failure at fetched-at (index 2) restores advisories.json and then eol.json, and the
            // failed target itself is not touched.
            restore(std::span(files).first(index));
            return std::move(written).error();
        }
    }
    return {};
}

}  // namespace zavlin
