#include "app/running_app/desktop_identity.hpp"

#include <gdk/gdk.h>

namespace zavlin::gui {

void adopt_desktop_identity(const PackageInfo& package) {
    g_set_prgname(package.identifier.c_str());
    // GDK would take the program name with its first letter in upper case.
    gdk_set_program_class(package.identifier.c_str());
}

}  // namespace zavlin::gui
