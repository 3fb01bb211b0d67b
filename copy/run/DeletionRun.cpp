#include "copy/run/DeletionRun.h"

#include <utility>

namespace trekvoz {

DeletionRun::DeletionRun(const std::string& folder, const std::vector<RecordedFile>& files,
                         const std::stop_token& stop, Deleted deleted)
    : thread_([&folder, &files, stop, deleted = std::move(deleted)] {
          deleted(DeleteChosen(folder, files, stop));
      }) {}

}  // namespace trekvoz
