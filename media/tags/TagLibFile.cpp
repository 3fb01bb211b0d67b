// Opening a song with TagLib: a stream over the program's own descriptor, and the type found
// by content.
#include <fcntl.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2header.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <type_traits>

#include "media/tags/OnStream.h"

namespace trekvoz::media {
namespace {

using Opener = std::unique_ptr<TagLib::File> (*)(TagLib::IOStream*);

template <typename File>
std::unique_ptr<TagLib::File> Open(TagLib::IOStream* stream) {
    if constexpr (std::is_constructible_v<File, TagLib::IOStream*, TagLib::ID3v2::FrameFactory*,
                                          bool>)
        return std::make_unique<File>(stream, TagLib::ID3v2::FrameFactory::instance(), false);
    else
        return std::make_unique<File>(stream, false);
}

struct FileType {
    bool (*holds)(TagLib::IOStream*);
    Opener open;
};

// Signatures first; MPEG last, since a frame sync can turn up in anything.
constexpr FileType kFileTypes[] = {
    {TagLib::FLAC::File::isSupported, Open<TagLib::FLAC::File>},
    {TagLib::Ogg::Vorbis::File::isSupported, Open<TagLib::Ogg::Vorbis::File>},
    {TagLib::Ogg::Opus::File::isSupported, Open<TagLib::Ogg::Opus::File>},
    {TagLib::Ogg::FLAC::File::isSupported, Open<TagLib::Ogg::FLAC::File>},
    {TagLib::Ogg::Speex::File::isSupported, Open<TagLib::Ogg::Speex::File>},
    {TagLib::MP4::File::isSupported, Open<TagLib::MP4::File>},
    {TagLib::ASF::File::isSupported, Open<TagLib::ASF::File>},
    {TagLib::RIFF::WAV::File::isSupported, Open<TagLib::RIFF::WAV::File>},
    {TagLib::APE::File::isSupported, Open<TagLib::APE::File>},
    {TagLib::MPEG::File::isSupported, Open<TagLib::MPEG::File>},
};

}  // namespace

void PrepareTagLib() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        (void)TagLib::ID3v2::TextIdentificationFrame::involvedPeopleMap();
        TagLib::PropertyMap properties;
        properties.insert("TITLE", TagLib::StringList("x"));
        TagLib::MP4::Tag mp4;
        (void)mp4.setProperties(properties);
        (void)mp4.properties();
        TagLib::ASF::Tag asf;
        (void)asf.setProperties(properties);
        (void)asf.properties();
        TagLib::RIFF::Info::Tag info;
        (void)info.setProperties(properties);
        (void)info.properties();
    });
}

TagExpected<std::unique_ptr<TagLib::IOStream>> StreamOver(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return TagError{TagCause::Unreadable, errno};
    auto stream = std::make_unique<TagLib::FileStream>(copy, true);  // closes `copy` when open
    if (!stream->isOpen()) {
        ::close(copy);
        return TagError{TagCause::Unreadable, EBADF};
    }
    return std::unique_ptr<TagLib::IOStream>(std::move(stream));
}

bool StartsWithCutId3v2(TagLib::IOStream& stream) {
    stream.seek(0);
    const TagLib::ByteVector start = stream.readBlock(TagLib::ID3v2::Header::size());
    stream.seek(0);  // some of TagLib's types read from where the stream stands
    if (start.size() < TagLib::ID3v2::Header::size() ||
        !start.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        return false;
    return TagLib::ID3v2::Header(start).completeTagSize() >
           static_cast<unsigned long>(stream.length());
}

std::unique_ptr<TagLib::File> OpenTagLibFile(TagLib::IOStream& stream) {
    PrepareTagLib();
    for (const FileType& type : kFileTypes) {
        stream.seek(0);
        if (type.holds(&stream)) return type.open(&stream);
    }
    return nullptr;
}

}  // namespace trekvoz::media
