#pragma once
// The web page the program serves: the build compresses the page folder into this table.

#include "app/assets/embedded_assets.hpp"

namespace zavlin::gui {

const EmbeddedAssetTable& ui_assets();

}  // namespace zavlin::gui
