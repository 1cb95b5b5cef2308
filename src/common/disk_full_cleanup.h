#pragma once

#include <string>
#include <vector>

#include "common/job_result.h"
#include "platform/file_table.h"

namespace lum {

// After a full disk: every file closed without writing what it still held,
// then each named file deleted in order (one that the disk filled up before
// it was created is simply not there). A failing deletion ends it as the
// result's failure.
JobResult delete_after_disk_full(FileTable& files, const std::vector<std::string>& names);

}  // namespace lum
