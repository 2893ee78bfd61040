// shim_db_writer: writes a shim.db from a command line, for benchmarks and manual checks.
//
//   shim_db_writer OUT CLI_PATH ZAVLIN_HOME USER_HOME
//                  [--entry DIR [--tool NAME=PATH]... [--stamp FILE]...]...
//
// The cache is built for ZAVLIN_HOME and USER_HOME ($HOME), as a rebuild records them. DIR "" is
// the global-defaults entry. Stamps record the file's current time and size.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "model/home.hpp"
#include "shimdb/encode.hpp"
#include "testing/file_stamp.hpp"
#include "util/user_home.hpp"
#include "workflow/rehash.hpp"

int main(int argc, char** argv) {
    using namespace zavlin;
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s OUT CLI_PATH ZAVLIN_HOME USER_HOME [--entry DIR [--tool "
                     "NAME=PATH]... [--stamp FILE]...]...\n",
                     argv[0]);
        return 2;
    }
    ShimEntryMap entries;
    ShimEntry* current = nullptr;
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--entry") {
            current = &entries[value];
        } else if (option == "--tool" && current && value.find('=') != std::string::npos) {
            const auto eq = value.find('=');
            current->tools.push_back({value.substr(0, eq), value.substr(eq + 1)});
        } else if (option == "--stamp" && current) {
            current->stamps.push_back(shim::fixture::stamp_of(value));
        } else {
            std::fprintf(stderr, "unexpected argument %s\n", argv[i]);
            return 2;
        }
    }
    const std::string bytes =
        encode_shim_db(entries, shim_db_generation(static_cast<std::int64_t>(std::time(nullptr))),
                       argv[2], shim_db_homes(argv[3], user_home_stop(argv[4])));
    if (auto written = write_file_atomically_or_error(argv[1], bytes); !written) {
        std::fprintf(stderr, "%s\n", written.error().message().c_str());
        return 1;
    }
    return 0;
}
