/*
 * render_table sizes each header's column to the widest visible width found in it, then pads the
 * cells and joins them with two spaces, trimming the end of each line. indented puts two spaces in
 * front of every line of a text.
 */
#include "ui/table.hpp"

#include <algorithm>

#include "ui/paint.hpp"
#include "util/text.hpp"

namespace zavlin {

std::string render_table(const std::vector<std::string>& headers,
                         const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    widths.reserve(headers.size());
    for (const auto& header : headers) widths.push_back(visible_width(header));
    for (const auto& row : rows) {
        // Cells past the last header are skipped here, so below they get width 0 and are separated
        // only by the two spaces.
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], visible_width(row[i]));
        }
    }

    std::string header_line;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) header_line += "  ";
        header_line += headers[i];
        // This never goes negative: widths[i] started as this header's own width and could only
        // grow.
        header_line.append(widths[i] - visible_width(headers[i]), ' ');
    }
    std::string out = dim(trim_end(header_line));
    out += '\n';

    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Leaving the loop here keeps the last cell unpadded. trim_end then removes the
            // padding that an empty last cell would otherwise leave behind.
            if (i + 1 == row.size()) break;
            const std::size_t width = i < widths.size() ? widths[i] : 0;
            const std::size_t used = visible_width(row[i]);
            if (used < width) line.append(width - used, ' ');
            line += "  ";
        }
        out += trim_end(line);
        out += '\n';
    }
    return out;
}

std::string indented(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        out += "  " + text.substr(start, stop - start) + "\n";
        // A trailing "\n" ends the loop without adding an extra line, and a blank inner line comes
        // out as two spaces.
        start = stop + 1;
    }
    return out;
}

}  // namespace zavlin
