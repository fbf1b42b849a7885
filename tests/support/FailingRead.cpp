#include "FailingRead.h"

#include "IoError.h"

namespace TestSupport {

Platform::Failure FailingRead::Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got)
{
    if (++calls_ == failingCall_)
        return IoError::Unlisted(IoCode::SharingViolation);
    return ForwardingFiles::Read(handle, buffer, count, got);
}

}  // namespace TestSupport
