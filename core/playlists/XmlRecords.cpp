#include "core/playlists/XmlRecords.h"

#include <QString>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <algorithm>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

namespace {

// A value is kept up to one code unit over the limit: enough to tell it is too long.
constexpr qsizetype kKeptUnits = qsizetype(kMaxLocationBytes) + 1;
constexpr std::size_t kPieceBytes = 65536;

struct Field {
    QString child;      // empty: the record element itself
    QString attribute;  // empty: the child's text
};

std::vector<Field> ParseFields(const std::vector<std::string_view>& fields) {
    std::vector<Field> parsed;
    for (const std::string_view field : fields) {
        const std::size_t at = field.find('@');
        const std::string_view child = field.substr(0, at);
        const std::string_view attribute =
            at == std::string_view::npos ? std::string_view() : field.substr(at + 1);
        parsed.push_back({QString::fromUtf8(child.data(), qsizetype(child.size())),
                          QString::fromUtf8(attribute.data(), qsizetype(attribute.size()))});
    }
    return parsed;
}

// In UTF-8, written straight into the string. Text with a lone surrogate (broken UTF-16) goes
// the way of QString::toUtf8, which writes it as "?" where the encoder writes U+FFFD.
std::string Kept(QStringView value) {
    value = value.left(kKeptUnits);
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    std::string bytes(static_cast<std::size_t>(toUtf8.requiredSpace(value.size())), '\0');
    const char* const end = toUtf8.appendToBuffer(bytes.data(), value);
    if (toUtf8.hasError()) return value.toUtf8().toStdString();
    bytes.resize(static_cast<std::size_t>(end - bytes.data()));
    return bytes;
}

class RecordReader final {
  public:
    RecordReader(std::string_view bytes, const XmlRecordSpec& spec)
        : bytes_(bytes),
          fields_(ParseFields(spec.fields)),
          hasAttributeFields_(std::any_of(fields_.begin(), fields_.end(),
                                          [](const Field& f) { return !f.attribute.isEmpty(); })),
          recordDepth_(static_cast<int>(spec.path.size())),
          cs_(spec.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) {
        for (const std::string_view name : spec.path)
            path_.push_back(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }

    void Run(const std::function<void(XmlRecord&)>& take) {
        Feed();
        for (;;) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::Invalid:
                    // Only the end of what was fed so far: the rest comes in.
                    if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
                        fed_ == bytes_.size())
                        return Finish(take);
                    Feed();
                    break;
                case QXmlStreamReader::EndDocument:
                    return Finish(take);
                case QXmlStreamReader::StartElement:
                    Start();
                    break;
                case QXmlStreamReader::Characters:
                    if (collecting_ && depth_ == recordDepth_ + 1 && text_.size() < kKeptUnits)
                        text_ += xml_.text().left(kKeptUnits - text_.size());
                    break;
                case QXmlStreamReader::EndElement:
                    End(take);
                    break;
                default:
                    break;
            }
        }
    }

  private:
    // The reader takes the file in pieces: as one it decodes the whole file into a buffer that
    // grows as it goes, which costs a tenth of the parse.
    void Feed() {
        const std::size_t piece = std::min(kPieceBytes, bytes_.size() - fed_);
        xml_.addData(QByteArray::fromRawData(bytes_.data() + fed_, qsizetype(piece)));
        fed_ += piece;
    }

    void Finish(const std::function<void(XmlRecord&)>& take) {
        // A broken file: the fields read whole of the record it broke off in still count;
        // a field cut off by the fault would name something else.
        if (inRecord_) take(record_);
    }

    void Start() {
        ++depth_;
        if (matched_ == depth_ - 1 && depth_ <= recordDepth_ &&
            xml_.name().compare(path_[static_cast<std::size_t>(depth_ - 1)], cs_) == 0) {
            matched_ = depth_;
            if (depth_ == recordDepth_) {
                inRecord_ = true;
                record_.assign(fields_.size(), std::nullopt);
                TakeAttributes(QString());
            }
        } else if (inRecord_ && depth_ == recordDepth_ + 1) {
            TakeAttributes(xml_.name());
            for (std::size_t i = 0; i < fields_.size() && !collecting_; ++i) {
                if (!fields_[i].attribute.isEmpty() || record_[i]) continue;
                if (xml_.name().compare(fields_[i].child, cs_) != 0) continue;
                collecting_ = i;
                text_.resize(0);  // keeps its buffer for the next field
            }
        }
    }

    void End(const std::function<void(XmlRecord&)>& take) {
        if (depth_ == recordDepth_ + 1) FinishText();
        if (inRecord_ && depth_ == recordDepth_) {
            inRecord_ = false;
            take(record_);
        }
        if (matched_ == depth_) --matched_;
        --depth_;
    }

    // The attributes of the element just started that are fields of `child`.
    void TakeAttributes(QStringView child) {
        if (!hasAttributeFields_) return;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const Field& field = fields_[i];
            if (field.attribute.isEmpty() || record_[i] || child.compare(field.child, cs_) != 0)
                continue;
            for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
                if (attribute.name().compare(field.attribute, cs_) != 0) continue;
                record_[i] = Kept(attribute.value());
                break;
            }
        }
    }

    void FinishText() {
        if (!collecting_) return;
        record_[*collecting_] = Kept(text_);
        collecting_.reset();
    }

    std::string_view bytes_;
    std::size_t fed_ = 0;
    QXmlStreamReader xml_;
    std::vector<QString> path_;
    std::vector<Field> fields_;
    bool hasAttributeFields_;
    int recordDepth_;
    Qt::CaseSensitivity cs_;
    int depth_ = 0;    // elements open
    int matched_ = 0;  // of those, how many from the root follow the path
    bool inRecord_ = false;
    XmlRecord record_;
    std::optional<std::size_t> collecting_;  // the field whose text is being read
    QString text_;
};

}  // namespace

void ReadXmlRecords(std::string_view bytes, const XmlRecordSpec& spec,
                    const std::function<void(XmlRecord&)>& take) {
    if (spec.path.empty()) return;
    RecordReader(bytes, spec).Run(take);
}

std::string XmlRootName(std::string_view bytes) {
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name().toString().toStdString();
    return {};
}

}  // namespace trekvoz::playlists
