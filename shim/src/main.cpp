// zavlin-shim: installed under every managed command name; replaces itself with the runtime
// the current folder asks for.

#include "run_shim.hpp"

int main(int argc, char** argv) {
    zavlin::shim::run_shim(argc, argv);
}
