#include "shell/folder_locks.h"

#include "common/error_stage.h"
#include "shell/error_handler.h"

namespace lum {

void lock_output_folders(Session& session, const std::vector<std::string>& names, Location at) {
  session.folder_lock.reset();  // a resumed prompt may name another folder
  session.error_stage = stage::kNone;  // a failure to lock is unrecoverable
  std::unique_ptr<FolderLock> lock = session.files.lock_folders(names, session.wait_for_folders, at);
  if (!lock) {
    show_folder_in_use(session);
    return_to_menu();
  }
  session.folder_lock = std::move(lock);
}

}  // namespace lum
