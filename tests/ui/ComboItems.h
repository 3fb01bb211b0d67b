#pragma once

#include <QComboBox>
#include <string>
#include <vector>

namespace trekvoz::testing {

// The texts a combo box offers, in its order.
inline std::vector<std::string> ItemsOf(const QComboBox& box) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(box.count()));
    for (int i = 0; i < box.count(); ++i) texts.push_back(box.itemText(i).toStdString());
    return texts;
}

}  // namespace trekvoz::testing
