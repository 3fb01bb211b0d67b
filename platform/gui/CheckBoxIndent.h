#pragma once

class QCheckBox;

namespace trekvoz::platform {

// How far a check box's text stands from its left edge: where what depends on the box, set
// under it, begins.
int CheckBoxIndent(const QCheckBox& box);

}  // namespace trekvoz::platform
