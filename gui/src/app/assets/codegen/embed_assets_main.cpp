// zavlin_embed_assets: writes the C++ source of a compiled-in asset table.
//
//   zavlin_embed_assets <output.cpp> <header> <function> <hashed-key> <folder> <file>...
//
// Every file (a path inside <folder>) becomes an asset keyed by "/" and that path. <hashed-key>
// names the asset whose policy hash every HTML page receives ("/app.js"), or is empty for none.
// The output is written to a temporary file and renamed, so a failed run leaves no half table.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/assets/codegen/asset_codegen.hpp"
#include "util/read_file.hpp"

namespace {
namespace fs = std::filesystem;

int fail(const std::string& message) {
    std::fprintf(stderr, "zavlin_embed_assets: %s\n", message.c_str());
    return 1;
}

bool read_bytes(const fs::path& path, std::vector<unsigned char>& bytes) {
    const auto text = zavlin::read_file_if_exists(path);
    if (!text || !*text) return false;
    bytes.assign((*text)->begin(), (*text)->end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7)
        return fail("usage: <output.cpp> <header> <function> <hashed-key> <folder> <file>...");
    const fs::path output = argv[1];
    const std::string header = argv[2];
    const std::string function = argv[3];
    const std::string hashed_key = argv[4];
    const fs::path folder = argv[5];

    std::vector<zavlin::gui::CodegenAsset> assets;
    std::vector<std::string> keys;
    std::vector<std::string> script_hashes;
    for (int i = 6; i < argc; ++i) {
        const std::string relative = fs::path(argv[i]).lexically_normal().generic_string();
        std::vector<unsigned char> bytes;
        if (!read_bytes(folder / relative, bytes))
            return fail("cannot read " + (folder / relative).string());
        std::string key = "/" + relative;
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return fail("duplicate asset " + key);
        if (key == hashed_key) script_hashes.push_back(zavlin::gui::script_hash_source(bytes));
        auto compressed = zavlin::gui::brotli_compress(bytes);
        if (!compressed) return fail("brotli could not compress " + key);
        keys.push_back(key);
        assets.push_back({std::move(key), bytes.size(), std::move(*compressed)});
    }
    if (!hashed_key.empty() && script_hashes.empty())
        return fail("no asset " + hashed_key + " to hash");

    const auto layout = zavlin::gui::find_slot_layout(keys);
    if (!layout) return fail("too many assets for one table");
    const std::string source =
        zavlin::gui::render_table_source(assets, *layout, script_hashes, header, function);

    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(source.data(), static_cast<std::streamsize>(source.size()));
        if (!out.flush()) return fail("cannot write " + temporary.string());
    }
    std::error_code ec;
    fs::rename(temporary, output, ec);
    if (ec) return fail("cannot write " + output.string() + ": " + ec.message());
    return 0;
}
