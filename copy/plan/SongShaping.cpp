#include "copy/plan/SongShaping.h"

#include "copy/plan/CopyPlan.h"
#include "copy/plan/SongConversion.h"

namespace trekvoz {

void ShapeItem(const Shaping& shaping, PlanItem& item, std::string& name) {
    const std::optional<Shaping::Decision> decision = shaping.decision(item.source);
    if (!decision) {
        item.lookPending = true;
        return;
    }
    item.shaping = *decision;
    switch (item.shaping->making) {
        case media::SongMaking::AsItIs:
            break;
        case media::SongMaking::Tagged:
            item.estimate = item.shaping->bytes;
            break;
        case media::SongMaking::Converted:
            item.convertAt = item.shaping->kbps;
            item.estimate = item.shaping->bytes;
            name = Mp3Name(name);
            break;
    }
}

}  // namespace trekvoz
