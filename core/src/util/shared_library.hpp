#pragma once
// A shared library opened at run time, for the few libraries only some commands need: a program
// that links them pays their loading and initialisers on every start, needed or not.
//
// A library, once opened, stays loaded until the program ends (its handlers and thread data may
// outlive any one user).

#include <string>
#include <utility>

#include "util/expected.hpp"

namespace zavlin {

class SharedLibrary {
public:
    // Opens the library by its file name (its soname, found the way the dynamic loader finds
    // linked libraries). On failure: the text "<name> could not be loaded: <loader's reason>".
    static Expected<SharedLibrary, std::string> open(const char* name);

    // Opens library `name` and fills a table of its functions: `bind_all(table, bind)` calls
    // bind(table.member, "symbol") for each of them and answers whether every one was found. On
    // failure: the text naming the library and why it could not be loaded.
    template <class Table, class BindAll>
    static Expected<Table, std::string> open_table(const char* name, BindAll&& bind_all) {
        auto library = open(name);
        if (!library) return Unexpected(std::move(library).error());
        Table table;
        std::string error;
        const auto bind = [&](auto*& function, const char* symbol) {
            return library->bind(function, symbol, error);
        };
        if (!bind_all(table, bind)) return Unexpected(std::move(error));
        return table;
    }

    // Points `function` at the library's symbol `symbol`; false, with the reason in `error`,
    // when the library has no such symbol.
    template <class Function>
    bool bind(Function*& function, const char* symbol, std::string& error) const {
        void* address = find(symbol, error);
        function = reinterpret_cast<Function*>(address);
        return address != nullptr;
    }

private:
    SharedLibrary(void* handle, const char* name) : m_handle(handle), m_name(name) {}
    void* find(const char* symbol, std::string& error) const;

    void* m_handle;
    const char* m_name;
};

}  // namespace zavlin
