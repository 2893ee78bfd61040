#pragma once
// The asset table the build makes from the fixture page folder gui/src/testing/fixture_ui.

#include "app/assets/embedded_assets.hpp"

namespace zavlin::gui {

const EmbeddedAssetTable& fixture_ui_assets();

}  // namespace zavlin::gui
