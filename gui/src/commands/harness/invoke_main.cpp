// zavlin-gui-invoke NAME ['JSON']: runs one desktop command as the page would, without a window,
// and prints what the page would receive: one line {"event":…,"payload":…} per event as it is
// emitted, then {"ok":VALUE} (exit status 0) or {"error":"TEXT"} (exit status 1). JSON is the
// argument object and defaults to {}. Wrong usage prints a note on standard error and ends with 2.

#include <cstdio>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/command_dispatcher.hpp"
#include "commands/harness/recording_host.hpp"

namespace {

std::mutex g_output;

void print_line(const std::string& line) {
    std::lock_guard lock(g_output);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int usage(const char* problem) {
    std::fprintf(stderr, "zavlin-gui-invoke: %s\nusage: zavlin-gui-invoke NAME ['JSON']\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return usage("expected a command name and at most one JSON text");
    const std::string name = argv[1];
    const auto args =
        argc == 3 ? nlohmann::json::parse(argv[2], nullptr, false) : nlohmann::json::object();
    if (args.is_discarded()) return usage("the arguments are not JSON");

    zavlin::gui::RecordingHost host(ZAVLIN_VERSION, [](const zavlin::gui::RecordedEvent& event) {
        print_line(dump({{"event", event.event}, {"payload", event.payload}}));
    });
    std::promise<zavlin::gui::CommandAnswer> answered;
    auto answer = answered.get_future();
    {
        zavlin::gui::CommandDispatcher dispatcher(host);
        const bool known = dispatcher.dispatch(
            name, args,
            [&answered](zavlin::gui::CommandAnswer a) { answered.set_value(std::move(a)); });
        if (!known) {
            // What the shell answers for a name the command layer does not know.
            print_line(dump({{"error", "Command " + name + " not found"}}));
            return 1;
        }
        answer.wait();
    }
    const zavlin::gui::CommandAnswer result = answer.get();
    if (!result.ok()) {
        print_line(dump({{"error", result.text}}));
        return 1;
    }
    print_line("{\"ok\":" + result.text + "}");
    return 0;
}
