#include "util/json_node.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

namespace zavlin {

double JsonNode::as_double() const {
    switch (type()) {
        case Type::integer:
            return static_cast<double>(as_integer());
        case Type::unsigned_integer:
            return static_cast<double>(as_unsigned());
        default:
            return std::get<double>(m_value);
    }
}

JsonError JsonNode::error(std::string text) const {
    return json_error_at(m_position, std::move(text));
}

JsonError JsonNode::error_at_end(std::string text) const {
    return json_error_at(m_end_position, std::move(text));
}

JsonError json_error_at(JsonPosition position, std::string text) {
    return JsonError{std::move(text), position.line, position.column};
}

namespace {

// nlohmann's SAX events carry no position, so the text is fed through an iterator that records
// how far the lexer has read. When an event arrives the lexer has just consumed the token's last
// character (one character more after a number, which the builder takes back).
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char** progress) : m_at(at), m_progress(progress) {}

    reference operator*() const { return *m_at; }
    CountingIterator& operator++() {
        *m_progress = ++m_at;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return m_at == other.m_at; }

private:
    const char* m_at;
    const char** m_progress;
};

// Turns byte offsets into lines and columns; offsets only grow while a document is parsed.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}

    // The position of the character just before `offset` (the last one consumed).
    JsonPosition position_before(std::size_t offset) {
        for (; m_scanned + 1 < offset; ++m_scanned) {
            if (m_text[m_scanned] == '\n') {
                ++m_line;
                m_line_start = m_scanned + 1;
            }
        }
        return JsonPosition{static_cast<std::uint32_t>(m_line),
                            static_cast<std::uint32_t>(offset - m_line_start)};
    }

private:
    std::string_view m_text;
    std::size_t m_scanned = 0;
    std::size_t m_line = 1;
    std::size_t m_line_start = 0;
};

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// nlohmann's messages begin with "[json.exception.parse_error.101] parse error at line 1,
// column 2: "; the position is reported separately, so only the description is kept.
std::string describe(const nlohmann::json::exception& error) {
    std::string_view text = error.what();
    if (auto bracket = text.find("] ");
        !text.empty() && text.front() == '[' && bracket != text.npos)
        text.remove_prefix(bracket + 2);
    if (text.starts_with("parse error")) {
        if (auto colon = text.find(": "); colon != text.npos) text.remove_prefix(colon + 2);
    }
    // "; last read: '...'" quotes whatever the lexer had buffered, often more than the token.
    std::string result(text);
    if (auto last_read = result.find("; last read: '"); last_read != result.npos) {
        auto expected = result.rfind("'; expected ");
        if (expected != result.npos && expected > last_read)
            result.erase(last_read, expected + 1 - last_read);
        else
            result.erase(last_read);
    }
    return result;
}

}  // namespace

// Builds the tree from nlohmann's SAX events.
class JsonTreeBuilder {
public:
    using Json = nlohmann::json;

    explicit JsonTreeBuilder(std::string_view text)
        : m_text(text), m_progress(text.data()), m_lines(text) {}

    Expected<JsonNode, JsonError> run() {
        const CountingIterator first(m_text.data(), &m_progress);
        const CountingIterator last(m_text.data() + m_text.size(), &m_progress);
        const bool ok = Json::sax_parse(first, last, this);
        if (m_error) return std::move(*m_error);
        if (!ok) return JsonError{"invalid JSON document", 0, 0};
        return std::move(m_root);
    }

    bool null() { return add_scalar(std::monostate{}, consumed()); }
    bool boolean(bool value) { return add_scalar(value, consumed()); }
    bool number_integer(Json::number_integer_t value) {
        return add_scalar(static_cast<std::int64_t>(value), number_end());
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return add_scalar(static_cast<std::uint64_t>(value), number_end());
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return add_scalar(static_cast<double>(value), number_end());
    }
    bool string(Json::string_t& value) { return add_scalar(std::move(value), consumed()); }
    bool binary(Json::binary_t&) { return false; }  // never produced by the text format

    bool start_object(std::size_t) { return open(std::vector<JsonNode::Member>{}); }
    bool key(Json::string_t& key) {
        auto& members = std::get<std::vector<JsonNode::Member>>(m_stack.back()->m_value);
        members.push_back(JsonNode::Member{std::move(key), here(consumed()), JsonNode{}});
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(std::vector<JsonNode>{}); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        // The lexer's own position is used here: it counts the character it stopped at.
        m_error = JsonError{describe(error), 0, 0};
        if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
            const std::size_t offset = std::min(parse->byte, m_text.size() + 1);
            const JsonPosition at = position_for_lexer(offset);
            m_error->line = at.line;
            m_error->column = at.column;
        } else {
            // A number too large for a double, found once the number was read.
            const JsonPosition at = here(number_end());
            m_error->line = at.line;
            m_error->column = at.column;
        }
        return false;
    }

private:
    std::size_t consumed() const { return static_cast<std::size_t>(m_progress - m_text.data()); }

    // The lexer reads one character past a number before it knows the number has ended.
    std::size_t number_end() const {
        std::size_t end = consumed();
        if (end > 0 && !is_number_char(m_text[end - 1])) --end;
        return end;
    }

    JsonPosition here(std::size_t offset) { return m_lines.position_before(offset); }

    // nlohmann's byte count of a parse error includes the end of input as one more character.
    JsonPosition position_for_lexer(std::size_t byte) {
        if (byte <= m_text.size()) return here(byte);
        JsonPosition at = here(m_text.size());
        if (!m_text.empty() && m_text.back() == '\n') {
            ++at.line;
            at.column = 0;
        }
        ++at.column;
        return at;
    }

    // The node that the next value fills: the root, a new array item or the last member's value.
    JsonNode& slot() {
        if (m_stack.empty()) return m_root;
        JsonNode& parent = *m_stack.back();
        if (auto* items = std::get_if<std::vector<JsonNode>>(&parent.m_value))
            return items->emplace_back();
        return std::get<std::vector<JsonNode::Member>>(parent.m_value).back().value;
    }

    template <class V>
    bool add_scalar(V value, std::size_t end) {
        JsonNode& node = slot();
        node.m_value = std::move(value);
        node.m_position = node.m_end_position = here(end);
        return true;
    }

    template <class V>
    bool open(V container) {
        const JsonPosition at = here(consumed());
        if (m_stack.size() >= k_json_max_depth) {
            m_error = json_error_at(at, "recursion limit exceeded");
            return false;
        }
        // Pointers on the stack stay valid: only the innermost container grows, and its
        // growing moves its own children, none of which is on the stack.
        JsonNode& node = slot();
        node.m_value = std::move(container);
        node.m_position = at;
        m_stack.push_back(&node);
        return true;
    }

    bool close() {
        m_stack.back()->m_end_position = here(consumed());
        m_stack.pop_back();
        return true;
    }

    std::string_view m_text;
    const char* m_progress;
    LineCounter m_lines;
    JsonNode m_root;
    std::vector<JsonNode*> m_stack;
    std::optional<JsonError> m_error;
};

Expected<JsonNode, JsonError> parse_json(std::string_view text) {
    return JsonTreeBuilder(text).run();
}

}  // namespace zavlin
