#include "core/playlists/XmlRecords.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>
#include <utility>

#include "core/playlists/PlaylistEntry.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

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
        : RecordReader(bytes, {}, spec) {}

    // The text `first` followed by `then`, read as one.
    RecordReader(std::string_view first, std::string_view then, const XmlRecordSpec& spec)
        : pieces_{first, then},
          fields_(ParseFields(spec.fields)),
          hasAttributeFields_(std::any_of(fields_.begin(), fields_.end(),
                                          [](const Field& f) { return !f.attribute.isEmpty(); })),
          recordDepth_(static_cast<int>(spec.path.size())),
          cs_(spec.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) {
        for (const std::string_view name : spec.path)
            path_.push_back(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }

    // The records from some point on are read by another reader. `atParent(offset)` is called
    // once, at the start of the first element that holds records, with the offset (in UTF-16
    // units) just after its start tag, when nothing before it changes how the rest reads (no
    // DTD, UTF-8). This reader then stops where `stopAt` comes to say, once it is known: the
    // offset just after an end tag of a child of that element (negative: nowhere).
    void SplitWith(std::function<void(qint64)> atParent, const std::atomic<qint64>& stopAt) {
        atParent_ = std::move(atParent);
        stopAt_ = &stopAt;
    }
    // Records that start before `offset` are not taken: they are another reader's.
    void SkipRecordsBefore(qint64 offset) { skipBefore_ = offset; }

    // Whether it stopped where SplitWith said; otherwise it read to the end.
    bool Run(const std::function<void(XmlRecord&)>& take) {
        Feed();
        for (;;) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::Invalid:
                    // Only the end of what was fed so far: the rest comes in.
                    if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError || AllFed())
                        return Finish(take);
                    Feed();
                    break;
                case QXmlStreamReader::EndDocument:
                    return Finish(take);
                case QXmlStreamReader::StartDocument:
                    if (!xml_.documentEncoding().isEmpty() &&
                        xml_.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                        atParent_ = nullptr;
                    break;
                case QXmlStreamReader::DTD:
                    atParent_ = nullptr;
                    break;
                case QXmlStreamReader::StartElement:
                    Start();
                    break;
                case QXmlStreamReader::Characters:
                    if (collecting_ && depth_ == recordDepth_ + 1 && text_.size() < kKeptUnits)
                        text_ += xml_.text().left(kKeptUnits - text_.size());
                    break;
                case QXmlStreamReader::EndElement:
                    if (End(take)) return true;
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
        if (fed_ == pieces_[0].size() && !pieces_[1].empty()) {
            pieces_[0] = std::exchange(pieces_[1], {});
            fed_ = 0;
        }
        const std::size_t piece = std::min(kPieceBytes, pieces_[0].size() - fed_);
        xml_.addData(QByteArray::fromRawData(pieces_[0].data() + fed_, qsizetype(piece)));
        fed_ += piece;
    }

    bool AllFed() const { return fed_ == pieces_[0].size() && pieces_[1].empty(); }

    bool Finish(const std::function<void(XmlRecord&)>& take) {
        // A broken file: the fields read whole of the record it broke off in still count;
        // a field cut off by the fault would name something else.
        if (inRecord_ && recordStart_ >= skipBefore_) take(record_);
        return false;
    }

    void Start() {
        ++depth_;
        if (matched_ == depth_ - 1 && depth_ <= recordDepth_ &&
            xml_.name().compare(path_[static_cast<std::size_t>(depth_ - 1)], cs_) == 0) {
            matched_ = depth_;
            if (depth_ == recordDepth_ - 1) {
                parentStart_ = xml_.characterOffset();
                if (atParent_) {
                    stopParent_ = parentStart_;
                    std::exchange(atParent_, nullptr)(parentStart_);
                }
            }
            if (depth_ == recordDepth_) {
                recordStart_ = xml_.characterOffset();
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

    // Whether this is where the reader stops.
    bool End(const std::function<void(XmlRecord&)>& take) {
        if (depth_ == recordDepth_ + 1) FinishText();
        if (inRecord_ && depth_ == recordDepth_) {
            inRecord_ = false;
            if (recordStart_ >= skipBefore_) take(record_);
        }
        if (matched_ == depth_) --matched_;
        --depth_;
        // Back in the same element that holds the records, with nothing else open.
        if (stopParent_ < 0 || depth_ != recordDepth_ - 1 || matched_ != depth_ ||
            parentStart_ != stopParent_)
            return false;
        const qint64 stop = stopAt_->load(std::memory_order_acquire);
        return stop >= 0 && xml_.characterOffset() == stop;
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

    std::array<std::string_view, 2> pieces_;  // left to feed: the current piece, then the next
    std::size_t fed_ = 0;                     // of the current piece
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
    std::function<void(qint64)> atParent_;
    const std::atomic<qint64>* stopAt_ = nullptr;
    qint64 stopParent_ = -1;   // the element whose child's end tag this reader may stop at
    qint64 parentStart_ = -1;  // offset just after the start tag of the open records' element
    qint64 recordStart_ = 0;
    qint64 skipBefore_ = 0;
};

// Where a reader stops, while that is not known yet (kNotYet) or when nowhere.
constexpr qint64 kNotYet = -2;
constexpr qint64 kNowhere = -1;

// A file this large is read in parts at once, one for each such share of it, up to
// kMostParts.
constexpr std::size_t kSplitBytes = std::size_t(1) << 20;
constexpr std::size_t kMostParts = 4;

// The end tag "</name>" of a record at or after `from`, in the letter case its format uses.
std::optional<std::size_t> EndTagAfter(std::string_view bytes, std::size_t from,
                                       const XmlRecordSpec& spec) {
    const std::string tag = "</" + std::string(spec.path.back()) + ">";
    const auto same = [&](char a, char b) {
        return spec.ignoreCase ? platform::AsciiLower(a) == platform::AsciiLower(b) : a == b;
    };
    const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                   tag.begin(), tag.end(), same);
    if (found == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(found - bytes.begin()) + tag.size();
}

// The byte offset of valid UTF-8 text at which it holds `units` UTF-16 units.
std::optional<std::size_t> ByteOffsetOfUnits(std::string_view text, qint64 units) {
    qint64 counted = 0;
    std::size_t at = 0;
    while (counted < units && at < text.size()) {
        const std::string_view point = platform::CodePointAt(text.substr(at), 0);
        if (point.empty()) return std::nullopt;
        counted += point.size() == 4 ? 2 : 1;
        at += point.size();
    }
    if (counted != units) return std::nullopt;
    return at;
}

// The length in UTF-16 units of UTF-8 text; nothing when it is not valid UTF-8. Decoded in
// pieces that end at an ASCII byte, so that none cuts a sequence.
std::optional<qint64> Utf16UnitsOf(std::string_view text) {
    constexpr std::size_t kPiece = 65536;
    std::vector<QChar> buffer;
    qint64 units = 0;
    while (!text.empty()) {
        std::size_t piece = std::min(kPiece, text.size());
        while (piece < text.size() && piece > 0 &&
               static_cast<unsigned char>(text[piece - 1]) >= 0x80)
            --piece;
        if (piece == 0) piece = std::min(kPiece, text.size());  // no ASCII byte: not UTF-8 text
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        buffer.resize(static_cast<std::size_t>(decoder.requiredSpace(qsizetype(piece))));
        const QChar* const end =
            decoder.appendToBuffer(buffer.data(), QByteArrayView(text.data(), qsizetype(piece)));
        if (decoder.hasError()) return std::nullopt;
        units += end - buffer.data();
        text.remove_prefix(piece);
    }
    return units;
}

bool StartsWithByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
           bytes.starts_with("\xFE\xFF");
}

}  // namespace

void ReadXmlRecords(std::string_view bytes, const XmlRecordSpec& spec,
                    const std::function<void(XmlRecord&)>& take) {
    if (bytes.size() < kSplitBytes) {
        if (!spec.path.empty()) RecordReader(bytes, spec).Run(take);
        return;
    }
    const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t parts =
        std::clamp(bytes.size() / kSplitBytes, std::size_t{2}, std::min(kMostParts, cores));
    std::vector<std::size_t> arounds;
    for (std::size_t part = 1; part < parts; ++part) arounds.push_back(bytes.size() / parts * part);
    // Each reader learns where it stops long before it gets there.
    ReadXmlRecordsInParts(bytes, spec, take, arounds, /*settled=*/false);
}

namespace {

void Publish(std::atomic<qint64>& stop, qint64 at) {
    stop.store(at, std::memory_order_release);
    stop.notify_all();
}

// A part's records, one after the other in one vector: one allocation for all of them, and
// one release, rather than one of each per record on two threads.
class RecordRun final {
  public:
    void Add(XmlRecord& record) {
        width_ = record.size();
        ++count_;
        for (std::optional<std::string>& field : record) fields_.push_back(std::move(field));
    }
    void HandOn(const std::function<void(XmlRecord&)>& take) {
        XmlRecord record(width_);
        for (std::size_t i = 0; i < count_; ++i) {
            const auto from = fields_.begin() + static_cast<std::ptrdiff_t>(i * width_);
            std::move(from, from + static_cast<std::ptrdiff_t>(width_), record.begin());
            take(record);
        }
    }

  private:
    std::size_t width_ = 0;
    std::size_t count_ = 0;  // a record may have no fields
    std::vector<std::optional<std::string>> fields_;
};

// One part after the first: read on a thread of its own, from `cut` on behind the file's head.
struct LaterPart {
    std::size_t cut = 0;                   // byte offset just after a record's end tag
    std::atomic<qint64> stopAt = kNotYet;  // in the offsets of this part's reader
    RecordRun records;
    bool stopped = false;  // it stopped where the next part starts, rather than at the end
    std::optional<std::jthread> thread;
};

// Where each reader stops: just after the end tag at which the next part starts, counted
// from the start of its own text, head and all; the last of the `count` parts that run reads
// to the end. Nowhere for all when the file is no UTF-8 (a decoder may tell a fault at another
// offset in other pieces) or the head is not as counted.
void SettleStops(std::string_view bytes, qint64 parentStart, std::size_t head,
                 std::atomic<qint64>& firstStop, std::deque<LaterPart>& parts, std::size_t count) {
    std::vector<qint64> stops;
    bool valid = Utf16UnitsOf(bytes.substr(0, head)) == parentStart;
    std::size_t from = head;
    for (std::size_t i = 0; valid && i <= count; ++i) {
        const std::size_t to = i < count ? parts[i].cut : bytes.size();
        const std::optional<qint64> units = Utf16UnitsOf(bytes.substr(from, to - from));
        valid = units.has_value();
        if (valid) stops.push_back(parentStart + *units);
        from = to;
    }
    Publish(firstStop, valid && count > 0 ? stops[0] : kNowhere);
    for (std::size_t i = 0; i < count; ++i)
        Publish(parts[i].stopAt, valid && i + 1 < count ? stops[i + 1] : kNowhere);
}

}  // namespace

// The first reader reads from the start; each later one reads the file's head up to the
// element that holds the records, then the rest from a record's end tag on (the first at or
// after its `around`), and keeps its records. The parser's state there is what it was after
// that head: the same elements open, the same namespaces, nothing pending; and a file of
// valid UTF-8 decodes alike in any pieces. A reader stops only at the end tag where the next
// part starts, inside that element, with nothing else open; then the next part's records
// follow its own. Otherwise it reads on to the end and the records of the parts after it are
// dropped.
void ReadXmlRecordsInParts(std::string_view bytes, const XmlRecordSpec& spec,
                           const std::function<void(XmlRecord&)>& take,
                           const std::vector<std::size_t>& arounds, bool settled) {
    if (spec.path.empty()) return;
    RecordReader first(bytes, spec);
    std::atomic<qint64> firstStop = kNotYet;
    std::deque<LaterPart> parts;
    constexpr std::size_t kNotCounted = std::size_t(-1);
    std::atomic<std::size_t> running = kNotCounted;
    const auto atParent = [&](qint64 parentStart) {
        const std::optional<std::size_t> head = ByteOffsetOfUnits(bytes, parentStart);
        if (!head) return;
        for (const std::size_t around : arounds) {
            const std::size_t from = std::max(
                {*head, std::min(around, bytes.size()), parts.empty() ? 0 : parts.back().cut});
            const std::optional<std::size_t> cut = EndTagAfter(bytes, from, spec);
            if (!cut) break;
            parts.emplace_back().cut = *cut;
        }
        if (parts.empty()) return;
        // The threads that start read; they wait to be told how many did.
        const auto readPart = [&, parentStart, head = *head](std::size_t index) {
            running.wait(kNotCounted, std::memory_order_acquire);
            LaterPart& part = parts[index];
            if (index == 0) SettleStops(bytes, parentStart, head, firstStop, parts, running.load());
            if (settled) part.stopAt.wait(kNotYet, std::memory_order_acquire);
            // Known not to split: nothing of this part would count.
            if (firstStop.load(std::memory_order_acquire) == kNowhere) return;
            RecordReader reader(bytes.substr(0, head), bytes.substr(part.cut), spec);
            reader.SkipRecordsBefore(parentStart + 1);
            reader.SplitWith([](qint64) {}, part.stopAt);
            part.stopped = reader.Run([&](XmlRecord& record) { part.records.Add(record); });
        };
        std::size_t started = 0;
        try {
            for (; started < parts.size(); ++started)
                parts[started].thread.emplace(readPart, started);
        } catch (const std::system_error&) {
            // No more threads to be had: the last part that runs reads on to the end.
        }
        running.store(started, std::memory_order_release);
        running.notify_all();
        if (started == 0) Publish(firstStop, kNowhere);
        if (settled) firstStop.wait(kNotYet, std::memory_order_acquire);
    };
    if (spec.path.size() >= 2 && !StartsWithByteOrderMark(bytes))
        first.SplitWith(atParent, firstStop);
    bool follows = first.Run(take);
    for (LaterPart& part : parts) {
        if (part.thread) part.thread->join();
        if (!follows) continue;
        part.records.HandOn(take);
        follows = part.stopped;
    }
}

std::string XmlRootName(std::string_view bytes) {
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name().toString().toStdString();
    return {};
}

}  // namespace trekvoz::playlists
