#include "platform/errno_codes.h"

#include <cerrno>

#include "platform/system_reason.h"

namespace lum {

ErrorCode error_code_from_errno(int error_number) {
  return with_system_error(error_code_for(error_number), error_number);
}

ErrorCode error_code_for(int error_number) {
  switch (error_number) {
    case ENOENT: return error_code::kFileNotFound;
    case ENOTDIR: return error_code::kPathNotFound;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return error_code::kDiskFull;
    case EFBIG: return error_code::kFileTooLarge;
    case EPIPE: return error_code::kPipeClosed;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:  // an exclusive creation found something at the name
#ifdef ELOOP
    case ELOOP:  // ... or a link there
#endif
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY: return error_code::kPathFileAccessError;
    case EROFS: return error_code::kPermissionDenied;
    case EMFILE:
    case ENFILE: return error_code::kTooManyFiles;
    case EIO: return error_code::kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return error_code::kBadFileName;
    case ENOMEM: return error_code::kOutOfMemory;
    case ENXIO:
    case ENODEV: return error_code::kDiskNotReady;
    default: return error_code::kUnknownSystemError;
  }
}

}  // namespace lum
