#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <cstdlib>

int main(int argc, char** argv) {
    // Window tests need no display.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);  // NOLINT(concurrency-mt-unsafe)
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Numbers as a Russian user's desktop writes them, whatever this machine's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return RUN_ALL_TESTS();
}
