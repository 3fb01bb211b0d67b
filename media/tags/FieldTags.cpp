#include "media/tags/FieldTags.h"

#include <taglib/tpropertymap.h>

#include "media/tags/PropertyTags.h"

namespace trekvoz::media {

TagValues TagValuesOfFields(const std::vector<std::pair<std::string, std::string>>& fields) {
    TagLib::PropertyMap properties;
    for (const auto& [key, value] : fields)
        properties.insert(TagLib::String(key, TagLib::String::UTF8),
                          TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
    return FromProperties(properties, false);
}

}  // namespace trekvoz::media
