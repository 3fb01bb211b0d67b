#include "tests/media/tags/SourceSongs.h"

#include <gtest/gtest.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacpicture.h>
#include <taglib/infotag.h>
#include <taglib/opusfile.h>
#include <taglib/privateframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <memory>

#include "platform/text/Windows1251.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/media/tags/TagFixtures.h"

namespace trekvoz::testing {

using media::TagValues;
using TagLib::ID3v2::v3;
using TagLib::ID3v2::v4;

namespace {

const std::vector<std::pair<std::string, std::string>> kSongTags = {
    {"title", "Звезда по имени Солнце"},
    {"artist", "Кино"},
    {"album_artist", "Виктор Цой"},
    {"album", "Звезда по имени Солнце"},
    {"track", "1/10"},
    {"disc", "1/1"},
    {"date", "1989-05-12"},
    {"genre", "Rock"},
    {"composer", "Виктор Цой"},
    {"comment", "Ремастер"},
    {"CATALOGNUMBER", "MEL 100"}};

// A song as FFmpeg writes it, with its tags as FFmpeg writes them where they are standard
// (Vorbis comments) and, where asked, an attached cover.
std::string WriteFfmpegSong(const TempDir& dir, const char* name, const char* muxer,
                            const char* encoder, int rate, std::size_t coverBytes,
                            bool ffmpegTags) {
    SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.rate = rate;
    spec.seconds = 0.2;
    spec.coverBytes = coverBytes;
    if (ffmpegTags) spec.tags = kSongTags;
    std::string path = dir.at(name);
    EXPECT_TRUE(WriteSongFile(path, spec)) << muxer << " " << encoder;
    return path;
}

// kSongTags as a tagger writes them with TagLib: standard MP4 atoms and ASF attributes,
// which FFmpeg's muxers don't all write.
void TagWithTagLib(const std::string& path) {
    TagLib::PropertyMap properties;
    for (const auto& [key, value] : kSongTags) {
        const char* name = key == "album_artist" ? "ALBUMARTIST"
                           : key == "track"      ? "TRACKNUMBER"
                           : key == "disc"       ? "DISCNUMBER"
                                                 : key.c_str();
        properties.replace(TagLib::String(name).upper(),
                           TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
    }
    TagLib::FileRef file(path.c_str());
    file.file()->setProperties(properties);
    EXPECT_TRUE(file.save()) << path;
}

TagValues SongTags() {
    TagValues tags;
    tags.title = tags.album = "Звезда по имени Солнце";
    tags.artist = "Кино";
    tags.albumArtist = tags.composer = "Виктор Цой";
    tags.track = {1, 10};
    tags.disc = {1, 1};
    tags.date = {1989, 5, 12};
    tags.genre = "Rock";
    tags.comment = "Ремастер";
    tags.userTexts = {{"CATALOGNUMBER", "MEL 100"}};
    return tags;
}

const std::string kFront = PictureBytes(3000, 1);
const std::string kBack = PictureBytes(200, 2);

TagLib::ByteVector Bytes(const std::string& bytes) {
    return TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

std::string WriteId3v24(const TempDir& dir) {
    Id3v2Builder tag;
    tag.Text("TIT2", "Группа крови")
        .Text("TPE1", "Кино")
        .Text("TPE2", "Кино")
        .Text("TALB", "Группа крови")
        .Text("TRCK", "1/11")
        .Text("TPOS", "1/2")
        .Text("TDRC", "1988-01-05")
        .Text("TDOR", "1987")
        .Text("TCON", "Rock")
        .Text("TCOM", "Виктор Цой")
        .List("TIPL", {"producer", "Юрий Айзеншпис", "mastering", "Андрей Тропилло"})
        .List("TMCL", {"guitar", "Юрий Каспарян"})
        .Comment("Первое издание")
        .Lyrics("Тёплое место, но улицы ждут")
        .UserText("CATALOGNUMBER", "R60 00499")
        .UserText("replaygain_track_gain", "-6.50 dB")
        .Text("TSOP", "Kino")
        .Frame(std::make_unique<TagLib::ID3v2::PrivateFrame>())
        .Picture(4, kBack)
        .Picture(3, kFront);
    return dir.write("a.mp3", tag.Render(v4) + PlainMp3Audio());
}

TagValues Id3v24Tags() {
    TagValues tags;
    tags.title = tags.album = "Группа крови";
    tags.artist = tags.albumArtist = "Кино";
    tags.track = {1, 11};
    tags.disc = {1, 2};
    tags.date = {1988, 1, 5};
    tags.originalYear = 1987;
    tags.genre = "Rock";
    tags.composer = "Виктор Цой";
    tags.comment = "Первое издание";
    tags.lyrics = "Тёплое место, но улицы ждут";
    tags.involvedPeople = {{"producer", "Юрий Айзеншпис"},
                           {"mastering", "Андрей Тропилло"},
                           {"guitar", "Юрий Каспарян"}};
    tags.userTexts = {{"CATALOGNUMBER", "R60 00499"}, {"replaygain_track_gain", "-6.50 dB"}};
    tags.pictures = {{kBack, "image/jpeg", 4, "Back"}, {kFront, "image/jpeg", 3, "Front"}};
    return tags;
}

std::string WriteWindows1251InLatin1(const TempDir& dir) {
    Id3v2Builder tag;
    tag.Latin1Bytes("TIT2", Cp1251("Звезда по имени Солнце"))
        .Latin1Bytes("TPE1", Cp1251("Кино"))
        .Latin1Bytes("TALB", Cp1251("Последний герой"))
        .Latin1Bytes("TCON", "(17)")
        .Latin1Bytes("TYER", "1989")
        .Latin1Bytes("TDAT", "1205")
        .Latin1Bytes("TRCK", "7")
        .Latin1Comment(Cp1251("Ремастер"))
        .Latin1UserText("CATALOGNUMBER", Cp1251("Мелодия С60"));
    const std::string v1 = Id3v1Bytes(Cp1251("Звезда"), Cp1251("Кино"), "", 1989, 7, 17);
    return dir.write("a.mp3", tag.Render(v3) + PlainMp3Audio() + v1);
}

TagValues Windows1251InLatin1Tags() {
    TagValues tags;
    tags.title = "Звезда по имени Солнце";
    tags.artist = "Кино";
    tags.album = "Последний герой";
    tags.genre = "Rock";
    tags.date = {1989, 5, 12};
    tags.track = {7, 0};
    tags.comment = "Ремастер";
    tags.userTexts = {{"CATALOGNUMBER", "Мелодия С60"}};
    return tags;
}

std::string WriteId3v22(const TempDir& dir) {
    const std::string tag = Id3v22Bytes({{"TT2", '\0' + Cp1251("Кукушка")},
                                         {"TP1", '\0' + Cp1251("Кино")},
                                         {"TAL", '\0' + Cp1251("Чёрный альбом")},
                                         {"TYE", std::string("\0001990", 5)},
                                         {"TRK", std::string("\0004", 2)},
                                         {"TCO", std::string("\0(17)", 5)},
                                         {"PIC", std::string("\0JPG\x03\0", 6) + kFront}});
    return dir.write("a.mp3", tag + PlainMp3Audio());
}

TagValues Id3v22Tags() {
    TagValues tags;
    tags.title = "Кукушка";
    tags.artist = "Кино";
    tags.album = "Чёрный альбом";
    tags.date = {1990, 0, 0};
    tags.track = {4, 0};
    tags.genre = "Rock";
    tags.pictures = {{kFront, "image/jpeg", 3, ""}};
    return tags;
}

std::string WriteLatin1InLatin1(const TempDir& dir) {
    Id3v2Builder tag;
    tag.Latin1Bytes("TIT2",
                    "\xDC"
                    "ber den Wolken")
        .Latin1Bytes("TPE1", "Reinhard Mey")
        .Latin1Bytes("TCOM", "Fran\xE7ois Mey")
        .Latin1Bytes("TCON",
                     "Chanson fran\xE7"
                     "aise");
    return dir.write("a.mp3", tag.Render(v3) + PlainMp3Audio());
}

TagValues Latin1InLatin1Tags() {
    TagValues tags;
    tags.title = "Über den Wolken";
    tags.artist = "Reinhard Mey";
    tags.composer = "François Mey";
    tags.genre = "Chanson française";
    return tags;
}

std::string WriteId3v1Only(const TempDir& dir) {
    return dir.write("a.mp3", PlainMp3Audio() + Id3v1Bytes(Cp1251("Ёлка"), Cp1251("Аквариум"),
                                                           Cp1251("Равноденствие"), 1987, 4, 17));
}

TagValues Id3v1OnlyTags() {
    TagValues tags;
    tags.title = "Ёлка";
    tags.artist = "Аквариум";
    tags.album = "Равноденствие";
    tags.date = {1987, 0, 0};
    tags.track = {4, 0};
    tags.genre = "Rock";
    return tags;
}

std::string WriteApeOnly(const TempDir& dir) {
    return dir.write("a.mp3", PlainMp3Audio() + ApeBytes({{"Title", "Ой, у лузі"},
                                                          {"Artist", "ДахаБраха"},
                                                          {"Album Artist", "ДахаБраха"},
                                                          {"Album", "Шлях"},
                                                          {"Track", "2/9"},
                                                          {"Year", "2010"},
                                                          {"CATALOGNUMBER", "DB-2"}}));
}

TagValues ApeOnlyTags() {
    TagValues tags;
    tags.title = "Ой, у лузі";
    tags.artist = tags.albumArtist = "ДахаБраха";
    tags.album = "Шлях";
    tags.track = {2, 9};
    tags.date = {2010, 0, 0};
    tags.userTexts = {{"CATALOGNUMBER", "DB-2"}};
    return tags;
}

std::string WriteNoTag(const TempDir& dir) {
    return dir.write("a.mp3", PlainMp3Audio());
}

TagValues NoTags() {
    return {};
}

std::string WriteThreeTags(const TempDir& dir) {
    const std::string tag = Id3v2Builder().Text("TIT2", "Кукушка").Render(v4);
    return dir.write("a.mp3", tag + PlainMp3Audio() + ApeBytes({{"Artist", "Кино"}}) +
                                  Id3v1Bytes("", "", Cp1251("Чёрный альбом"), 1990, 0, 255));
}

TagValues ThreeTagsTags() {
    TagValues tags;
    tags.title = "Кукушка";
    tags.artist = "Кино";
    tags.album = "Чёрный альбом";
    tags.date = {1990, 0, 0};
    return tags;
}

std::string WriteFlac(const TempDir& dir) {
    return WriteFfmpegSong(dir, "a.flac", "flac", "flac", 44100, 1000, true);
}

TagValues FlacTags() {
    TagValues tags = SongTags();
    tags.pictures = {{PictureBytes(1000, 7), "image/jpeg", 0, ""}};  // FFmpeg's type: "other"
    return tags;
}

std::string WriteOpus(const TempDir& dir) {
    std::string path = WriteFfmpegSong(dir, "a.opus", "ogg", "libopus", 48000, 0, true);
    TagLib::Ogg::Opus::File file(path.c_str());
    auto picture = std::make_unique<TagLib::FLAC::Picture>();
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType("image/jpeg");
    picture->setData(Bytes(kFront));
    file.tag()->addPicture(picture.release());  // the comment owns it
    EXPECT_TRUE(file.save());
    return path;
}

TagValues FrontCoverTags() {
    TagValues tags = SongTags();
    tags.pictures = {{kFront, "image/jpeg", 3, ""}};
    return tags;
}

std::string WriteM4a(const TempDir& dir) {
    std::string path = WriteFfmpegSong(dir, "a.m4a", "ipod", "aac", 44100, 1000, false);
    TagWithTagLib(path);
    return path;
}

TagValues M4aTags() {
    TagValues tags = SongTags();
    tags.pictures = {{PictureBytes(1000, 7), "image/jpeg", 3, ""}};
    return tags;
}

std::string WriteWma(const TempDir& dir) {
    std::string path = WriteFfmpegSong(dir, "a.wma", "asf", "wmav2", 44100, 0, false);
    TagWithTagLib(path);
    TagLib::ASF::File file(path.c_str());
    TagLib::ASF::Picture picture;
    picture.setType(TagLib::ASF::Picture::FrontCover);
    picture.setMimeType("image/jpeg");
    picture.setPicture(Bytes(kFront));
    file.tag()->addAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
    EXPECT_TRUE(file.save());
    return path;
}

// RIFF INFO as an old Windows program writes it: in the system's code page.
std::string WriteWav(const TempDir& dir) {
    std::string path = WriteFfmpegSong(dir, "a.wav", "wav", "pcm_s16le", 44100, 0, false);
    TagLib::RIFF::WAV::File file(path.c_str());
    TagLib::RIFF::Info::Tag& info = *file.InfoTag();
    const auto field = [&info](const char* id, const std::string& bytes) {
        info.setFieldText(id, TagLib::String(Bytes(bytes), TagLib::String::Latin1));
    };
    field("INAM", Cp1251("Звезда по имени Солнце"));
    field("IART", Cp1251("Кино"));
    field("IPRD", Cp1251("Звезда по имени Солнце"));
    field("IGNR", "Rock");
    field("ICRD", "1989");
    EXPECT_TRUE(file.save());
    return path;
}

TagValues WavTags() {
    TagValues tags;
    tags.title = tags.album = "Звезда по имени Солнце";
    tags.artist = "Кино";
    tags.genre = "Rock";
    tags.date = {1989, 0, 0};
    return tags;
}

}  // namespace

std::string Cp1251(const std::string& utf8) {
    return platform::EncodeWindows1251(utf8);
}

const std::vector<SourceSong>& SourceSongs() {
    static const std::vector<SourceSong> kSongs = {
        {"Id3v24Utf8", WriteId3v24, Id3v24Tags},
        {"Id3v23Latin1HoldingWindows1251", WriteWindows1251InLatin1, Windows1251InLatin1Tags},
        {"Id3v22Windows1251", WriteId3v22, Id3v22Tags},
        {"Id3v23Latin1HoldingLatin1", WriteLatin1InLatin1, Latin1InLatin1Tags, true,
         "Uber den Wolken"},
        {"Id3v1Only", WriteId3v1Only, Id3v1OnlyTags},
        {"ApeOnly", WriteApeOnly, ApeOnlyTags},
        {"NoTag", WriteNoTag, NoTags},
        {"LaterTagsFillTheGaps", WriteThreeTags, ThreeTagsTags},
        {"Flac", WriteFlac, FlacTags, false},
        {"Opus", WriteOpus, FrontCoverTags, false},
        {"M4a", WriteM4a, M4aTags, false},
        {"Wma", WriteWma, FrontCoverTags, false},
        {"WavInfoInWindows1251", WriteWav, WavTags, false},
    };
    return kSongs;
}

const SourceSong& SourceSongNamed(std::string_view name) {
    const std::vector<SourceSong>& songs = SourceSongs();
    const auto song = std::find_if(songs.begin(), songs.end(),
                                   [name](const SourceSong& s) { return s.name == name; });
    if (song == songs.end()) ADD_FAILURE() << "no source song " << name;
    return song != songs.end() ? *song : songs.front();
}

void PrintTo(const SourceSong& song, std::ostream* out) {
    *out << song.name;
}

}  // namespace trekvoz::testing
