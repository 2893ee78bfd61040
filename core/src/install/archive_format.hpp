#pragma once
// The kinds of release archive a download plan can name.

namespace zavlin {

enum class ArchiveFormat { TarGz, TarXz, Zip };

}  // namespace zavlin
