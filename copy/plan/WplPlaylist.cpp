#include "copy/plan/WplPlaylist.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace trekvoz {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

std::string WplPlaylistContent(const std::vector<ListedFile>& files, const PlaylistPaths& paths,
                               std::string_view title) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // Windows Media Player's own files start so, with no XML declaration; formatted from the
    // next line on.
    xml.writeProcessingInstruction(QStringLiteral("wpl"), QStringLiteral("version=\"1.0\""));
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartElement(QStringLiteral("smil"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeTextElement(QStringLiteral("title"), Text(title));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    xml.writeStartElement(QStringLiteral("seq"));
    for (const ListedFile& file : files) {
        xml.writeEmptyElement(QStringLiteral("media"));
        xml.writeAttribute(QStringLiteral("src"), Text(ListedPath(file, paths)));
    }
    xml.writeEndDocument();
    return bytes.toStdString();
}

}  // namespace trekvoz
