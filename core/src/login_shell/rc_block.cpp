#include "login_shell/rc_block.hpp"

#include "login_shell/shell_quote.hpp"
#include "util/path_text.hpp"

namespace zavlin {

std::string render_rc_block(Shell shell, const std::filesystem::path& bin_dir) {
    // A home folder's name is outside input: a quote, a dollar sign or a backtick in it must not
    // end the string or run anything, so such a folder is quoted for the shell; every ordinary
    // folder keeps the plain double-quoted form.
    const std::string folder = path_to_text(bin_dir);
    const bool plain = fits_double_quotes(folder);

    std::string block(k_rc_start_marker);
    block += '\n';
    if (shell == Shell::fish) {
        block += "fish_add_path --global --prepend ";
        block += plain ? "\"" + folder + "\"" : quote_word(shell, folder);
        block += "\nabbr --add --global zv zavlin\n";
    } else {
        block += "export PATH=";
        block += plain ? "\"" + folder + ":$PATH\"" : quote_word(shell, folder) + "\":$PATH\"";
        block += "\nalias zv=\"zavlin\"\n";
    }
    block += k_rc_end_marker;
    block += '\n';
    return block;
}

std::optional<RcBlockRange> find_rc_block(std::string_view text) {
    const std::size_t start = text.find(k_rc_start_marker);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end_marker = text.find(k_rc_end_marker, start);
    if (end_marker == std::string_view::npos) return std::nullopt;
    const std::size_t line_break = text.find('\n', end_marker);
    const std::size_t end = line_break == std::string_view::npos ? text.size() : line_break + 1;
    return RcBlockRange{start, end};
}

std::string remove_rc_block(std::string_view text, RcBlockRange block) {
    std::string_view before = text.substr(0, block.start);
    std::string_view after = text.substr(block.end);
    while (!before.empty() && before.back() == '\n') before.remove_suffix(1);
    while (!after.empty() && after.front() == '\n') after.remove_prefix(1);

    std::string out(before);
    if (!before.empty()) out += after.empty() ? "\n" : "\n\n";
    out += after;
    return out;
}

}  // namespace zavlin
