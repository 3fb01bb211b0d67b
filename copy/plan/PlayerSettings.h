#pragma once

#include "copy/plan/PlaylistDialect.h"

namespace trekvoz {

// What the songs and the playlist become for the player they are copied for: the settings of
// «Настройки для плеера». A default-made value is the first start's: nothing is changed on
// the way. Values a setting reads only while another is on (the cover's side with shrinking,
// the files a folder with the limit) keep what they were while it is off.
struct PlayerSettings {
    enum class Covers {
        AsTheyAre,  // «Оставить как есть»
        Shrink,     // «Уменьшить», to coverSide
        Remove,     // «Убрать»
    };
    using PlaylistFormat = PlayerPlaylistFormat;  // «Формат плейлиста»
    using PathStyle = trekvoz::PathStyle;         // «Пути в плейлисте»

    struct Range {
        int least;
        int most;
        constexpr bool Holds(int value) const { return least <= value && value <= most; }
    };
    static constexpr Range kCoverSides{100, 1000};     // points of the cover's longest side
    static constexpr Range kFilesPerFolder{10, 9999};  // songs a numbered folder holds
    // Characters of a song's name with its extension: no player limit is shorter, and no card
    // takes a longer name. 0 is the card's own limit.
    static constexpr Range kNameLengths{16, 255};
    // The caps an MP3 source's bit rate may have, in kbit/s; 0 is none. Layer III stops at
    // 320, so there is no cap of 320.
    static constexpr int kMp3Caps[] = {0, 256, 192, 160, 128};

    // «Исправить теги для плеера (ID3v2.3)», and with it «Добавить тег ID3v1 в кодировке
    // Windows-1251» and «Теги транслитом».
    bool fixTags = false;
    bool addId3v1 = false;
    bool tagsInTranslit = false;
    Covers covers = Covers::AsTheyAre;
    int coverSide = 500;  // «Наибольшая сторона обложки, точек», in kCoverSides
    // «Не больше файлов в папке», and «Файлов в папке не больше» in kFilesPerFolder.
    bool limitFilesPerFolder = false;
    int filesPerFolder = 255;
    int nameLength = 0;  // «Длина имени не больше, знаков»: 0, or in kNameLengths
    PlaylistFormat playlistFormat = PlaylistFormat::M3u8;  // «Формат плейлиста»
    PathStyle pathStyle = PathStyle::FromPlaylist;         // «Пути в плейлисте»
    bool always44100 = false;                              // «Всегда 44,1 кГц»
    int mp3CapKbps = 0;                                    // «MP3 не выше», one of kMp3Caps
    bool levelLoudness = false;  // «Выровнять громкость»

    bool operator==(const PlayerSettings&) const = default;
};

// Whether two settings make the same songs and playlist: a value read only while another
// setting is on counts only then.
bool SameEffect(const PlayerSettings& a, const PlayerSettings& b);

}  // namespace trekvoz
