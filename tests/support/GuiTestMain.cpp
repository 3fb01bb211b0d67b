#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    // Window tests need no display.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);  // NOLINT(concurrency-mt-unsafe)
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
