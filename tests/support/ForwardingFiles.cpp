/*
 * Hands each call, with its arguments unchanged, to the file layer chosen at construction and
 * returns that layer's answer as it came. No state is kept here besides the reference, so the
 * target must outlive this object. File handles are the target's own: one opened through this
 * class can be used only with the same target. A derived class reaches these versions by qualified
 * calls and can act before or after them.
 */
#include "ForwardingFiles.h"

namespace TestSupport {

std::string ForwardingFiles::WindowsDirectory() { return target_.WindowsDirectory(); }
std::string ForwardingFiles::PathSeparator() const { return target_.PathSeparator(); }
bool ForwardingFiles::Exists(const std::string& path) { return target_.Exists(path); }

Platform::Failure ForwardingFiles::OpenRead(const std::string& path, Platform::FileHandle& handle)
{
    return target_.OpenRead(path, handle);
}

Platform::Failure ForwardingFiles::OpenAppend(const std::string& path, Platform::FileHandle& handle)
{
    return target_.OpenAppend(path, handle);
}

Platform::Failure ForwardingFiles::Create(const std::string& path, Platform::FileHandle& handle)
{
    return target_.Create(path, handle);
}

// `size` is the target's to fill in; what it holds after a failure is up to that layer.
Platform::Failure ForwardingFiles::Size(Platform::FileHandle handle, std::uint64_t& size)
{
    return target_.Size(handle, size);
}

Platform::Failure ForwardingFiles::Seek(Platform::FileHandle handle, std::int64_t offset, Platform::SeekOrigin origin)
{
    return target_.Seek(handle, offset, origin);
}

Platform::Failure ForwardingFiles::Truncate(Platform::FileHandle handle) { return target_.Truncate(handle); }

Platform::Failure ForwardingFiles::Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got)
{
    return target_.Read(handle, buffer, count, got);
}

Platform::Failure ForwardingFiles::Write(Platform::FileHandle handle, const void* data, std::size_t count)
{
    return target_.Write(handle, data, count);
}

Platform::Failure ForwardingFiles::Sync(Platform::FileHandle handle) { return target_.Sync(handle); }
Platform::Failure ForwardingFiles::Close(Platform::FileHandle handle) { return target_.Close(handle); }

}  // namespace TestSupport
