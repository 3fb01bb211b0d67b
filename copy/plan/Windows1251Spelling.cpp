#include "copy/plan/Windows1251Spelling.h"

#include <QList>
#include <QString>
#include <algorithm>

#include "platform/text/Windows1251.h"

namespace trekvoz {

namespace {

// The code point, or what Windows-1251 can spell of it.
std::u32string Spelling(char32_t codePoint) {
    if (platform::Windows1251Has(codePoint)) return {codePoint};
    if (QChar::isMark(codePoint)) return {};
    const QList<uint> parts =
        QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_D).toUcs4();
    std::u32string letters;
    for (const uint part : parts)
        if (!QChar::isMark(part)) letters.push_back(part);
    if (letters.empty() || !std::ranges::all_of(letters, platform::Windows1251Has)) return U"_";
    return letters;
}

}  // namespace

std::string Windows1251Spelling(std::string_view name) {
    const QString composed = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                                 .normalized(QString::NormalizationForm_C);
    std::u32string spelt;
    for (const uint codePoint : composed.toUcs4()) spelt += Spelling(codePoint);
    if (spelt.empty() && !name.empty()) spelt.push_back(U'_');
    return QString::fromUcs4(spelt.data(), static_cast<qsizetype>(spelt.size())).toStdString();
}

}  // namespace trekvoz
