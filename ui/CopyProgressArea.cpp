#include "ui/CopyProgressArea.h"

#include <QKeySequence>

namespace trekvoz {

namespace {

// A QProgressBar counts in int, too small for bytes: it counts thousandths of the way.
constexpr int kBarSteps = 1000;
// Where things go in the area's grid: the bar and «Остановить», the progress line, the
// report, and below the report's right end a button that goes with it.
enum Row { kBarRow, kLineRow, kReportRow, kBelowReportRow };
enum Column { kWideColumn, kButtonColumn };

double Fraction(const RunProgress& progress) {
    if (progress.totalBytes == 0) return 1;
    return static_cast<double>(WorkDone(progress)) / static_cast<double>(WorkInAll(progress));
}

}  // namespace

CopyProgressArea::CopyProgressArea(platform::NumberFormat numbers)
    : numbers_(std::move(numbers)), grid_(*new QGridLayout(this)) {
    setObjectName(QStringLiteral("ProgressArea"));

    grid_.setContentsMargins(0, 0, 0, 0);
    grid_.addWidget(&bar_, kBarRow, kWideColumn);
    grid_.addWidget(&stop_, kBarRow, kButtonColumn);
    grid_.addWidget(&line_, kLineRow, kWideColumn, 1, 2);
    grid_.addWidget(&report_, kReportRow, kWideColumn, 1, 2);
    grid_.setRowStretch(kReportRow, 1);
    grid_.setColumnStretch(kWideColumn, 1);

    bar_.setObjectName(QStringLiteral("ProgressBar"));
    bar_.setRange(0, kBarSteps);
    bar_.reset();  // no figure before the first run
    bar_.setAccessibleName(QString::fromUtf8("Ход копирования"));

    stop_.setObjectName(QStringLiteral("StopButton"));
    stop_.setText(QString::fromUtf8("Остановить"));
    stop_.setAutoDefault(true);
    // A disabled button takes no shortcut: Escape stops while files are copied, and only then.
    stop_.setShortcut(QKeySequence(Qt::Key_Escape));
    stop_.setEnabled(false);

    line_.setObjectName(QStringLiteral("ProgressLine"));

    report_.setObjectName(QStringLiteral("Report"));
    report_.setAccessibleName(QString::fromUtf8("Отчёт о копировании"));
    // The area grows by its report when the window does.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CopyProgressArea::Tick);
}

void CopyProgressArea::PlaceBelowReport(QWidget& control) {
    grid_.addWidget(&control, kBelowReportRow, kButtonColumn);
}

void CopyProgressArea::Begin(std::function<RunProgress()> progress) {
    progress_ = std::move(progress);
    pace_ = RunPace();
    clock_.start();
    report_.clear();
    line_.SetCaption(QString());
    bar_.setValue(0);
    stop_.setEnabled(true);
    timer_.start();
}

void CopyProgressArea::Tick() {
    RunProgress progress = progress_();
    pace_.Add(static_cast<double>(clock_.elapsed()) / 1000, progress);
    progress.bytesPerSecond = pace_.BytesPerSecond();
    progress.secondsLeft = pace_.SecondsLeft();
    const double fraction = Fraction(progress);
    bar_.setValue(static_cast<int>(fraction * kBarSteps));
    line_.SetCaption(QString::fromStdString(ProgressLine(progress, numbers_)));
    taskbar_.Show(fraction);
}

void CopyProgressArea::End() {
    timer_.stop();
    const RunProgress progress = progress_();
    progress_ = nullptr;
    bar_.setValue(static_cast<int>(Fraction(progress) * kBarSteps));
    // The figures as the run left them; neither speed nor time left any more.
    line_.SetCaption(QString::fromStdString(ProgressLine(progress, numbers_)));
    stop_.setEnabled(false);
    taskbar_.Hide();
}

void CopyProgressArea::ShowReport(const std::string& report) {
    report_.setPlainText(QString::fromStdString(report));
}

void CopyProgressArea::ReplaceReportEnd(const QString& line) {
    QString report = report_.toPlainText();
    report.truncate(report.lastIndexOf(QLatin1Char('\n')) + 1);
    report_.setPlainText(report + line);
}

void CopyProgressArea::Clear() {
    if (timer_.isActive()) return;
    bar_.reset();
    line_.SetCaption(QString());
    report_.clear();
    Q_EMIT Cleared();
}

}  // namespace trekvoz
