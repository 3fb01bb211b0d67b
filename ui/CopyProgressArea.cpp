#include "ui/CopyProgressArea.h"

#include <QKeySequence>

namespace trekvoz {

namespace {

// A QProgressBar counts in int, too small for bytes: it counts thousandths of the way.
constexpr int kBarSteps = 1000;

double Fraction(const RunProgress& progress) {
    if (progress.totalBytes == 0) return 1;
    return static_cast<double>(WorkDone(progress)) / static_cast<double>(WorkInAll(progress));
}

}  // namespace

CopyProgressArea::CopyProgressArea(platform::NumberFormat numbers) : numbers_(std::move(numbers)) {
    setObjectName(QStringLiteral("ProgressArea"));

    bar_.setParent(this);
    bar_.setObjectName(QStringLiteral("ProgressBar"));
    bar_.setGeometry(16, 3, 464, 20);
    bar_.setRange(0, kBarSteps);
    bar_.reset();  // no figure before the first run
    bar_.setAccessibleName(QString::fromUtf8("Ход копирования"));

    stop_.setParent(this);
    stop_.setObjectName(QStringLiteral("StopButton"));
    stop_.setGeometry(488, 0, 169, 27);
    stop_.setText(QString::fromUtf8("Остановить"));
    stop_.setAutoDefault(false);
    // A disabled button takes no shortcut: Escape stops while files are copied, and only then.
    stop_.setShortcut(QKeySequence(Qt::Key_Escape));
    stop_.setEnabled(false);

    line_.setParent(this);
    line_.setObjectName(QStringLiteral("ProgressLine"));
    line_.move(16, 30);
    line_.SetMaxWidth(641);

    report_.setParent(this);
    report_.setObjectName(QStringLiteral("Report"));
    report_.setGeometry(16, 48, 641, 100);
    report_.setReadOnly(true);
    report_.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    report_.setAccessibleName(QString::fromUtf8("Отчёт о копировании"));
    // Read-only: on the window's own colour, so that it does not look like a field to type in.
    QPalette palette = report_.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    report_.setPalette(palette);

    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CopyProgressArea::Tick);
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
