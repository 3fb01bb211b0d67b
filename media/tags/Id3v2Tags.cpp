#include "media/tags/Id3v2Tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/textidentificationframe.h>

#include "media/tags/PropertyTags.h"

namespace trekvoz::media {
namespace {

using namespace TagLib::ID3v2;

void AddCredits(const Tag& tag, const char* frameId, TagValues& tags) {
    for (const Frame* frame : tag.frameList(frameId)) {
        const auto* list = dynamic_cast<const TextIdentificationFrame*>(frame);
        if (!list) continue;
        const TagLib::StringList fields = list->fieldList();
        for (unsigned i = 0; i + 1 < fields.size(); i += 2)
            tags.involvedPeople.push_back({Utf8(fields[i]), Utf8(fields[i + 1])});
    }
}

void AddUserTexts(const Tag& tag, TagValues& tags) {
    for (const Frame* frame : tag.frameList("TXXX")) {
        const auto* user = dynamic_cast<const UserTextIdentificationFrame*>(frame);
        if (!user) continue;
        TagLib::StringList values = user->fieldList();
        if (!values.isEmpty()) values.erase(values.begin());  // the description
        tags.userTexts.push_back({Utf8(user->description()), Joined(values)});
    }
}

void AddPictures(const Tag& tag, TagValues& tags) {
    for (const Frame* frame : tag.frameList("APIC")) {
        const auto* picture = dynamic_cast<const AttachedPictureFrame*>(frame);
        if (!picture) continue;
        const TagLib::ByteVector bytes = picture->picture();
        tags.pictures.push_back({std::string(bytes.data(), bytes.size()), Utf8(picture->mimeType()),
                                 static_cast<int>(picture->type()), Utf8(picture->description())});
    }
}

}  // namespace

TagValues FromId3v2(const Tag& tag) {
    TagValues tags = FromProperties(tag.properties(), false);
    // TagLib's keys know five roles; the frames hold every one.
    tags.involvedPeople.clear();
    AddCredits(tag, "TIPL", tags);
    AddCredits(tag, "TMCL", tags);
    AddUserTexts(tag, tags);
    AddPictures(tag, tags);
    return tags;
}

bool IsReplayGainFrame(const Frame& frame) {
    if (frame.frameID() == "RVA2" || frame.frameID() == "RVAD") return true;
    const auto* user = dynamic_cast<const UserTextIdentificationFrame*>(&frame);
    return user && IsReplayGainName(Utf8(user->description()));
}

}  // namespace trekvoz::media
