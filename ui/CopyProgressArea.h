#pragma once

#include <QElapsedTimer>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "copy/run/RunPace.h"
#include "copy/run/RunProgress.h"
#include "copy/texts/ProgressText.h"
#include "platform/gui/ElidedLabel.h"
#include "platform/gui/ReportText.h"
#include "ui/TaskbarProgress.h"

namespace trekvoz {

// The bottom of the main window: while files are copied, a bar of the bytes copied of the
// bytes to copy, the progress line and «Остановить» (Escape too); after a run, its report,
// selectable and scrolled when long, until the next action. The task bar shows the same
// progress.
class CopyProgressArea final : public QWidget {
    Q_OBJECT

  public:
    // How often the progress is read and shown.
    static constexpr int kTickMs = 200;

    explicit CopyProgressArea(platform::NumberFormat numbers);

    QPushButton& StopButton() { return stop_; }
    QWidget& Report() { return report_; }
    // `control` goes below the report's right end, under «Остановить».
    void PlaceBelowReport(QWidget& control);

    // The copy phase begins: `progress` is read from now on, and «Остановить» enabled.
    void Begin(std::function<RunProgress()> progress);
    // The copy phase has ended: its last figures stay.
    void End();
    void ShowReport(const std::string& report);
    // The report's last line replaced by `line`.
    void ReplaceReportEnd(const QString& line);
    // Everything empty again, as before the first run; nothing while files are copied.
    void Clear();

  Q_SIGNALS:
    // The report is gone.
    void Cleared();

  private:
    void Tick();

    const platform::NumberFormat numbers_;
    std::function<RunProgress()> progress_;
    RunPace pace_;
    QElapsedTimer clock_;
    QTimer timer_;
    TaskbarProgress taskbar_;

    QGridLayout& grid_;  // the area's layout, which the area owns
    QProgressBar bar_;
    platform::ElidedLabel line_;
    QPushButton stop_;
    platform::ReportText report_;
};

}  // namespace trekvoz
