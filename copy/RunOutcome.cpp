#include "copy/RunOutcome.h"

namespace trekvoz {

using platform::CopyCause;

bool EndsTheRun(const platform::CopyError& error) {
    switch (error.cause) {
        // Every further file would meet it.
        case CopyCause::NoSpace:
        case CopyCause::MediumGone:
        case CopyCause::MediumReadOnly:
        case CopyCause::NoAccess:
            return true;
        // That one file's.
        case CopyCause::TargetReadOnly:
        case CopyCause::TargetIsFolder:
        case CopyCause::SourceUnreadable:
        case CopyCause::SourceGone:
        case CopyCause::NameRefused:
        case CopyCause::TooLarge:
        case CopyCause::Other:
            return false;
        // The user's stop ends the run, not the file it gave up.
        case CopyCause::GivenUp:
            return false;
    }
    return false;  // not a cause: no more than one file's
}

}  // namespace trekvoz
